#pragma once

#include "base/errors.h"

namespace plivan {

// A request that did not bring back a whole answer. The message is Turkish and can be shown.
class NetworkError : public PlivanError {
 public:
  enum class Kind {
    NotAllowed,   // the address is not one of the allowed endpoints; nothing was sent
    Unreachable,  // no connection could be made
    TimedOut,     // the request did not finish within its time limit, or stalled past its stall limit
    BrokenOff,    // the answer ended before its declared length, or the connection broke mid-answer
    TooLarge,     // the answer is larger than the cap of its kind
    Failed,       // any other failure of the HTTP stack (TLS, protocol, ...)
  };

  NetworkError(Kind kind, const QString& message) : PlivanError(message), kind_(kind) {}
  Kind kind() const { return kind_; }
  // The service could not be reached or did not deliver: another endpoint may do better.
  bool isTransportFailure() const { return kind_ != Kind::NotAllowed && kind_ != Kind::TooLarge; }

 private:
  Kind kind_;
};

}  // namespace plivan
