/*
 * Tests ImportFormatRegistry: mapping a file name to a format by its ending, the
 * unsupported-extension message, and the file-dialog filter. The filter's patterns must pick out
 * exactly the names the registry accepts, and FileImportCoordinator must pass each of those to its
 * format's reader.
 */
#include "core/file_import/import_format_registry.h"

#include "core/file_import/file_import_coordinator.h"
#include "import_fixtures.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace plivan {
namespace {

TEST(ImportFormatRegistryTest, NamesAreMatchedByTheirEndingWhateverTheCase) {
  const struct {
    const char* path;
    const char* format;  // empty: refused
  } cases[] = {
      {"/out/benchy.gcode", "G-code"},
      {"KUTU.GX", "FlashPrint"},
      {"/out/kutu.Gx", "FlashPrint"},
      {"/out/plate.gcode.3mf", "3MF projesi"},
      {"VAZO.BGCODE", "İkili G-code"},
      {"PART.STL", "STL modeli"},
      {"/out/model.obj", ""},
      {"/out/kutu.ggx", ""},  // the ending needs its dot
      {"/out/kutu.xgcode", ""},
      {"/out/kutu.gx.bak", ""},
      {"/out/gx", ""},
      {"/out/a.gx/notes.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ImportFileFormat* format = ImportFormatRegistry::forFileName(QString::fromUtf8(c.path));
    EXPECT_EQ(format ? format->name : QString(), QString::fromUtf8(c.format));
    // isImportable must agree with forFileName: true exactly when a format is found.
    EXPECT_EQ(ImportFormatRegistry::isImportable(QString::fromUtf8(c.path)), *c.format != '\0');
  }
  EXPECT_EQ(ImportFormatRegistry::unsupportedExtensionMessage(),
            QStringLiteral("Yalnızca .gcode, .3mf, .bgcode, .gx ve .stl uzantılı dosyalar desteklenir."));
}

// What the file dialog lists is exactly what the drop check and the coordinator take by name.
TEST(ImportFormatRegistryTest, FileDialogFilterListsWhatTheImportTakes) {
  const QString filter = ImportFormatRegistry::fileDialogFilter();
  EXPECT_EQ(filter,
            QStringLiteral("Dilimleyici dosyaları (*.gcode *.3mf *.bgcode *.gx *.stl);;G-code (*.gcode);;"
                           "3MF projesi (*.3mf);;İkili G-code (*.bgcode);;FlashPrint (*.gx);;"
                           "STL modeli (*.stl)"));
  // The patterns of the first filter, read the way Qt's dialog reads them.
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("^[^;(]*\\(([^)]*)\\)")).match(filter);
  ASSERT_TRUE(match.hasMatch());
  const QStringList patterns = match.captured(1).split(QLatin1Char(' '));

  QTemporaryDir dir;
  const QStringList importable = {QStringLiteral("a.gx"),         QStringLiteral("B.GX"),
                                  QStringLiteral("benchy.gcode"), QStringLiteral("kutu.Gx"),
                                  QStringLiteral("part.STL"),     QStringLiteral("plate.gcode.3mf"),
                                  QStringLiteral("vazo.bgcode")};
  const QStringList refused = {QStringLiteral("kutu.gx.part"), QStringLiteral("model.obj"),
                               QStringLiteral("notes.txt"), QStringLiteral("x.ggx")};
  for (const QString& name : importable + refused) test::writeFile(dir, name, "G1 X1\n");
  // entryList with those patterns must return every importable name and nothing else, sorted by
  // name ignoring case, which is the order the importable list is written in.
  const QStringList listed = QDir(dir.path()).entryList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
  EXPECT_EQ(listed, importable);
  for (const QString& name : importable) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(ImportFormatRegistry::isImportable(dir.filePath(name)));
    // The coordinator hands it to that format's reader, not to the content sniffing.
    const ImportedPrintData record = FileImportCoordinator::parseFileNow(dir.filePath(name));
    // value(0) gives an empty string when there are no warnings, so only a first warning equal to
    // the unsupported-format text fails this check.
    EXPECT_NE(record.warnings().value(0), QStringLiteral("Desteklenmeyen veya tanımlanamayan dosya biçimi."));
  }
  // The refused names are checked as bare names, not as paths inside dir.
  for (const QString& name : refused)
    EXPECT_FALSE(ImportFormatRegistry::isImportable(name)) << name.toStdString();
}

}  // namespace
}  // namespace plivan
