/*
 * Serves the compiled-in list in three forms: raw bytes, words split on newlines, and a map from
 * word to position. The list and the map are each built once, on first use.
 */
#include "core/account/bip39_word_list.h"

#include <QHash>

namespace plivan {

namespace {
// Positions follow words(), so indexOf(words()[i]) is i; lookup is exact and case-sensitive.
const QHash<QString, int>& wordIndex() {
  static const QHash<QString, int> index = [] {
    QHash<QString, int> map;
    const auto& list = Bip39WordList::words();
    for (int i = 0; i < list.size(); ++i) map.insert(list[i], i);
    return map;
  }();
  return index;
}
}  // namespace

QByteArray Bip39WordList::rawText() {
  return QByteArray(kRawText);
}

const QStringList& Bip39WordList::words() {
  static const QStringList list = QString::fromLatin1(kRawText).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return list;
}

std::optional<int> Bip39WordList::indexOf(const QString& word) {
  const auto& index = wordIndex();
  const auto it = index.constFind(word);
  if (it == index.constEnd()) return std::nullopt;
  return *it;
}

}  // namespace plivan
