/*
 * Entry point: handles the global flags and help itself, then finds the named command in the
 * registry that each command file fills at start-up and runs it. The clock, AppServices and
 * streams are built only after a command is found, so the help, version and unknown-command paths
 * never create services. The exit code is the command's return value or one of kDone and
 * kUsageError.
 */
#include "cli_command.h"

#include "base/time/system_clock.h"
#include "core/app_services.h"
#include "plivan_build_config.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <iostream>

namespace {

using plivan::cli::CliCommand;
using plivan::cli::CliCommandRegistry;

void printOverview(std::ostream& out) {
  out << "plivan-cli: Plivan'ın ekransız önyüzü (betikler ve toplu fiyatlama için).\n\n"
         "Kullanım: plivan-cli KOMUT [ARGÜMANLAR]\n\n"
         "Komutlar:\n";
  // Lists every registered command in registry order, with names padded to ten columns.
  // leftJustified does not cut longer names.
  for (const CliCommand& command : CliCommandRegistry::all()) {
    out << "  " << command.name.leftJustified(10).toStdString() << command.summary.toStdString() << '\n';
  }
  out << "  help      Bir komutun ayrıntılı açıklaması: plivan-cli help KOMUT\n\n"
         "Seçenekler:\n"
         "  -h, --help     Bu özeti yazar\n"
         "  -V, --version  Sürümü yazar\n\n"
         "Çıkış kodları: 0 tamam, 1 kullanım hatası, 2 girdi reddedildi (iletisi stderr'de).\n"
         "Veritabanı kullanan komutlar PLIVAN_DB_PATH ortam değişkenini okur.\n";
}

// "help" with no command prints the overview to stdout and succeeds, unlike a bare invocation,
// which prints it to stderr as a usage error. Words after the command name are ignored.
int printHelp(const QStringList& arguments) {
  if (arguments.isEmpty()) {
    printOverview(std::cout);
    return plivan::cli::kDone;
  }
  const CliCommand* command = CliCommandRegistry::find(arguments.first());
  if (command == nullptr) {
    std::cerr << "Bilinmeyen komut: " << arguments.first().toStdString() << '\n';
    return plivan::cli::kUsageError;
  }
  std::cout << command->help.toStdString();
  return plivan::cli::kDone;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // Scripts read the error text on standard error; developer traces stay off unless
  // QT_LOGGING_RULES turns them on.
  QLoggingCategory::setFilterRules(QStringLiteral("plivan.*.debug=false"));
  QStringList arguments = QCoreApplication::arguments();
  // Drops the program path, so the list begins at the command name.
  arguments.removeFirst();
  // No command at all is a usage error, with the overview on stderr.
  if (arguments.isEmpty()) {
    printOverview(std::cerr);
    return plivan::cli::kUsageError;
  }
  const QString name = arguments.takeFirst();
  if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
    printOverview(std::cout);
    return plivan::cli::kDone;
  }
  if (name == QLatin1String("--version") || name == QLatin1String("-V")) {
    std::cout << "plivan-cli " << plivan::build::kVersion << '\n';
    return plivan::cli::kDone;
  }
  if (name == QLatin1String("help")) {
    return printHelp(arguments);
  }
  const CliCommand* command = CliCommandRegistry::find(name);
  if (command == nullptr) {
    std::cerr << "Bilinmeyen komut: " << name.toStdString() << "\n(plivan-cli --help komutları listeler)\n";
    return plivan::cli::kUsageError;
  }
  // The command line's start-up: the objects every command works over, built once.
  const plivan::SystemClock clock;
  // The clock is declared before services, so it is destroyed after them, since locals are
  // destroyed in reverse order.
  plivan::AppServices services(clock);
  plivan::cli::CliStreams streams{std::cin, std::cout, std::cerr};
  // The command receives only the words after its name, and its return value becomes the process
  // exit code.
  return command->run(arguments, streams, services);
}
