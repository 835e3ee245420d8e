/*
 * Builds the account service's two code mails, one for address verification and one for password
 * reset, each with the code in its body followed by one shared closing text.
 */
#include "server/account/mailer.h"

namespace plivan::server {

namespace {

// States a 10-minute lifetime and 5 wrong tries, the same as kCodeLifetimeMs and
// kCodeMaxWrongTries, so the text must change with them.
const char* const kClosing =
    "Kod 10 dakika geçerlidir ve yalnızca bir kez kullanılabilir; 5 hatalı denemeden sonra iptal "
    "edilir.\n\n"
    "Bu isteği siz yapmadıysanız bu iletiyi yok sayabilirsiniz; hesabınızda bir değişiklik yapılmaz.\n\n"
    "Plivan\n";

}  // namespace

MailMessage verificationCodeMail(const std::string& to, const std::string& code) {
  return {to, "Plivan e-posta doğrulama kodu",
          "Merhaba,\n\nPlivan hesabınızın e-posta adresini doğrulamak için 6 haneli kodunuz: " + code +
              "\n\n" + kClosing};
}

MailMessage passwordResetCodeMail(const std::string& to, const std::string& code) {
  return {to, "Plivan şifre sıfırlama kodu",
          "Merhaba,\n\nPlivan hesabınızın şifresini sıfırlamak için 6 haneli kodunuz: " + code + "\n\n" +
              kClosing};
}

}  // namespace plivan::server
