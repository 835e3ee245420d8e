/*
 * Win32 side of the host: console attachment, UTF-16 command-line conversion to UTF-8, a COM
 * apartment guard, title-bar theming from the user's registry setting, and DPI-aware window
 * placement. Functions that only some Windows versions export are resolved at run time through
 * lookUp and cached in function-local statics, so each is looked up once and an absent one only
 * switches its feature off. placeWindow joins monitorDpiAt with scaleForDpi from dpi_scale.h.
 */
#include "win32_host.h"

#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

#include <fcntl.h>
#include <io.h>

namespace plivan::host {

namespace {

constexpr DWORD kImmersiveDarkMode = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE; older SDKs lack the name
constexpr UINT kDwmColorizationColorChanged = 0x0320;
constexpr UINT kMonitorDpiEffective = 0;  // MDT_EFFECTIVE_DPI

using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, UINT, UINT*, UINT*);
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// Prefers an already loaded module and loads it only otherwise; nullptr when either the module or
// the export is missing. The module is not freed here, so the pointer cached by a caller's static
// stays usable.
template <typename Fn>
Fn lookUp(const wchar_t* module, const char* name) {
  HMODULE handle = GetModuleHandleW(module);
  if (handle == nullptr) handle = LoadLibraryW(module);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name)));
}

// If either reopen on "CONOUT$" fails, descriptors 1 and 2 are both pointed at stdout's
// descriptor; sync_with_stdio() then ties std::cout and std::cerr to the reopened C streams.
void redirectToConsole() {
  FILE* ignored = nullptr;
  const bool out = freopen_s(&ignored, "CONOUT$", "w", stdout) == 0;
  const bool err = freopen_s(&ignored, "CONOUT$", "w", stderr) == 0;
  if (!out || !err) {
    _dup2(_fileno(stdout), 1);
    _dup2(_fileno(stdout), 2);
  }
  std::ios::sync_with_stdio();
}

}  // namespace

// The parent's console comes first so a terminal launch prints there; a new console is opened only
// under a debugger, so a launch with neither gets no console window.
bool attachConsole() {
  if (AttachConsole(ATTACH_PARENT_PROCESS) != FALSE) {
    redirectToConsole();
    return true;
  }
  if (IsDebuggerPresent() != FALSE && AllocConsole() != FALSE) {
    redirectToConsole();
    return true;
  }
  return false;
}

// Two passes: the first, with no buffer, measures the UTF-8 size; the second fills it. The length
// is passed explicitly, so no terminator is written. WC_ERR_INVALID_CHARS makes a lone surrogate
// fail, giving "". Example: L"é" is 1 unit and becomes 2 bytes.
std::string utf8FromUtf16(const wchar_t* text) {
  if (text == nullptr) return {};
  const int units = static_cast<int>(wcsnlen(text, kMaxArgumentUnits));
  if (units == 0) return {};
  const int bytes =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string result(static_cast<size_t>(bytes), '\0');
  const int written =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, result.data(), bytes, nullptr, nullptr);
  if (written != bytes) return {};
  return result;
}

// Index 0 is the program path and is skipped; an unconvertible argument stays in its position as
// "". The array is freed only after every element is copied.
std::vector<std::string> commandLineArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (arguments == nullptr) return result;
  for (int i = 1; i < count; ++i) result.push_back(utf8FromUtf16(arguments[i]));
  LocalFree(arguments);
  return result;
}

// Only a successful call is recorded, so the destructor balances exactly the initialisations that
// took effect; SUCCEEDED also counts S_FALSE, which needs the same balancing call.
ComApartment::ComApartment() {
  initialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
  if (initialized_) CoUninitialize();
}

bool readAppsUseLightTheme(DWORD& value) {
  DWORD size = sizeof(value);
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  return status == ERROR_SUCCESS;
}

// The initial 1 is never used, since a failed read returns first. The attribute is set both ways,
// so a switch back to light clears the dark frame.
void applyTitleBarTheme(HWND window) {
  DWORD light = 1;
  if (window == nullptr || !readAppsUseLightTheme(light)) return;
  static const auto setAttribute = lookUp<DwmSetWindowAttributeFn>(L"dwmapi.dll", "DwmSetWindowAttribute");
  if (setAttribute == nullptr) return;
  const BOOL dark = light == 0 ? TRUE : FALSE;
  setAttribute(window, kImmersiveDarkMode, &dark, sizeof(dark));
}

bool isColorizationChange(UINT message) {
  return message == kDwmColorizationColorChanged;
}

bool enableNonClientDpiScaling(HWND window) {
  static const auto enable = lookUp<EnableNonClientDpiScalingFn>(L"user32.dll", "EnableNonClientDpiScaling");
  return enable != nullptr && enable(window) != FALSE;
}

// Only the horizontal DPI is returned; any failure gives 96, which makes scaleForDpi leave values
// unchanged.
unsigned monitorDpiAt(int x, int y) {
  const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
  static const auto getDpi = lookUp<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT dpiX = 96;
  UINT dpiY = 96;
  if (monitor == nullptr || getDpi == nullptr ||
      FAILED(getDpi(monitor, kMonitorDpiEffective, &dpiX, &dpiY))) {
    return 96;
  }
  return dpiX;
}

// The DPI is taken at the unscaled origin. Example: {10, 10, 1280, 720} on a 144 DPI monitor
// becomes {15, 15, 1920, 1080}. A null window is not moved, but the scaled placement is still
// returned.
WindowPlacement placeWindow(HWND window, WindowPlacement logical) {
  const WindowPlacement physical = scaleForDpi(logical, monitorDpiAt(logical.x, logical.y));
  if (window != nullptr) {
    SetWindowPos(window, nullptr, physical.x, physical.y, physical.width, physical.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return physical;
}

}  // namespace plivan::host
