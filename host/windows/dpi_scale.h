#pragma once

// Window placement in physical pixels for a monitor DPI; kept free of any platform header so it
// can be checked everywhere.
namespace plivan::host {

struct WindowPlacement {
  int x;
  int y;
  int width;
  int height;
};

// Each value × DPI / 96, truncated toward zero.
constexpr WindowPlacement scaleForDpi(WindowPlacement logical, unsigned dpi) {
  const double scale = static_cast<double>(dpi) / 96.0;
  return {static_cast<int>(logical.x * scale), static_cast<int>(logical.y * scale),
          static_cast<int>(logical.width * scale), static_cast<int>(logical.height * scale)};
}

}  // namespace plivan::host
