#pragma once

// Win32 helpers of the host, free of Qt so they build (and are checked) with mingw-w64 alone.

#include "dpi_scale.h"

#include <windows.h>

#include <string>
#include <vector>

namespace plivan::host {

constexpr int kMaxArgumentUnits = 32767;

// Attaches to the console of the parent process; if there is none and a debugger is attached,
// opens a new console and points stdout and stderr at it. True when output reaches a console.
bool attachConsole();

// UTF-16 to UTF-8, rejecting invalid sequences and reading at most 32 767 units; an argument
// that cannot be converted becomes "".
std::string utf8FromUtf16(const wchar_t* text);
// The command-line arguments without the program's own path, as UTF-8.
std::vector<std::string> commandLineArguments();

// COM for this thread as a single-threaded apartment for the lifetime of the object.
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  bool initialized() const { return initialized_; }

 private:
  bool initialized_ = false;
};

// Reads "AppsUseLightTheme" of the current user; false when the value cannot be read.
bool readAppsUseLightTheme(DWORD& value);
// Dark title bar when apps use the dark mode; nothing changes when the setting cannot be read.
void applyTitleBarTheme(HWND window);
// Whether a message announces a change that calls for applyTitleBarTheme again.
bool isColorizationChange(UINT message);
// Calls User32's EnableNonClientDpiScaling when this Windows has it.
bool enableNonClientDpiScaling(HWND window);
// The DPI of the monitor nearest to a point (96 when it cannot be read).
unsigned monitorDpiAt(int x, int y);
// Moves and sizes a window to a logical placement scaled by the DPI of the monitor at its origin.
WindowPlacement placeWindow(HWND window, WindowPlacement logical);

}  // namespace plivan::host
