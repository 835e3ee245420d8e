/*
 * Checks the Windows update path in four areas: unpacking an update zip, naming the temporary work
 * folder, generating the PowerShell updater script, and encoding text as UTF-8 with a byte order
 * mark. ExtractZipTest gives each test a fresh temporary directory holding the archive, an
 * extraction target and a separate "outside" folder, so a test can prove that nothing escapes the
 * target. The script tests generate one script with awkward inputs and then search its text for
 * exact fragments. Order is checked by comparing the positions where those fragments are found.
 */
#include "support/run_task.h"
#include "test_zip.h"

#include "base/errors.h"
#include "core/update/update_errors.h"
#include "core/update/windows_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <string>

namespace plivan {
namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expectation; an empty file and a missing one look the same here, which is why
// empty.txt is checked through QFileInfo instead.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The target is only a path: SetUp never creates it, so extraction must create it itself. The
// outside folder is created so tests can assert that it stays empty.
class ExtractZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp.isValid());
    target = temp.filePath(QStringLiteral("extracted"));
    outside = temp.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
  }
  // Every call writes to the same update.zip, replacing the previous archive; the unsafe-name loop
  // relies on this to reuse one path per case. Names ending in '/' are written as directory
  // entries.
  QString zip(const std::vector<std::pair<std::string, QByteArray>>& entries) {
    const QString path = temp.filePath(QStringLiteral("update.zip"));
    test::writeZip(path, entries);
    return path;
  }

  QTemporaryDir temp;
  QString target;
  QString outside;
};

TEST_F(ExtractZipTest, CleanPackageExtractsEveryEntry) {
  // The explicit length keeps the embedded zero byte, which a plain C-string constructor would cut
  // off.
  const QByteArray binary("\x00\x01\xFFPE", 5);
  // The archive mixes explicit directory entries, a nested file whose parent folders have no
  // entries of their own, an empty file, an empty directory with a space in its name and non-ASCII
  // names.
  test::runTask(WindowsInstaller::extractZip(zip({{"Plivan/", {}},
                                                  {"Plivan/Plivan.exe", binary},
                                                  {"Plivan/data/flutter_assets/font.ttf", "font"},
                                                  {"Plivan/empty.txt", {}},
                                                  {"Plivan/bos klasör/", {}},
                                                  {"Plivan/Türkçe ğüşıöç.txt", "tr"}}),
                                             target));
  const QDir root(target + QStringLiteral("/Plivan"));
  EXPECT_EQ(readAll(root.filePath(QStringLiteral("Plivan.exe"))), binary);
  EXPECT_EQ(readAll(root.filePath(QStringLiteral("data/flutter_assets/font.ttf"))), QByteArray("font"));
  // readAll cannot tell an empty file from a missing one, so existence and a zero size are checked
  // separately.
  EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("empty.txt"))).isFile());
  EXPECT_EQ(QFileInfo(root.filePath(QStringLiteral("empty.txt"))).size(), 0);
  EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("bos klasör"))).isDir());
  EXPECT_EQ(readAll(root.filePath(QStringLiteral("Türkçe ğüşıöç.txt"))), QByteArray("tr"));
}

TEST_F(ExtractZipTest, UnsafeNamesAreRefusedWithTheirReason) {
  ASSERT_TRUE(QDir().mkpath(target));
  // A link inside the target points at the outside folder; "kisayol/evil.txt" looks lexically
  // contained but resolves outside, so only a check that follows links can refuse it.
  ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/kisayol")));
  // The three expected prefixes differ only in the reason inside the parentheses; each message
  // ends with the raw entry name, as asserted in the catch.
  const QString parent = QStringLiteral("Güvensiz zip yolu tespit edildi (üst dizin referansı): ");
  const QString absolute = QStringLiteral("Güvensiz zip yolu tespit edildi (mutlak yol): ");
  const QString escape = QStringLiteral("Güvensiz zip yolu tespit edildi (hedef dışına çıkma): ");
  struct Case {
    std::string name;
    QString message;
  };
  // Parent references use both separators as well as a bare "..". Absolute forms cover a POSIX
  // root, a backslash root and a drive letter with and without a separator.
  const Case cases[] = {
      {"../outside/evil.txt", parent},
      {"app/../../outside/evil.txt", parent},
      {"app\\..\\..\\outside\\evil.txt", parent},
      {"..", parent},
      {"/tmp/evil.txt", absolute},
      {"\\Windows\\evil.txt", absolute},
      {"C:\\evil.txt", absolute},
      {"c:evil.txt", absolute},
      {"kisayol/evil.txt", escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A safe entry sits before and after the bad one, so the test can show that extraction is
    // partial: it keeps what came first and stops at the refusal.
    const QString path = zip({{"once.txt", "first"}, {c.name, "evil"}, {"sonra.txt", "after"}});
    // A different exception type is not caught here, so it escapes and fails the test; no
    // exception at all reaches ADD_FAILURE.
    try {
      test::runTask(WindowsInstaller::extractZip(path, target));
      ADD_FAILURE() << "extracted an unsafe name";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.message(), c.message + QString::fromStdString(c.name));
    }
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/once.txt"))) << "earlier entries stay";
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/sonra.txt")))
        << "extraction stops at the offence";
    EXPECT_TRUE(QDir(outside).isEmpty()) << "nothing lands outside the target";
    // Removing the leftover file makes the next case's "earlier entries stay" check depend on that
    // case's own extraction.
    QFile::remove(target + QStringLiteral("/once.txt"));
  }
}

// A missing archive must raise the file-system error with the path in its message. A file that
// only starts like a zip must raise FormatError instead.
TEST_F(ExtractZipTest, MissingOrBrokenArchive) {
  const QString missing = temp.filePath(QStringLiteral("yok.zip"));
  try {
    test::runTask(WindowsInstaller::extractZip(missing, target));
    ADD_FAILURE() << "no error for a missing zip";
  } catch (const UpdateFileSystemError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Zip dosyası bulunamadı: ") + missing);
  }
  const QString broken = temp.filePath(QStringLiteral("bozuk.zip"));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The literal's length is taken up to its first zero byte, so the whole text is written.
  file.write("PK\x03\x04 not really a zip");
  file.close();
  EXPECT_THROW(test::runTask(WindowsInstaller::extractZip(broken, target)), FormatError);
}

TEST(WorkFolderTest, ReleaseNameMustNotNameAPath) {
  // A valid release name, including '+', becomes a folder directly under the system temp directory
  // with the plivan_update_ prefix.
  EXPECT_EQ(WindowsInstaller::workFolderFor(QStringLiteral("2.1.0+5")),
            QDir(QDir::tempPath()).filePath(QStringLiteral("plivan_update_2.1.0+5")));
  // Refused names include empty, parent references, either separator, a drive-style colon and a
  // leading space.
  for (const char* bad : {"", "../x", "..", "a/b", "a\\b", "C:x", " 2.0"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(WindowsInstaller::workFolderFor(QString::fromUtf8(bad)), FormatError);
  }
}

class UpdateScriptTest : public ::testing::Test {
 protected:
  // Built once per test, with an app folder holding a straight and a curly apostrophe and with
  // parent PID 4242, to exercise quoting.
  const QString script = WindowsInstaller::generateUpdateScript(
      QStringLiteral("C:\\Program Files\\O'Brien’s Plivan"),
      QStringLiteral("C:\\Temp\\plivan_update_2.0.0\\backup"), QStringLiteral("Plivan.exe"),
      QStringLiteral("C:\\Temp\\plivan_update_2.0.0\\extracted"), 4242);

  // Records a non-fatal failure and returns -1 when the fragment is absent, so ordering checks
  // that use the result also fail.
  qsizetype at(const char* text) const {
    const qsizetype index = script.indexOf(QString::fromUtf8(text));
    EXPECT_GE(index, 0) << "missing: " << text;
    return index;
  }
};

TEST_F(UpdateScriptTest, EmbedsValuesAsLiteralStrings) {
  EXPECT_TRUE(script.startsWith(QStringLiteral("# Plivan Güvenli Güncelleyici Betiği (UTF-8 BOM)\r\n")));
  at("$ErrorActionPreference = 'Stop'");
  at("$parentPid = 4242\r\n");
  // Inside a single-quoted PowerShell string each quote is doubled; the test expects the curly
  // apostrophe to be doubled too, exactly like the straight one.
  at("$appDir = 'C:\\Program Files\\O''Brien’’s Plivan'\r\n");
  at("$backupDir = 'C:\\Temp\\plivan_update_2.0.0\\backup'\r\n");
  at("$extractedDir = 'C:\\Temp\\plivan_update_2.0.0\\extracted'\r\n");
  at("$exeName = 'Plivan.exe'\r\n");
  at("$targetExe = Join-Path $appDir $exeName");
  at("$logFile = Join-Path $env:TEMP 'plivan_update.log'");
  at("(Get-Date -Format 'yyyy-MM-dd HH:mm:ss')");
  // Double-quoted PowerShell strings expand variables, so a path must never begin inside one.
  EXPECT_FALSE(script.contains(QStringLiteral("\"C:\\"))) << "no path in an expanding string";
  // Matches any LF not preceded by CR; an LF at the very start would slip past, but the script
  // must begin with the comment line checked above.
  EXPECT_FALSE(script.contains(QRegularExpression(QStringLiteral("[^\\r]\\n")))) << "CRLF line ends";
}

TEST_F(UpdateScriptTest, StepsAndLogLinesComeInOrder) {
  const char* const steps[] = {
      "Write-Log ('=== Plivan Guncelleyici Baslatildi (PID: ' + $parentPid + ') ===')",
      "Write-Log ('Hedef Uygulama Klasoru: ' + $appDir)",
      "Write-Log ('Cikarilan Paket Klasoru: ' + $extractedDir)",
      "try {",
      "Write-Log ('Ana uygulamanin kapanmasi bekleniyor (PID: ' + $parentPid + ')...')",
      "$deadline = (Get-Date).AddSeconds(15)",
      "Start-Sleep -Milliseconds 300",
      "Write-Log 'Uygulama zaman asimina ugradi, zorla kapatiliyor...'",
      "Stop-Process -Id $parentPid -Force",
      "Start-Sleep -Milliseconds 500",
      "Write-Log 'Ana uygulama kapandi.'",
      "Write-Log ('Mevcut surum yedekleniyor: ' + $backupDir + ' ...')",
      "Copy-FolderContent $appDir $backupDir",
      "Write-Log 'Yedekleme basariyla tamamlandi.'",
      "Write-Log 'Yeni dosyalar uygulama klasorune kopyalaniyor...'",
      "$topItems.Count -eq 1 -and $topItems[0].PSIsContainer",
      "-not (Test-Path -LiteralPath (Join-Path $extractedDir $exeName) -PathType Leaf)",
      "Copy-FolderContent $sourceDir $appDir",
      "Write-Log 'Yeni dosyalar basariyla kopyalandi.'",
      "Write-Log ('Yeni surum baslatiliyor: ' + $targetExe + ' ...')",
      "Start-Plivan 'Uygulama WMI ile bagimsiz baslatildi (PID: ' $true",
      "Write-Log 'Guncelleme basariyla tamamlandi!'",
      "catch {",
      "Write-Log ('HATA OLUSTU: ' + $_.Exception.Message)",
      "Write-Log 'Yedekten geri donuluyor (Rollback)...'",
      "$backupItems | Copy-Item -Destination $appDir -Recurse -Force -ErrorAction SilentlyContinue",
      "Write-Log 'Geri yuklenecek yedek bulunamadi, mevcut uygulama baslatilacak.'",
      "Write-Log ('Uygulama baslatiliyor: ' + $targetExe + ' ...')",
      "Start-Plivan 'Eski surum WMI ile bagimsiz baslatildi (PID: ' $false",
      "'Plivan guncellemesi sirasinda bir sorun olustu ve eski surum geri yuklendi.'",
      "[Environment]::NewLine + [Environment]::NewLine + 'Detayli bilgi icin log dosyasi:'",
      "$shell.Popup($text, 10, 'Plivan Guncelleme', 48)",
      "Write-Log ('Hata uyarisi penceresi gosterilemedi: ' + $_.Exception.Message)",
      "finally {",
      "Write-Log 'Gecici klasorler temizleniyor...'",
      "Start-Sleep -Seconds 2",
      "Remove-Item -LiteralPath $backupDir -Recurse -Force -ErrorAction SilentlyContinue",
      "Remove-Item -LiteralPath $extractedDir -Recurse -Force -ErrorAction SilentlyContinue",
      "Write-Log 'Temizlik tamamlandi. Guncelleyici sonlaniyor.'",
      "exit 0",
  };
  // Each step is searched only after the previous match. A missing step leaves previous unchanged,
  // so later steps are still checked against the last one found instead of all failing.
  qsizetype previous = -1;
  for (const char* step : steps) {
    const qsizetype index = script.indexOf(QString::fromUtf8(step), previous + 1);
    EXPECT_GT(index, previous) << "out of order or missing: " << step;
    if (index > previous) previous = index;
  }
}

// Order is judged by the first occurrence of each fragment: the WMI launch, its return-value
// check, the WMI failure log, the Start-Process fallback, its success log and finally the
// total-failure log.
TEST_F(UpdateScriptTest, LaunchTriesWmiThenStartProcess) {
  const qsizetype wmi = at("([wmiclass]'Win32_Process').Create($commandLine, $appDir, $null)");
  const qsizetype zero = at("if ($result.ReturnValue -eq 0)");
  const qsizetype wmiFailed = at("Write-Log ('WMI ile baslatilamadi: ' + $_.Exception.Message)");
  const qsizetype fallback = at("Start-Process -FilePath $targetExe -WorkingDirectory $appDir");
  const qsizetype started =
      at("if ($logStartProcess) { Write-Log 'Uygulama Start-Process ile baslatildi.' }");
  const qsizetype failed = at("Write-Log ('Uygulama baslatilamadi: ' + $_.Exception.Message)");
  EXPECT_LT(wmi, zero);
  EXPECT_LT(zero, wmiFailed);
  EXPECT_LT(wmiFailed, fallback);
  EXPECT_LT(fallback, started);
  EXPECT_LT(started, failed);
}

TEST(EncodeUtf8WithBomTest, PrefixesTheByteOrderMark) {
  EXPECT_EQ(WindowsInstaller::encodeUtf8WithBom(QStringLiteral("ğ")), QByteArray("\xEF\xBB\xBF\xC4\x9F"));
  // An empty string still gets the three-byte prefix.
  EXPECT_EQ(WindowsInstaller::encodeUtf8WithBom(QString()), QByteArray("\xEF\xBB\xBF"));
}

}  // namespace
}  // namespace plivan
