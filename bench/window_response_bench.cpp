// How long the window thread goes without answering while the keyboard is
// read or written: the real main window on the virtual keyboard with a full
// macro area, answering after 1 ms per report like a 1 kHz USB endpoint. A
// 5 ms timer on the window thread probes it; its worst lateness is the
// longest time the window could not repaint, move or react to the pointer.
// Reported for the start (from the window's initialisation until the
// configuration read after attach is done, and the time to tray-ready) and
// for Apply of the whole configuration, a backup and a restore. Runs
// offscreen in a private home.
#include <stdlib.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/attach_worker.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"
#include "model/macro_area.h"
#include "model/model_ui.h"
#include "platform/key_store.h"
#include "platform/scripted_prompts.h"
#include "ui/main/tavrinex_dlg.h"

namespace {

using namespace tavrinex;

// The window thread's worst lateness: a 5 ms timer notes the longest gap
// between two of its ticks, less its own period.
class ResponseProbe {
  public:
    ResponseProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            worst_ = std::max(worst_, clock_.nsecsElapsed() - last_);
            last_ = clock_.nsecsElapsed();
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        worst_ = 0;
        timer_.start(kPeriodMs);
    }
    double stop() {
        worst_ = std::max(worst_, clock_.nsecsElapsed() - last_);
        timer_.stop();
        return std::max(0.0, static_cast<double>(worst_) / 1e6 - kPeriodMs);
    }

  private:
    static constexpr int kPeriodMs = 5;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

template <typename Function>
Function control(const char* name) {
    return reinterpret_cast<Function>(device::hidServSymbol(name));
}

// Macros that fill the keyboard's macro area as far as they fit.
std::vector<std::uint8_t> fullMacroArea(std::size_t capacity) {
    std::vector<model::MacroRecord> macros;
    while (macros.size() < model::kMaxMacros) {
        model::MacroRecord macro;
        macro.name = u"bench macro";
        macro.macroId = static_cast<std::uint16_t>(macros.size() + 1);
        macro.events.resize(40, {120, 0x01E, 0});
        macros.push_back(macro);
        if (model::macroAreaSize(macros).withNames > capacity) {
            macros.pop_back();
            break;
        }
    }
    std::vector<std::uint8_t> area(model::macroAreaSize(macros).withNames);
    model::encodeMacroArea(macros, area, true);
    return area;
}

// The profile menu's commands.
constexpr int kMenuRestore = 32776;
constexpr int kMenuBackup = 32777;

// Runs the event loop until `done` holds.
void spinUntil(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("tavrinex-response-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "runtime");
    std::filesystem::create_directories(folder / "home");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    ::setenv("HOME", (folder / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder / "home" / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder / "home" / ".local" / "share").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    ::setenv("HIDSERV_BACKEND", "virtual", 1);
    ::setenv("HIDSERV_VIRTUAL_STATE", (folder / "state").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("LANG", "C", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;

    QApplication application(argc, argv);
    appPaths() = buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
    if (device::bindHidServ(device::hidServLibraryPath(TAVRINEX_BIN_DIR)).result !=
        device::BindResult::Bound) {
        std::fprintf(stderr, "window_response_bench: libhidserv.so could not be bound\n");
        return 1;
    }
    auto reset = control<decltype(&HidServVirtual_Reset)>("HidServVirtual_Reset");
    auto readArea = control<decltype(&HidServVirtual_ReadArea)>("HidServVirtual_ReadArea");
    auto writeArea = control<decltype(&HidServVirtual_WriteArea)>("HidServVirtual_WriteArea");
    openSettingsKey(std::make_shared<platform::KeyStore>(platform::defaultKeyStoreFile()));

    std::printf("%-28s %12s %12s %12s\n", "operation", "worst stall", "duration", "tray-ready");
    for (int round = 0; round < rounds; ++round) {
        ::unsetenv("HIDSERV_VIRTUAL_LATENCY_US");
        reset();
        const int capacity = readArea(HIDSERV_AREA_MACROS, nullptr, 0);
        const std::vector<std::uint8_t> area =
            fullMacroArea(static_cast<std::size_t>(std::max(capacity, 0)));
        writeArea(HIDSERV_AREA_MACROS, 0, area.data(), static_cast<std::uint32_t>(area.size()));
        ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "1000", 1);
        appShared().openedOnce.store(true);
        appShared().startInTray.store(true);

        platform::ScriptedPrompts prompts;
        prompts.setFailureHandler([](const std::string& what) {
            std::fprintf(stderr, "window_response_bench: unexpected prompt: %s\n", what.c_str());
        });
        ResponseProbe probe;
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<ui::CTavrinexDlg>(prompts);
        window->setTrayAvailability([] { return true; });
        model::modelUi() = {&prompts, window.get(), window.get()};
        if (!window->initDialog()) {
            std::fprintf(stderr, "window_response_bench: the window did not start\n");
            return 1;
        }
        probe.start();
        double trayReadyMs = -1;
        spinUntil([&] {
            if (trayReadyMs < 0 && window->trayReady()) {
                trayReadyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            }
            return trayReadyMs >= 0 &&
                   window->trayIcon().connectionIcon() == device::kIconKeyboard &&
                   !window->deviceWorkRunning();
        });
        const double startMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        std::printf("%-28s %9.1f ms %9.1f ms %9.1f ms\n", "start, read after attach", probe.stop(),
                    startMs, trayReadyMs);

        // Apply of a pending change writes the whole configuration.
        window->setChangesPending(true);
        probe.start();
        clock.restart();
        window->onApply();
        spinUntil([&] { return !window->deviceWorkRunning() && !window->changesPending(); });
        const double applyMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        std::printf("%-28s %9.1f ms %9.1f ms\n", "Apply", probe.stop(), applyMs);

        // Backup writes a file; restore writes the file's configuration to
        // the keyboard (the window's menu commands, answered by script).
        const std::filesystem::path backup = folder / "bench.fwc";
        const auto timed = [&](const char* name, int command) {
            probe.start();
            clock.restart();
            window->profileBar().runMenuCommand(command);
            spinUntil([&] { return !window->deviceWorkRunning(); });
            const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            std::printf("%-28s %9.1f ms %9.1f ms\n", name, probe.stop(), ms);
        };
        prompts.answerFile(backup);
        prompts.answerMessage(platform::PromptAnswer::Ok);  // "saved"
        timed("backup", kMenuBackup);
        prompts.answerFile(backup);
        prompts.answerMessage(platform::PromptAnswer::Yes);  // replace all three profiles
        prompts.answerMessage(platform::PromptAnswer::Ok);   // "restored"
        timed("restore", kMenuRestore);
        std::fflush(stdout);

        model::modelUi() = {};
        window.reset();
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return 0;
}
