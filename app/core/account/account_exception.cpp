/*
 * Maps an account failure to the text shown to the user. RateLimitExceededException is handled
 * first because its text carries the wait time. Other types are looked up in a table keyed by
 * exact dynamic type. Anything else gets a generic prefix followed by the exception's what().
 */
#include "core/account/account_exception.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace plivan {

namespace {
// Built once on first use. The keys are the typeid of the exact class, so a subclass of a listed
// exception does not find its base's text.
const std::unordered_map<std::type_index, QString>& fixedTexts() {
  static const std::unordered_map<std::type_index, QString> texts = {
      {typeid(ConfirmationRequiredException),
       QStringLiteral("Eski verilerin silinmesi ve yeni kasa açılması için onay gereklidir.")},
      {typeid(InvalidResetTokenException),
       QStringLiteral("Şifre sıfırlama oturumunuzun süresi dolmuş veya geçersiz. Lütfen sıfırlama işlemini "
                      "baştan başlatın.")},
      {typeid(EmailServiceUnavailableException),
       QStringLiteral("E-posta servisi şu anda kullanılamıyor. Lütfen daha sonra tekrar deneyin.")},
      {typeid(CodeNotFoundException),
       QStringLiteral("Geçerli bir doğrulama kodu bulunamadı. Lütfen yeni bir kod isteyin.")},
      {typeid(CodeAlreadyUsedException),
       QStringLiteral("Bu doğrulama kodu daha önce kullanılmış. Lütfen yeni bir kod isteyin.")},
      {typeid(CodeExpiredException),
       QStringLiteral("Kodun 10 dakikalık süresi dolmuş. Lütfen yeni bir kod isteyin.")},
      {typeid(CodeBlockedException),
       QStringLiteral("Çok fazla hatalı deneme (5 kez) nedeniyle bu kod iptal edildi. Lütfen yeni bir kod "
                      "isteyin.")},
      {typeid(InvalidVerificationCodeException),
       QStringLiteral("Girdiğiniz 6 haneli kod hatalı. Lütfen kontrol edip tekrar deneyin.")},
      {typeid(KeyWrappingException),
       QStringLiteral("Kasa anahtarı çözülemedi: şifre veya kurtarma anahtarı hatalı olabilir.")},
      {typeid(AccountNotFoundException),
       QStringLiteral("Hesap bulunamadı veya kurtarma bilgileri eşleşmedi.")},
      {typeid(InvalidRecoveryPhraseException),
       QStringLiteral("Girilen 24 kelimelik kurtarma anahtarı geçersiz veya sağlama kontrolü hatalı.")},
      {typeid(NetworkException),
       QStringLiteral("Sunucuya bağlanılamadı. Lütfen internet bağlantınızı kontrol edin.")},
      {typeid(InvalidCredentialsException), QStringLiteral("E-posta veya şifre hatalı.")},
      {typeid(EmailAlreadyInUseException),
       QStringLiteral("Bu e-posta adresiyle zaten kayıtlı bir hesap var. Lütfen giriş yapın.")},
  };
  return texts;
}
}  // namespace

QString accountErrorText(const std::exception& error) {
  const std::type_index type(typeid(error));
  if (type == std::type_index(typeid(RateLimitExceededException))) {
    const auto& limit = static_cast<const RateLimitExceededException&>(error);
    // The wait falls back to 60 seconds when the service gave no retry-after value.
    return QStringLiteral("Çok fazla istek yapıldı. Lütfen %1 saniye bekleyin.")
        .arg(limit.retryAfter().value_or(60));
  }
  const auto& texts = fixedTexts();
  if (const auto it = texts.find(type); it != texts.end()) return it->second;
  // Types absent from the table, such as InvalidRequestException, VaultIdMismatchException or the
  // key-escrow exceptions, land here with their own message.
  return QStringLiteral("İşlem sırasında bir hata oluştu: ") + QString::fromUtf8(error.what());
}

}  // namespace plivan
