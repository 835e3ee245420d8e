#pragma once

#include "core/file_import/models/imported_print_data.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace plivan {

// One kind of file the import reads: the name endings that announce it, the mark that gives it
// away when there is no name, and its reader.
struct ImportFileFormat {
  QString name;
  // Lower case, without the dot.
  QStringList extensions;
  // Slicer outputs are offered by the folder watch; a bare model (STL) is only imported by hand.
  bool slicerOutput = true;
  // Content without a usable name is tried against the formats in this order, strongest mark first.
  int sniffOrder = 0;
  // Reads unnamed content that carries this format's mark; nothing for any other content.
  std::optional<ImportedPrintData> (*sniff)(const QByteArray& bytes, const QString& fileName) = nullptr;
  ImportedPrintData (*readFile)(const QString& path) = nullptr;
  ImportedPrintData (*readBytes)(const QByteArray& bytes, const QString& fileName) = nullptr;

  // The name ending test, which ignores case.
  bool matches(const QString& fileName) const;
};

// The one list of the formats the import reads. The calculator's file dialog, its drop check and
// refusal message, the folder watch and the import coordinator all take it from here, so a
// format added here is accepted everywhere at once.
class ImportFormatRegistry {
 public:
  // In the order they are named to the user: slicer outputs first, then models.
  static const std::vector<ImportFileFormat>& formats();
  static std::vector<const ImportFileFormat*> formatsInSniffOrder();
  // The format whose extension ends the name (case ignored); nullptr when none does.
  static const ImportFileFormat* forFileName(const QString& fileName);

  // What the calculator takes by path, from the file dialog or a drop.
  static bool isImportable(const QString& path);
  // Every importable extension in one file-dialog filter, then one filter per format, ";;" between.
  static QString fileDialogFilter();
  // ".gcode, .3mf, .bgcode, .gx ve .stl"
  static QString extensionList();
  static QString unsupportedExtensionMessage();

  // What the folder watch offers.
  static bool isSlicerOutput(const QString& path);
};

}  // namespace plivan
