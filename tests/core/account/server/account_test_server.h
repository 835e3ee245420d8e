#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace plivan::test {

// One request as the server saw it.
struct RecordedRequest {
  QByteArray method;
  QString path;
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
  nlohmann::ordered_json json() const;
};

struct CannedAnswer {
  int status = 200;
  QByteArray body;
  QList<std::pair<QByteArray, QByteArray>> headers;
};

// A small HTTP/1.1 account service on 127.0.0.1 for tests. It keeps accounts by e-mail with login
// secret and wrapped key, sends "mails" (codes the test reads back), issues tokens and answers
// with the service's error codes and statuses. It never decrypts anything.
class AccountTestServer : public QObject {
 public:
  struct Account {
    QString hesapId, eposta, girisGizlisi, kasaId, sariliAnahtar, kasaBelirtecOzeti;
    std::optional<QString> kurtarmaSarili, kurtarmaGizlisi, anahtar;
    bool dogrulandi = false;
    QString verificationCode;
    int wrongCodeAttempts = 0;
  };

  AccountTestServer();
  QString baseUrl() const;
  quint16 port() const { return server_.serverPort(); }

  // Behaviour switches.
  void setKeyEscrowEnabled(bool enabled) { escrowEnabled_ = enabled; }
  void setSilent(bool silent) { silent_ = silent; }  // accept, read, never answer
  // The next request to `path` gets this answer instead of the service's own.
  void queueAnswer(const QString& path, CannedAnswer answer) { canned_.insert(path, std::move(answer)); }

  const QList<RecordedRequest>& requests() const { return requests_; }
  const RecordedRequest* lastRequestTo(const QString& path) const;
  const Account* account(const QString& eposta) const;
  QString verificationCode(const QString& eposta) const;
  QString resetCode(const QString& eposta) const { return resetCodes_.value(eposta); }
  int activeSessions() const { return static_cast<int>(sessions_.size()); }

 private:
  struct Answer {
    int status;
    nlohmann::ordered_json body;
  };

  void onConnection();
  void respond(QTcpSocket* socket, const RecordedRequest& request);
  Answer handle(const RecordedRequest& request);
  Account* sessionAccount(const RecordedRequest& request);
  Answer handleAuthenticated(const RecordedRequest& request, const nlohmann::json& in);

  QTcpServer server_;
  bool escrowEnabled_ = true;
  bool silent_ = false;
  QHash<QString, CannedAnswer> canned_;
  QList<RecordedRequest> requests_;
  std::map<QString, Account> accounts_;     // by e-mail
  std::map<QString, QString> sessions_;     // token → e-mail
  QHash<QString, QString> resetCodes_;      // e-mail → code
  std::map<QString, QString> resetTokens_;  // token → e-mail
  int counter_ = 0;
};

}  // namespace plivan::test
