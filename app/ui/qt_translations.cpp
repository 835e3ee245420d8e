/*
 * Tries each candidate folder in order and installs the first translator that loads the
 * "qtbase_tr" catalog; the translator is parented to the application, so it lives as long as the
 * application does.
 */
#include "ui/qt_translations.h"

#include "ui/ui_logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace plivan {

bool installQtTranslations(QCoreApplication& application) {
  const QStringList folders = {
      QLibraryInfo::path(QLibraryInfo::TranslationsPath),
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/plivan/translations")),
  };
  auto* translator = new QTranslator(&application);
  for (const QString& folder : folders) {
    if (translator->load(QStringLiteral("qtbase_tr"), folder)) {
      QCoreApplication::installTranslator(translator);
      return true;
    }
  }
  // No folder held the catalog, so the unused translator is deleted here rather than left attached
  // to the application.
  delete translator;
  qCWarning(plivanUi) << "Qt's Turkish translations (qtbase_tr.qm) not found; stock dialogs stay in English";
  return false;
}

}  // namespace plivan
