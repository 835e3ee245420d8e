// The PowerShell updater script: runs after the program has ended, swaps in the new files,
// and rolls back to the backup on any error. Log texts are plain ASCII on purpose: the log is
// read in any console code page.
#include "core/update/windows_installer.h"

#include <QStringList>

namespace plivan {

namespace {

// A PowerShell single-quoted literal. PowerShell also ends such a literal at the typographic
// single quotes, so those are doubled as well.
QString psLiteral(const QString& text) {
  QString quoted;
  quoted.reserve(text.size() + 2);
  quoted += QLatin1Char('\'');
  // Each quote, straight or typographic, is written twice, so a'b becomes 'a''b' and the literal
  // does not end early.
  for (const QChar c : text) {
    quoted += c;
    // The check runs on each character after it is copied, so two quotes in a row become four.
    if (c == QLatin1Char('\'') || c == QChar(0x2018) || c == QChar(0x2019) || c == QChar(0x201A) ||
        c == QChar(0x201B)) {
      quoted += c;
    }
  }
  quoted += QLatin1Char('\'');
  return quoted;
}

// Defined before the body so its calls resolve. The functions read $logFile, $targetExe and
// $appDir, which the header assigns first. Start-Plivan tries WMI first and falls back to
// Start-Process only when WMI threw or returned a nonzero code. Its second argument decides
// whether a Start-Process launch is logged.
const char* const kFunctions = R"PS(function Write-Log([string]$message) {
    $line = '[' + (Get-Date -Format 'yyyy-MM-dd HH:mm:ss') + '] ' + $message
    try { Add-Content -LiteralPath $logFile -Value $line -Encoding UTF8 } catch { }
}

# WMI keeps the new process alive after this console closes; Start-Process is the fallback.
function Start-Plivan([string]$wmiStartedText, [bool]$logStartProcess) {
    $started = $false
    try {
        $commandLine = '"' + $targetExe + '"'
        $result = ([wmiclass]'Win32_Process').Create($commandLine, $appDir, $null)
        if ($result.ReturnValue -eq 0) {
            Write-Log ($wmiStartedText + $result.ProcessId + ').')
            $started = $true
        }
    } catch {
        Write-Log ('WMI ile baslatilamadi: ' + $_.Exception.Message)
    }
    if (-not $started) {
        try {
            Start-Process -FilePath $targetExe -WorkingDirectory $appDir
            if ($logStartProcess) { Write-Log 'Uygulama Start-Process ile baslatildi.' }
        } catch {
            Write-Log ('Uygulama baslatilamadi: ' + $_.Exception.Message)
        }
    }
}

function Copy-FolderContent([string]$from, [string]$to) {
    Get-ChildItem -LiteralPath $from -Force | Copy-Item -Destination $to -Recurse -Force
}
)PS";

// Runs in order: wait up to 15 seconds for the old program, polling every 300 ms, and force it
// closed after that. Then back up the install folder, copy the new files over it, and start the
// new version. Any error jumps to the catch block, which copies the backup back when it holds
// anything and starts whatever is installed. The finally block removes the backup and extracted
// folders and exits with 0 in every case.
const char* const kBody = R"PS(try {
    Write-Log ('Ana uygulamanin kapanmasi bekleniyor (PID: ' + $parentPid + ')...')
    $deadline = (Get-Date).AddSeconds(15)
    while ((Get-Process -Id $parentPid -ErrorAction SilentlyContinue) -and ((Get-Date) -lt $deadline)) {
        Start-Sleep -Milliseconds 300
    }
    if (Get-Process -Id $parentPid -ErrorAction SilentlyContinue) {
        Write-Log 'Uygulama zaman asimina ugradi, zorla kapatiliyor...'
        Stop-Process -Id $parentPid -Force -ErrorAction SilentlyContinue
        Start-Sleep -Milliseconds 500
    }
    Write-Log 'Ana uygulama kapandi.'

    Write-Log ('Mevcut surum yedekleniyor: ' + $backupDir + ' ...')
    if (Test-Path -LiteralPath $backupDir) { Remove-Item -LiteralPath $backupDir -Recurse -Force }
    [System.IO.Directory]::CreateDirectory($backupDir) | Out-Null
    Copy-FolderContent $appDir $backupDir
    Write-Log 'Yedekleme basariyla tamamlandi.'

    Write-Log 'Yeni dosyalar uygulama klasorune kopyalaniyor...'
    # Packages that wrap everything in one top folder are copied from inside it.
    $sourceDir = $extractedDir
    $topItems = @(Get-ChildItem -LiteralPath $extractedDir -Force)
    if ($topItems.Count -eq 1 -and $topItems[0].PSIsContainer -and
        -not (Test-Path -LiteralPath (Join-Path $extractedDir $exeName) -PathType Leaf)) {
        $sourceDir = $topItems[0].FullName
    }
    Copy-FolderContent $sourceDir $appDir
    Write-Log 'Yeni dosyalar basariyla kopyalandi.'

    Write-Log ('Yeni surum baslatiliyor: ' + $targetExe + ' ...')
    Start-Plivan 'Uygulama WMI ile bagimsiz baslatildi (PID: ' $true
    Write-Log 'Guncelleme basariyla tamamlandi!'
}
catch {
    Write-Log ('HATA OLUSTU: ' + $_.Exception.Message)
    $backupItems = @(Get-ChildItem -LiteralPath $backupDir -Force -ErrorAction SilentlyContinue)
    if ((Test-Path -LiteralPath $backupDir) -and $backupItems.Count -gt 0) {
        Write-Log 'Yedekten geri donuluyor (Rollback)...'
        $backupItems | Copy-Item -Destination $appDir -Recurse -Force -ErrorAction SilentlyContinue
    } else {
        Write-Log 'Geri yuklenecek yedek bulunamadi, mevcut uygulama baslatilacak.'
    }
    Write-Log ('Uygulama baslatiliyor: ' + $targetExe + ' ...')
    Start-Plivan 'Eski surum WMI ile bagimsiz baslatildi (PID: ' $false
    try {
        $text = 'Plivan guncellemesi sirasinda bir sorun olustu ve eski surum geri yuklendi.' +
            [Environment]::NewLine + [Environment]::NewLine + 'Detayli bilgi icin log dosyasi:' +
            [Environment]::NewLine + $logFile
        $shell = New-Object -ComObject WScript.Shell
        $shell.Popup($text, 10, 'Plivan Guncelleme', 48) | Out-Null
    } catch {
        Write-Log ('Hata uyarisi penceresi gosterilemedi: ' + $_.Exception.Message)
    }
}
finally {
    Write-Log 'Gecici klasorler temizleniyor...'
    Start-Sleep -Seconds 2
    if (Test-Path -LiteralPath $backupDir) { Remove-Item -LiteralPath $backupDir -Recurse -Force -ErrorAction SilentlyContinue }
    if (Test-Path -LiteralPath $extractedDir) { Remove-Item -LiteralPath $extractedDir -Recurse -Force -ErrorAction SilentlyContinue }
    Write-Log 'Temizlik tamamlandi. Guncelleyici sonlaniyor.'
    exit 0
}
)PS";

}  // namespace

// Assembles the script as a header of variable assignments, the shared functions, three start-up
// log lines and the body, in that order, because the functions and the body read the variables set
// first. Paths and the executable name pass through psLiteral, so a quote in them stays part of
// the literal. The process id is a number and is inserted as is.
QString WindowsInstaller::generateUpdateScript(const QString& installFolder, const QString& backupFolder,
                                               const QString& executableName, const QString& extractedFolder,
                                               qint64 processId) {
  QStringList lines;
  // Setting $ErrorActionPreference to 'Stop' turns non-terminating cmdlet errors into exceptions,
  // which is what lets the body's catch block see a failed copy.
  lines << QStringLiteral("# Plivan Güvenli Güncelleyici Betiği (UTF-8 BOM)")
        << QStringLiteral("$ErrorActionPreference = 'Stop'") << QString()
        << QStringLiteral("$parentPid = %1").arg(processId)
        << QStringLiteral("$appDir = ") + psLiteral(installFolder)
        << QStringLiteral("$extractedDir = ") + psLiteral(extractedFolder)
        << QStringLiteral("$backupDir = ") + psLiteral(backupFolder)
        << QStringLiteral("$exeName = ") + psLiteral(executableName)
        << QStringLiteral("$targetExe = Join-Path $appDir $exeName")
        << QStringLiteral("$logFile = Join-Path $env:TEMP 'plivan_update.log'") << QString();
  // Because the list ends with an empty entry, joining on a newline and adding one more leaves a
  // blank line before the functions. Every newline becomes CRLF only at the end.
  QString script = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
  script += QString::fromUtf8(kFunctions);
  script += QStringLiteral(
      "\nWrite-Log ('=== Plivan Guncelleyici Baslatildi (PID: ' + $parentPid + ') ===')\n"
      "Write-Log ('Hedef Uygulama Klasoru: ' + $appDir)\n"
      "Write-Log ('Cikarilan Paket Klasoru: ' + $extractedDir)\n\n");
  script += QString::fromUtf8(kBody);
  // Windows PowerShell reads CRLF natively; keep the file in the platform's own form.
  script.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return script;
}

QByteArray WindowsInstaller::encodeUtf8WithBom(const QString& text) {
  // Prepends the three-byte UTF-8 byte order mark, so Windows PowerShell reads the file as UTF-8
  // instead of the system's legacy code page. The first line holds non-ASCII text.
  return QByteArray("\xEF\xBB\xBF", 3) + text.toUtf8();
}

}  // namespace plivan
