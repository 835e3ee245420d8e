#pragma once

#include "core/network/network_client.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace plivan {

// A GET request to the update server: TLS trust of the update environment, no automatic
// redirects (a redirect could lead off the allow-list), and the given time limit (0 = none).
// Only the package download, which streams to a file without a time limit, builds its own.
QNetworkRequest makeUpdateRequest(const QUrl& url, std::chrono::milliseconds timeout);

// Fetches the manifest or its signature through the network client: only the update
// environment's endpoints, no redirects, "Cache-Control: no-cache", the environment's time limit
// for the whole request and the manifest's size cap. Nothing when no whole answer came back (no
// connection, time-out, a body cut off or over the cap), so the caller can try the next endpoint.
QCoro::Task<std::optional<NetworkAnswer>> fetchUpdateFile(QNetworkAccessManager& manager, QUrl url);

// A local wall-clock time as stored in the key store, and back (nothing when unreadable).
QString localTimestamp(const QDateTime& time);
std::optional<QDateTime> parseLocalTimestamp(const QString& text);

}  // namespace plivan
