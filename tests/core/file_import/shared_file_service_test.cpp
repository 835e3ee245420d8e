/*
 * Exercises SharedFileService over a fake message channel. On initialize the service asks the
 * channel's native side for a start-up file with one "getInitialSharedFile" call and passes any
 * path it gets to the callback. Later pushes arrive through the handler the service registers on
 * the channel, and come out as the onFileReceived signal. importFile emits that same signal from
 * inside the program, so listeners see native and local paths alike.
 */
#include "core/file_import/shared_file_service.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace plivan {
namespace {

// A native half that answers with a start-up file and can send calls to the program.
class FakeNativeChannel final : public MessageChannel {
 public:
  // The call counter belongs to the test, so it can still be read after the channel has been moved
  // into the service.
  explicit FakeNativeChannel(QVariant initial, int* calls) : initial_(std::move(initial)), calls_(calls) {}
  QString name() const override { return SharedFileService::kChannelName; }
  // Every call is counted, whatever its method; any method other than the start-up query answers
  // with no value.
  QCoro::Task<std::optional<QVariant>> invokeMethod(QString method, QVariant) override {
    ++*calls_;
    if (method != QLatin1String("getInitialSharedFile")) co_return std::nullopt;
    co_return initial_;
  }
  void setMethodCallHandler(Handler handler) override { handler_ = std::move(handler); }
  // Plays a call coming from the native side; it does nothing until the service has registered its
  // handler.
  void send(const QString& method, const QVariant& argument) {
    if (handler_) handler_(method, argument);
  }

 private:
  QVariant initial_;
  int* calls_;
  Handler handler_;
};

// Wraps a path under the "path" key of a map, the answer shape the service accepts.
QVariant pathMap(const QString& path) {
  return QVariantMap{{QStringLiteral("path"), path}};
}

TEST(SharedFileServiceTest, InitializeDeliversTheStartupFileOnce) {
  int calls = 0;
  auto channel = std::make_unique<FakeNativeChannel>(pathMap(QStringLiteral("/tmp/start.3mf")), &calls);
  // Kept before the move so the test can push calls later; the service owns the channel and keeps
  // it alive.
  FakeNativeChannel* native = channel.get();
  SharedFileService service(std::move(channel));
  QStringList initial;
  runTask(service.initialize([&](const QString& p) { initial << p; }));
  // A second initialize must neither ask the channel again nor deliver the path again, hence one
  // call and one entry.
  runTask(service.initialize([&](const QString& p) { initial << p; }));
  EXPECT_EQ(initial, QStringList{QStringLiteral("/tmp/start.3mf")});
  EXPECT_EQ(calls, 1);

  QSignalSpy spy(&service, &SharedFileService::onFileReceived);
  native->send(QStringLiteral("onFileReceived"), pathMap(QStringLiteral("/a.gcode")));
  // An empty path, a non-map argument and an unknown method are each dropped, so only "/a.gcode"
  // reaches the spy.
  native->send(QStringLiteral("onFileReceived"), pathMap(QString()));
  native->send(QStringLiteral("onFileReceived"), QStringLiteral("/not-a-map.gcode"));
  native->send(QStringLiteral("somethingElse"), pathMap(QStringLiteral("/b.gcode")));
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("/a.gcode"));
}

TEST(SharedFileServiceTest, StartupAnswersWithoutAPathAreIgnored) {
  // Null, a map with an empty path, a bare string and a map whose path is a number: none of these
  // may reach the callback.
  for (const QVariant& answer : {QVariant(), pathMap(QString()), QVariant(QStringLiteral("/x")),
                                 QVariant(QVariantMap{{QStringLiteral("path"), 5}})}) {
    int calls = 0;
    SharedFileService service(std::make_unique<FakeNativeChannel>(answer, &calls));
    bool called = false;
    runTask(service.initialize([&](const QString&) { called = true; }));
    EXPECT_FALSE(called);
  }
}

TEST(SharedFileServiceTest, PushedPathsReachEveryListenerInOrder) {
  // The stream the program builds: over the real channel name, which no native half answers here.
  SharedFileService service(MessageChannel::unanswered(SharedFileService::kChannelName));
  bool called = false;
  runTask(service.initialize([&](const QString&) { called = true; }));  // desktop: no native half
  EXPECT_FALSE(called);
  QStringList first;
  QStringList second;
  // Two listeners check that each emission reaches every connected slot; the handles let the test
  // disconnect them before the lists they write go away.
  const auto a =
      QObject::connect(&service, &SharedFileService::onFileReceived, [&](const QString& p) { first << p; });
  const auto b =
      QObject::connect(&service, &SharedFileService::onFileReceived, [&](const QString& p) { second << p; });
  service.importFile(QStringLiteral("/w/1.gcode"));
  // The empty path is skipped, so each listener sees only the two real paths, in call order.
  service.importFile(QString());
  service.importFile(QStringLiteral("/w/2.3mf"));
  QObject::disconnect(a);
  QObject::disconnect(b);
  const QStringList expected{QStringLiteral("/w/1.gcode"), QStringLiteral("/w/2.3mf")};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

}  // namespace
}  // namespace plivan
