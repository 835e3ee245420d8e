#pragma once

class QWidget;

// The entry of the `app` library. Arguments are UTF-8; the return value is the process's exit
// code. The hosted form calls `windowCreated` once the window exists, for frame work of the host.
extern "C" {
int plivan_app_run(int argc, char** argv);
int plivan_app_run_hosted(int argc, char** argv, void (*windowCreated)(QWidget* window));
}
