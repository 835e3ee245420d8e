#pragma once

#include "base/errors.h"

#include <QString>

namespace plivan {

// A pulled record that did not open: its ciphertext, tag, nonce or bound fields were changed,
// or it was sealed under another vault's key.
class SyncIntegrityException : public PlivanError {
 public:
  explicit SyncIntegrityException(const QString& recordId);

  const QString& recordId() const { return recordId_; }
  // "SyncIntegrityException: " + message
  QString toString() const;

 private:
  QString recordId_;
};

}  // namespace plivan
