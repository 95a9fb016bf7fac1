#pragma once
// The application: paths and settings, one instance per user, the
// companion program, the main window, and the end of the process.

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
