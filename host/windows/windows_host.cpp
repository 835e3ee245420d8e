/*
 * Windows start of the program: prepares a console, a COM apartment and UTF-8 arguments, then runs
 * the application through its hosted entry with onWindowCreated as the callback. That callback
 * scales and places the new window, themes its title bar and installs a native event filter that
 * re-themes the title bar whenever the colorization changes, for as long as the window lives.
 */
#include "windows_host.h"

#include "../plivan_app_entry.h"
#include "win32_host.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QWidget>

#include <string>
#include <vector>

namespace plivan::host {

namespace {

// Follows the system's light/dark app mode in the title bar while the program runs.
class TitleBarThemeFilter : public QAbstractNativeEventFilter {
 public:
  explicit TitleBarThemeFilter(HWND window) : window_(window) {}

  // Always returns false so every message still reaches Qt; only this window's colorization
  // messages trigger re-theming.
  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->hwnd == window_ && isColorizationChange(msg->message)) applyTitleBarTheme(window_);
    return false;
  }

 private:
  HWND window_;
};

void onWindowCreated(QWidget* window) {
  const HWND handle = reinterpret_cast<HWND>(window->winId());
  enableNonClientDpiScaling(handle);
  placeWindow(handle, WindowPlacement{10, 10, 1280, 720});
  applyTitleBarTheme(handle);
  // The filter lives on the heap for the window's lifetime; on destruction it is removed before
  // deletion, so Qt never calls a freed filter.
  auto* filter = new TitleBarThemeFilter(handle);
  QCoreApplication::instance()->installNativeEventFilter(filter);
  QObject::connect(window, &QObject::destroyed, [filter] {
    if (QCoreApplication::instance() != nullptr)
      QCoreApplication::instance()->removeNativeEventFilter(filter);
    delete filter;
  });
}

}  // namespace

// com lives until the hosted run returns, so the apartment spans the whole application. The
// program name goes first because commandLineArguments drops the path; the trailing nullptr is not
// counted in argc, and the strings stay alive across the call.
int runWindowsHost() {
  attachConsole();
  const ComApartment com;
  std::vector<std::string> arguments = commandLineArguments();
  std::string program = "Plivan";
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return plivan_app_run_hosted(static_cast<int>(argv.size() - 1), argv.data(), &onWindowCreated);
}

}  // namespace plivan::host
