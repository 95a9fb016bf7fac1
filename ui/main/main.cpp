// Entry point of the utility.
#include <QApplication>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ui/main/application_identity.h"
#include "ui/main/logging_category.h"
#include "ui/main/tavrinex_app.h"

// Reads the options that need no window, then hands the arguments to the application object. Help
// and version are answered before QApplication exists, so they work without a display, and the
// first of them on the line wins. Other words are ignored by this loop; /Start and /Kill travel on
// in the vector.
int main(int argc, char** argv) {
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            // "Usage:", "or:" and the headings as help2man reads them for
            // the manual page.
            std::printf(
                "Usage: tavrinex [/Start] [/Kill] [--verbose]\n"
                "  or:  tavrinex --help | --version\n"
                "Configures the Brellic Vornex-X keyboard; lives in the system tray.\n"
                "\n"
                "Options:\n"
                "  /Start         stay in the tray when the keyboard is found\n"
                "  /Kill          end the running instance\n"
                "  --verbose      log failed exchanges with the keyboard (tavrinex.device)\n"
                "  -h, --help     print this help and end\n"
                "  --version      print the version and end\n"
                "\n"
                "Environment:\n"
                "  HIDSERV_BACKEND=virtual  use the virtual keyboard (see tavrinex-vkbd)\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tavrinex %s\n", TAVRINEX_VERSION);
            return 0;
        }
        verbose = verbose || std::strcmp(argv[i], "--verbose") == 0;
    }
    QApplication application(argc, argv);
    tavrinex::ui::nameApplication();
    // Logging is set up before run, so that diagnostics from its first exchanges with the keyboard
    // already have somewhere to go.
    tavrinex::ui::installDeviceLogging(verbose);
    // QApplication removes the arguments it handles itself from argv and lowers argc, so the
    // vector holds what is left.
    return tavrinex::ui::CTavrinexApp().run(std::vector<std::string>(argv, argv + argc));
}
