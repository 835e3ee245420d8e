#pragma once

namespace plivan::host {

// The Windows start of the program: console, COM apartment, UTF-8 arguments, then the
// application with the title-bar theme and DPI placement applied to its window.
int runWindowsHost();

}  // namespace plivan::host
