#pragma once
// The application's window side: after the start (app/startup.h) it builds
// the main window and its editors, listens for the other instances and runs
// the event loop.

#include <string>
#include <vector>

namespace tavrinex::ui {

class CTavrinexApp {
  public:
    // Runs the whole program; returns the process's exit code. A
    // QApplication must exist.
    int run(const std::vector<std::string>& arguments);
};

}  // namespace tavrinex::ui
