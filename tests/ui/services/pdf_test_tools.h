#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plivan::test {

// Poppler's view of a PDF held in memory: "pdftotext -layout", "pdffonts" and "pdfinfo" output.
QString pdfText(const QByteArray& pdf);
QString pdfFonts(const QByteArray& pdf);
QString pdfInfo(const QByteArray& pdf);
// The names (subset prefix removed, sorted) of the fonts that pdffonts reports as embedded.
QStringList embeddedFonts(const QString& pdffontsOutput);
// Runs of blanks collapsed to one, so texts can be compared whatever the layout spacing.
QString collapsedBlanks(const QString& text);

}  // namespace plivan::test
