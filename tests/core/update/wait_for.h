#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace plivan::test {

// QCoro 0.8's waitFor never returns when the task throws (its loop is quit only on success);
// this one hands the exception back to the test instead.
template <typename T>
T waitFor(QCoro::Task<T>&& task) {
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    auto guarded = [](QCoro::Task<T> inner, std::exception_ptr& out) -> QCoro::Task<void> {
      try {
        co_await std::move(inner);
      } catch (...) {
        out = std::current_exception();
      }
    };
    QCoro::waitFor(guarded(std::move(task), failure));
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> result;
    auto guarded = [](QCoro::Task<T> inner, std::optional<T>& value,
                      std::exception_ptr& out) -> QCoro::Task<void> {
      try {
        value = co_await std::move(inner);
      } catch (...) {
        out = std::current_exception();
      }
    };
    QCoro::waitFor(guarded(std::move(task), result, failure));
    if (failure) std::rethrow_exception(failure);
    return std::move(*result);
  }
}

}  // namespace plivan::test
