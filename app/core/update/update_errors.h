#pragma once

#include "base/errors.h"

namespace plivan {

// The update server answered a download with a status other than 200.
class UpdateHttpError : public PlivanError {
 public:
  using PlivanError::PlivanError;
};

// A file or folder of an update could not be found, read or written.
class UpdateFileSystemError : public PlivanError {
 public:
  using PlivanError::PlivanError;
};

}  // namespace plivan
