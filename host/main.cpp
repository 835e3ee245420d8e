// The `Plivan` program: owns the process and hands the arguments to the application library.
// On Windows the native pieces (console, COM, UTF-16 arguments, title bar) live in host/windows/.

#include "plivan_app_entry.h"

#ifdef _WIN32
#include "windows/windows_host.h"
#endif

#ifdef _WIN32
int main(int /*argc*/, char** /*argv*/) {
  return plivan::host::runWindowsHost();
}
#else
// Elsewhere the arguments already arrive as UTF-8 and need no conversion.
int main(int argc, char** argv) {
  return plivan_app_run(argc, argv);
}
#endif
