#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace plivan::test {

// Writes a real ZIP file with the entries exactly as named; a name ending in "/" is a folder.
void writeZip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& entries);

}  // namespace plivan::test
