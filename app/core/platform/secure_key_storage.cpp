#include "core/platform/secure_key_storage.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace plivan {

Q_LOGGING_CATEGORY(lcKeyStore, "plivan.keystore")

namespace {

bool isolated() {
  return qgetenv("PLIVAN_ISOLATED_TEST") == "1";
}

// The fallback map lives for the process; its content is lost at exit.
struct MemoryStore {
  QMutex mutex;
  QHash<QString, QString> values;
};

MemoryStore& memory() {
  static MemoryStore store;
  return store;
}

std::optional<QString> memoryRead(const QString& name) {
  auto& store = memory();
  QMutexLocker lock(&store.mutex);
  const auto it = store.values.constFind(name);
  if (it == store.values.constEnd()) return std::nullopt;
  return *it;
}

void memoryWrite(const QString& name, const QString& value) {
  auto& store = memory();
  QMutexLocker lock(&store.mutex);
  store.values.insert(name, value);
}

void memoryDelete(const QString& name) {
  auto& store = memory();
  QMutexLocker lock(&store.mutex);
  store.values.remove(name);
}

// The job finishes inside its own signal, so it is released later, never on the spot.
struct LaterDeleter {
  void operator()(QObject* object) const { object->deleteLater(); }
};
template <typename Job>
using JobPtr = std::unique_ptr<Job, LaterDeleter>;

// Starts the job and waits for it; true when the platform store carried out the operation.
QCoro::Task<bool> runJob(QKeychain::Job* job) {
  job->setAutoDelete(false);
  job->start();
  co_await qCoro(job, &QKeychain::Job::finished);
  co_return job->error() == QKeychain::NoError;
}

}  // namespace

QString SecureKeyStorage::serviceName() {
  return QStringLiteral("Plivan");
}

QCoro::Task<bool> SecureKeyStorage::isPersistent() {
  if (isolated()) co_return false;
  // A read of a name nobody writes: "not found" is an answer from the store as much as a value.
  const JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(serviceName()));
  job->setKey(QStringLiteral("plivan_store_probe"));
  const bool done = co_await runJob(job.get());
  co_return done || job->error() == QKeychain::EntryNotFound;
}

QCoro::Task<std::optional<QString>> SecureKeyStorage::readKey(QString name) {
  // A value in memory is the result of a write the platform store did not take, so it is newer
  // than whatever the platform store still holds under that name.
  if (auto kept = memoryRead(name); kept || isolated()) co_return kept;
  const JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(serviceName()));
  job->setKey(name);
  if (co_await runJob(job.get())) co_return job->textData();
  if (job->error() != QKeychain::EntryNotFound) {
    qCDebug(lcKeyStore) << "platform store read failed, using memory:" << job->error();
  }
  co_return std::nullopt;
}

QCoro::Task<void> SecureKeyStorage::writeKey(QString name, QString value) {
  if (isolated()) {
    memoryWrite(name, value);
    co_return;
  }
  const JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(serviceName()));
  job->setKey(name);
  job->setTextData(value);
  if (co_await runJob(job.get())) {
    memoryDelete(name);  // the platform copy is now the current one
    co_return;
  }
  qCDebug(lcKeyStore) << "platform store write failed, using memory:" << job->error();
  memoryWrite(name, value);
}

QCoro::Task<void> SecureKeyStorage::deleteKey(QString name) {
  memoryDelete(name);
  if (isolated()) co_return;
  const JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(serviceName()));
  job->setKey(name);
  if (!co_await runJob(job.get()) && job->error() != QKeychain::EntryNotFound) {
    qCDebug(lcKeyStore) << "platform store delete failed, removed from memory:" << job->error();
  }
}

}  // namespace plivan
