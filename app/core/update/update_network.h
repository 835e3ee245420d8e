#pragma once

#include "base/network/network_client.h"

#include <QDateTime>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace plivan {

// The TLS trust of requests to the update server: the default trust store, plus the certificates
// a test environment adds (nothing when it adds none).
std::optional<QSslConfiguration> updateTls();

// Fetches the manifest or its signature through the network client: only the update
// environment's endpoints, no redirects, "Cache-Control: no-cache", the environment's time limit
// for the whole request and the manifest's size cap. Nothing when no whole answer came back (no
// connection, time-out, a body cut off or over the cap), so the caller can try the next endpoint.
QCoro::Task<std::optional<NetworkAnswer>> fetchUpdateFile(QUrl url);

// A local wall-clock time as stored in the key store, and back (nothing when unreadable).
QString localTimestamp(const QDateTime& time);
std::optional<QDateTime> parseLocalTimestamp(const QString& text);

}  // namespace plivan
