#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace plivan {

// The published BIP-39 English word list (2048 words), compiled into the program.
class Bip39WordList {
 public:
  static const QStringList& words();
  static std::optional<int> indexOf(const QString& word);
  // The list exactly as published: 2048 lines, each ending in "\n".
  static QByteArray rawText();

 private:
  static const char* const kRawText;
};

}  // namespace plivan
