/*
 * Writes an in-memory PDF to a temporary file, runs a Poppler command-line tool on it and returns
 * what the tool prints, so tests can check a PDF's text, fonts and document info. embeddedFonts
 * and collapsedBlanks then reshape that printed output for comparison. A failed write gives an
 * empty string. A tool that times out or exits non-zero gives a "<program failed: stderr>" string,
 * so an assertion on expected text fails with the tool's own error rather than with a blank.
 */
#include "pdf_test_tools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>

namespace plivan::test {

namespace {

// The PDF goes to a temporary file placed between the options and the trailing arguments.
QString runPoppler(const QString& program, QStringList options, const QByteArray& pdf,
                   const QStringList& trailing = {}) {
  QTemporaryFile file(QStringLiteral("plivan-pdf-XXXXXX.pdf"));
  // The tool reads the file by name, so the bytes must be fully written and flushed first;
  // otherwise it could parse a truncated PDF.
  if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) return {};
  options << file.fileName() << trailing;
  QProcess process;
  process.start(program, options);
  // The limit is 30 seconds; a hung tool is reported as a failure instead of blocking the test
  // run.
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

QString pdfText(const QByteArray& pdf) {
  return runPoppler(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf,
                    {QStringLiteral("-")});
}

QString pdfFonts(const QByteArray& pdf) {
  return runPoppler(QStringLiteral("pdffonts"), {}, pdf);
}

QString pdfInfo(const QByteArray& pdf) {
  return runPoppler(QStringLiteral("pdfinfo"), {}, pdf);
}

QStringList embeddedFonts(const QString& pdffontsOutput) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QStringList names;
  const QStringList lines = pdffontsOutput.split(u'\n', Qt::SkipEmptyParts);
  // pdffonts prints a column-name row and a row of dashes before the first font.
  for (qsizetype i = 2; i < lines.size(); ++i) {  // after the two heading lines
    const QStringList columns = lines[i].split(blanks, Qt::SkipEmptyParts);
    // From the right: object ID (two columns), uni, sub, emb.
    if (columns.size() < 7 || columns[columns.size() - 5] != QStringLiteral("yes")) continue;
    const QString name = columns.first();
    // A subset prefix is six characters and a '+', so "ABCDEF+Inter" becomes "Inter"; a '+' at any
    // other position leaves the name unchanged.
    names << (name.indexOf(u'+') == 6 ? name.mid(7) : name);
  }
  // Sorting makes the result independent of the order in which fonts appear in the PDF.
  names.sort();
  return names;
}

QString collapsedBlanks(const QString& text) {
  static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
  // Only spaces and tabs are collapsed, so line breaks survive and texts still compare line by
  // line. The copy is needed because replace works in place on its string.
  return QString(text).replace(blanks, QStringLiteral(" "));
}

}  // namespace plivan::test
