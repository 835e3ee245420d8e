#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace plivan {

// Runs a task to its end in a nested event loop, for callers without one of their own (the CLI, tests).
// QCoro::waitFor (0.8) never leaves its event loop when the task throws; this one hands the
// exception back to the caller.
namespace detail {
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error) {
  try {
    value.emplace(co_await std::move(task));
  } catch (...) {
    error = std::current_exception();
  }
}

inline QCoro::Task<void> settle(QCoro::Task<void> task, std::exception_ptr& error) {
  try {
    co_await std::move(task);
  } catch (...) {
    error = std::current_exception();
  }
}
}  // namespace detail

template <typename T>
T runTask(QCoro::Task<T>&& task) {
  std::exception_ptr error;
  if constexpr (std::is_void_v<T>) {
    QCoro::waitFor(detail::settle(std::move(task), error));
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> value;
    QCoro::waitFor(detail::settle(std::move(task), value, error));
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
}

}  // namespace plivan
