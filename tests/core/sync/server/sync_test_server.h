#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <vector>

class QTcpSocket;

namespace plivan::test {

struct SyncRequest {
  QByteArray method;
  QString path;                           // without the query
  QString query;                          // after "?", empty when none
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
  nlohmann::ordered_json json() const;
};

// A small HTTP/1.1 sync service on 127.0.0.1 for tests. It keeps vaults by ID with the digest of
// their token, stores the pushed records under a rising sequence number and pages them out. It
// never sees a key, so it cannot open a record. It can be told to fail a request.
class SyncTestServer : public QObject {
 public:
  struct Entry {
    long long sequence = 0;
    QString vaultId;
    nlohmann::ordered_json record;
  };
  struct Failure {
    enum Kind { Status, Hang, Drop } kind = Status;  // Drop: the body breaks off half-way
    int status = 500;
    QByteArray body = "{}";
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray location = {};  // a Location header when not empty
  };

  SyncTestServer();
  QString baseUrl() const;

  // The request to `path` after `skip` more requests to it gets `failure` instead of an answer.
  void failRequest(const QString& path, Failure failure, int skip = 0);
  // Called with each request as it arrives, before it is answered.
  void setRequestHook(std::function<void(const SyncRequest&)> hook) { hook_ = std::move(hook); }
  // Pages never hold more than this many records, whatever the client asks.
  void setMaxPageSize(int size) { maxPageSize_ = size; }

  const QList<SyncRequest>& requests() const { return requests_; }
  int countRequests(const QByteArray& method, const QString& path) const;
  bool hasVault(const QString& vaultId) const { return vaults_.count(vaultId) != 0; }
  std::vector<Entry>& entries() { return entries_; }
  void addRecord(const QString& vaultId, nlohmann::ordered_json record);

 private:
  struct Answer {
    int status;
    nlohmann::ordered_json body;
  };
  struct Pending {
    int skip;
    Failure failure;
  };

  void onConnection();
  void onRequest(QTcpSocket* socket, const SyncRequest& request);
  Answer handle(const SyncRequest& request);
  // The vault the headers prove access to; sets `status` to 401/404 when they do not.
  QString authorizedVault(const SyncRequest& request, int& status) const;
  Answer changes(const QString& vaultId, const QString& query) const;

  QTcpServer server_;
  QList<SyncRequest> requests_;
  QHash<QString, QList<Pending>> failures_;
  std::map<QString, QString> vaults_;  // vault ID → token digest
  std::vector<Entry> entries_;
  long long sequence_ = 0;
  int maxPageSize_ = 1000;
  std::function<void(const SyncRequest&)> hook_;
};

}  // namespace plivan::test
