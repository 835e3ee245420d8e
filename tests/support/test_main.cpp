// Test main: listing the tests must work without any environment, so Qt starts only for a real
// run, and then in a private, isolated environment (memory-only key store, offscreen platform).
#ifdef PLIVAN_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <gmock/gmock.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

bool isListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) return true;
  }
  return false;
}

// Returns the private runtime folder it made, for removal after the run.
std::string prepareEnvironment() {
  setenv("PLIVAN_ISOLATED_TEST", "1", 1);
  // The tests choose the service endpoints themselves; a workshop's own server set in the shell
  // must not redirect them.
  unsetenv("PLIVAN_SERVER_URL");
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef PLIVAN_CHILD_LSAN_SUPPRESSIONS
  // Read by the sanitizer of the programs a test starts (this process has read its options already).
  setenv("LSAN_OPTIONS", "suppressions=" PLIVAN_CHILD_LSAN_SUPPRESSIONS, 0);
#endif
  std::string runtimeDir = "/tmp/plivan-test-XXXXXX";
  if (mkdtemp(runtimeDir.data()) != nullptr) {  // mkdtemp creates it 0700
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    // The program's configuration file (an own server named there, say) is the tester's, not the test's.
    setenv("XDG_CONFIG_HOME", (runtimeDir + "/config").c_str(), 1);
    return runtimeDir;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const bool listing = isListing(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  if (listing) {
    return RUN_ALL_TESTS();
  }
  const std::string runtimeDir = prepareEnvironment();
  int result = 0;
  {
#ifdef PLIVAN_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    result = RUN_ALL_TESTS();
  }
  if (!runtimeDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtimeDir, ignored);
  }
  return result;
}
