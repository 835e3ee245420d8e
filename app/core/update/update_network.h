#pragma once

#include <QDateTime>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace plivan {

// A GET request to the update server: TLS trust of the update environment, no automatic
// redirects (a redirect could lead off the allow-list), and the given time limit (0 = none).
QNetworkRequest makeUpdateRequest(const QUrl& url, std::chrono::milliseconds timeout);

// The local wall-clock time as stored in the key store, and back (nothing when unreadable).
QString localTimestampNow();
std::optional<QDateTime> parseLocalTimestamp(const QString& text);

}  // namespace plivan
