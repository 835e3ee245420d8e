#pragma once

#include "base/errors.h"

namespace plivan {

// The one object of a kind that start-up built, for the few kinds the program reaches by name
// (`AppDatabase::instance()` and the like). Start-up installs the object for as long as it lives;
// the accessor never builds one and fails with StateError while none is installed.
template <typename T>
class ProgramInstance {
 public:
  explicit ProgramInstance(T& object) : previous_(current_) { current_ = &object; }
  ~ProgramInstance() { current_ = previous_; }
  ProgramInstance(const ProgramInstance&) = delete;
  ProgramInstance& operator=(const ProgramInstance&) = delete;

  static T& get() {
    if (current_ == nullptr) throw StateError(QStringLiteral("Program nesnesi henüz kurulmadı."));
    return *current_;
  }

 private:
  static inline T* current_ = nullptr;
  T* previous_;
};

}  // namespace plivan
