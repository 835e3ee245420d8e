/*
 * Implements `backup export` and `backup import` over a JsonBackupService built on the shared
 * database and clock. Arguments are checked first, then the optional password is read from the
 * first line of stdin, and then the action is dispatched. Export writes the file through QSaveFile
 * and prints a JSON line. Import prints the summary text. Exceptions from the service become
 * kRejected with their message.
 */
#include "cli_command.h"
#include "cli_json.h"

#include "base/errors.h"
#include "core/app_services.h"
#include "data/database/app_database.h"
#include "data/services/json_backup_service.h"

#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <istream>
#include <optional>
#include <string>

namespace plivan::cli {

namespace {

const char* const kHelp = R"(plivan-cli backup export --out DOSYA [--password-stdin]
plivan-cli backup import DOSYA [--password-stdin]

export: bütün kayıtları (yazıcılar, malzemeler, donanımlar, sarf parçaları, ayarlar, işler,
makaralar, stok hareketleri, müşteriler, siparişler, sipariş kalemleri) JSON yedek dosyası olarak
DOSYA'ya yazar ve standart çıktıya {"path", "encrypted"} yazar.
import: DOSYA'daki yedeği veritabanına yazar (aynı kimlikli satırlar değiştirilir, hiçbir satır
silinmez) ve geri yüklenen satır sayılarını tek satır metin olarak yazar.

--password-stdin  parolayı standart girdinin ilk satırından okur (komut satırında parola verilmez).
                  Boş ya da yalnızca boşluk olan parola: dışa aktarmada parolasız yedek.

Veritabanı PLIVAN_DB_PATH'ten (boşsa belgeler klasöründeki 3d_tornela.db) açılır.
Çıkış kodları: 0 tamam; 2 reddedildi (iletisi stderr'in son satırında: hatalı parola, bozuk
dosya, okunamayan satır...); 1 kullanım hatası.
)";

const char* const kUsage =
    "Kullanım: plivan-cli backup export --out DOSYA [--password-stdin] | "
    "plivan-cli backup import DOSYA [--password-stdin]";

// Returns nullopt only when stdin has no line at all. An empty line gives an empty string. A
// trailing CR is dropped, so a CRLF-terminated password reads the same as an LF-terminated one.
std::optional<QString> readPasswordLine(std::istream& in) {
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return QString::fromStdString(line);
}

int runExport(JsonBackupService& backup, const QString& outPath, const std::optional<QString>& password,
              CliStreams& streams) {
  const std::string text = backup.exportBackup(password);
  // QSaveFile writes to a temporary file and replaces outPath only on commit, so a failed write
  // leaves an existing file untouched.
  QSaveFile file(outPath);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 ||
      !file.commit()) {
    return reject(streams, QStringLiteral("Dosya yazılamadı: %1 (%2)").arg(outPath, file.errorString()));
  }
  // Follows the help text's rule: a password that trims to empty counts as none, so "  " reports
  // encrypted false.
  const bool encrypted = password && !password->trimmed().isEmpty();
  writeJson(streams, nlohmann::ordered_json{{"path", outPath.toStdString()}, {"encrypted", encrypted}});
  return kDone;
}

int runImport(JsonBackupService& backup, const QString& inPath, const std::optional<QString>& password,
              CliStreams& streams) {
  QString error;
  const auto text = readInput(inPath, streams, error);
  if (!text) return reject(streams, error);
  // The summary is not checked here; failures arrive as exceptions, which runBackup catches.
  const ImportSummary summary = backup.importBackup(*text, password);
  streams.out << summary.toString().toStdString() << '\n';
  return kDone;
}

int runBackup(const QStringList& arguments, CliStreams& streams, AppServices& services) {
  const QString action = arguments.value(0);
  QStringList rest = arguments.mid(1);
  // Every copy of --password-stdin is removed wherever it stands, and the rest is read by
  // position. For example, "export --password-stdin --out x.json" leaves ["--out", "x.json"].
  const bool passwordFromStdin = rest.removeAll(QStringLiteral("--password-stdin")) > 0;
  QString path;
  if (action == QLatin1String("export") && rest.size() == 2 && rest[0] == QLatin1String("--out")) {
    path = rest[1];
  } else if (action == QLatin1String("import") && rest.size() == 1 && !rest[0].startsWith(QLatin1Char('-'))) {
    path = rest[0];
  } else {
    return usageError(streams, QString::fromUtf8(kUsage));
  }
  // The password is read only after the arguments are accepted, so a usage error consumes nothing
  // from stdin.
  const std::optional<QString> password = passwordFromStdin ? readPasswordLine(streams.in) : std::nullopt;
  try {
    // The service is constructed inside the try, so whatever it or the database access throws as
    // PlivanError or std::exception is turned into kRejected.
    JsonBackupService backup(services.database.database(), services.clock);
    return action == QLatin1String("export") ? runExport(backup, path, password, streams)
                                             : runImport(backup, path, password, streams);
  } catch (const PlivanError& e) {
    return reject(streams, e.message());
  } catch (const std::exception& e) {
    return reject(streams, QString::fromUtf8(e.what()));
  }
}

[[maybe_unused]] const bool registered = CliCommandRegistry::add(
    {QStringLiteral("backup"),
     QStringLiteral("JSON yedek alır ya da yedeği geri yükler (isteğe bağlı parolayla)"),
     QString::fromUtf8(kHelp), &runBackup});

}  // namespace

}  // namespace plivan::cli
