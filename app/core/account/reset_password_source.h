#pragma once

#include "base/crypto/secret_bytes.h"

#include <QString>

#include <optional>
#include <variant>

namespace plivan {

// Where the vault master key comes from when a password reset completes.
struct CihazAnahtariSource {};  // the key already on this device
struct SunucuEmanetiSource {    // the server copy; without bytes, the copy fetched during the reset
  std::optional<crypto::SecretBytes> key;
};
struct KurtarmaKelimeleriSource {  // the recovery phrase as typed
  QString phrase;
};
struct YeniKasaSource {  // give up the old vault for a new, empty one
  bool confirmed = true;
};

using ResetPasswordSource =
    std::variant<CihazAnahtariSource, SunucuEmanetiSource, KurtarmaKelimeleriSource, YeniKasaSource>;

}  // namespace plivan
