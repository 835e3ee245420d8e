#pragma once

#include "ui/theme/app_theme.h"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace plivan {

// The one offscreen application of a UI benchmark, with the program's light theme, made on first
// use. The isolated mode keeps the key store in memory and the files in private folders.
inline QApplication& benchApplication(const char* programName) {
  static std::string name = programName;
  static int argc = 1;
  static char* argv[] = {name.data(), nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("PLIVAN_ISOLATED_TEST", "1", 1);
    auto* created = new QApplication(argc, argv);
    AppTheme::lightTheme(*created);
    return created;
  }();
  return *app;
}

}  // namespace plivan
