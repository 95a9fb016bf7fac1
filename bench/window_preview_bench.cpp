// What the live lighting preview costs the whole program: the real main
// window on the virtual keyboard, shown, with the lighting panel open on
// each measured effect, and then with the panel closed. For each it prints
// the process's CPU share (user + system time of every thread over the
// wall time) and its wake-ups per second (voluntary + involuntary context
// switches of every thread, summed from /proc/self/task/*/status, so
// threads that end meanwhile are not counted), and the window thread's own
// wake-ups. With the panel closed it also lists which objects received
// timer events on the window thread.
//
// It draws on the X display in DISPLAY (e.g. `xvfb-run -a window_preview_bench`);
// QT_QPA_PLATFORM=offscreen measures without an X server.
//
//   window_preview_bench [--seconds=N] [--codes=1,11,13,14] [--xserver=PID]
//
// --xserver names the X server's process, whose CPU share is then printed
// beside the program's. For each effect it also prints what the layer that
// draws the keys did per frame (keys drawn, caps tinted), and with every
// figure the process's resident memory.
//
// Last, the floor: a bare widget of the window's size that repaints the
// rectangle the preview repaints (the keys' union) from a ready picture on
// the same 50 ms period, in the same process, the main window idle beside
// it. The preview cannot cost less than the painting and sending of that
// rectangle.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "device/hidserv_binding.h"
#include "lighting/lighting_buttons.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/panel_setting.h"
#include "model/model_ui.h"
#include "platform/key_store.h"
#include "platform/scripted_prompts.h"
#include "ui/controls/base_dialog.h"
#include "ui/controls/keyboard_layer.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/main/tavrinex_dlg.h"

#include <unistd.h>

namespace {

using tavrinex::appPaths;
using tavrinex::appShared;

// A widget that repaints one rectangle from one of two ready pictures.
class FloorWidget : public QWidget {
  public:
    FloorWidget(QSize size, QRect area) : area_(area) {
        resize(size);
        for (int i = 0; i < 2; ++i) {
            pictures_[i] = QImage(area.size(), QImage::Format_RGB32);
            pictures_[i].fill(i == 0 ? QColor(200, 40, 40) : QColor(40, 40, 200));
        }
        connect(&timer_, &QTimer::timeout, this, [this] {
            shown_ = 1 - shown_;
            update(area_);
        });
    }
    void start() { timer_.start(50); }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        if (!area_.contains(event->rect())) {
            painter.fillRect(rect(), Qt::black);
        }
        painter.drawImage(area_.topLeft(), pictures_[shown_]);
    }

  private:
    QRect area_;
    QImage pictures_[2];
    int shown_ = 0;
    QTimer timer_;
};

struct NoEditor : tavrinex::ui::KeyEditor {
    int run(const tavrinex::ui::KeyEditorRequest&) override { return 0; }
    int openCount() const override { return 0; }
    void cancelIfOpen() override {}
};

// A private home, so that the program's settings and files of the person
// running the benchmark stay untouched.
std::filesystem::path makePrivateHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavrinex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    const std::filesystem::path home = pattern;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "0", 1);
    ::setenv("HIDSERV_BACKEND", "virtual", 1);
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    return home;
}

double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Context switches of every live thread of the process.
long processSwitches() {
    long total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
                line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total += std::strtol(line.c_str() + line.find(':') + 1, nullptr, 10);
            }
        }
    }
    return total;
}

// User + system clock ticks of another process, or -1.
long processTicks(long pid) {
    if (pid <= 0) {
        return -1;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::strtol(field.c_str(), nullptr, 10);
        } else if (i == 15) {
            stime = std::strtol(field.c_str(), nullptr, 10);
        }
    }
    return utime + stime;
}

struct Load {
    double cpuPercent = 0;
    double wakeUps = 0;        // per second, every thread
    double windowWakeUps = 0;  // per second, the window thread
    double xServerPercent = -1;
};

// Runs the event loop (sleeping between events) for `span` and reports
// what the process spent meanwhile.
Load measure(std::chrono::milliseconds span, long xServer) {
    rusage processBefore{}, threadBefore{}, processAfter{}, threadAfter{};
    const long switchesBefore = processSwitches();
    const long xBefore = processTicks(xServer);
    getrusage(RUSAGE_SELF, &processBefore);
    getrusage(RUSAGE_THREAD, &threadBefore);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
    getrusage(RUSAGE_SELF, &processAfter);
    getrusage(RUSAGE_THREAD, &threadAfter);
    const long switchesAfter = processSwitches();
    const long xAfter = processTicks(xServer);
    const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double cpu = seconds(processAfter.ru_utime) + seconds(processAfter.ru_stime) -
                       seconds(processBefore.ru_utime) - seconds(processBefore.ru_stime);
    const auto threadSwitches = [](const rusage& usage) {
        return static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
    };
    Load load;
    load.cpuPercent = 100.0 * cpu / wall;
    // One switch of the measuring code itself (the singleShot) is in both.
    load.wakeUps = static_cast<double>(switchesAfter - switchesBefore) / wall;
    load.windowWakeUps = (threadSwitches(threadAfter) - threadSwitches(threadBefore)) / wall;
    if (xBefore >= 0 && xAfter >= 0) {
        load.xServerPercent = 100.0 * static_cast<double>(xAfter - xBefore) /
                              static_cast<double>(sysconf(_SC_CLK_TCK)) / wall;
    }
    return load;
}

// The process's resident memory in MB, or -1.
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return static_cast<double>(std::strtol(line.c_str() + 6, nullptr, 10)) / 1024.0;
        }
    }
    return -1;
}

void print(const std::string& what, const Load& load) {
    std::printf("%-22s CPU %5.2f %% of a core  wake-ups %6.1f /s (window thread %6.1f /s)",
                what.c_str(), load.cpuPercent, load.wakeUps, load.windowWakeUps);
    if (load.xServerPercent >= 0) {
        std::printf("  X server %5.2f %%", load.xServerPercent);
    }
    std::printf("  RSS %.0f MB\n", residentMegabytes());
    std::fflush(stdout);
}

// Counts the timer events the window thread delivers, by receiver.
class TimerCounter : public QObject {
  public:
    std::map<std::string, int> counts;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            std::string name = watched->metaObject()->className();
            if (!watched->objectName().isEmpty()) {
                name += " \"" + watched->objectName().toStdString() + "\"";
            }
            if (QObject* parent = watched->parent()) {
                name += std::string(" in ") + parent->metaObject()->className();
            }
            ++counts[name];
        }
        return false;
    }
};

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

const char* optionValue(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
            argument[name.size()] == '=') {
            return argv[i] + name.size() + 1;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path home = makePrivateHome();
    if (home.empty()) {
        std::fprintf(stderr, "window_preview_bench: no private home\n");
        return 1;
    }
    int exitCode = 0;
    {
        QApplication app(argc, argv);
        const char* secondsOption = optionValue(argc, argv, "--seconds");
        const std::chrono::milliseconds span(
            static_cast<long>(1000 * (secondsOption != nullptr ? std::atof(secondsOption) : 5.0)));
        std::vector<int> codes{1, 11, 13, 14};
        if (const char* list = optionValue(argc, argv, "--codes")) {
            codes.clear();
            std::istringstream items(list);
            std::string item;
            while (std::getline(items, item, ',')) {
                codes.push_back(std::atoi(item.c_str()));
            }
        }
        const char* xOption = optionValue(argc, argv, "--xserver");
        const long xServer = xOption != nullptr ? std::atol(xOption) : 0;

        // The program's start-up on the virtual keyboard, as the window tests do it.
        appPaths() = tavrinex::buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
        if (tavrinex::device::bindHidServ(tavrinex::device::hidServLibraryPath(TAVRINEX_BIN_DIR))
                .result != tavrinex::device::BindResult::Bound) {
            std::fprintf(stderr, "window_preview_bench: the HID service library does not bind\n");
            return 1;
        }
        tavrinex::openSettingsKey(std::make_shared<tavrinex::platform::KeyStore>(
            tavrinex::platform::defaultKeyStoreFile()));
        appShared().openedOnce.store(true);
        tavrinex::ui::CBaseDialog::setExitFunction([](int code) { std::exit(code); });

        tavrinex::platform::ScriptedPrompts prompts;
        NoEditor editor;
        auto window = std::make_unique<tavrinex::ui::CTavrinexDlg>(prompts);
        window->setTrayAvailability([] { return true; });
        tavrinex::model::modelUi() = {&prompts, window.get(), window.get()};
        tavrinex::lighting::writePanelOpenSetting(false);
        window->setKeyEditor(&editor);
        if (!window->initDialog()) {
            std::fprintf(stderr, "window_preview_bench: the window did not start\n");
            return 1;
        }
        QElapsedTimer waited;
        waited.start();
        while (!window->trayReady() && waited.elapsed() < 10000) {
            settle(10);
        }
        window->waitForDeviceWork();
        window->show();
        settle(500);
        if (!window->isVisible() || window->lightingPanel() == nullptr) {
            std::fprintf(stderr, "window_preview_bench: the window is not shown\n");
            return 1;
        }
        std::printf("%s, %.1f s per figure\n", qPrintable(QGuiApplication::platformName()),
                    static_cast<double>(span.count()) / 1000.0);

        for (int code : codes) {
            window->showLightingEffect(code);
            tavrinex::ui::KeyboardLayer* layer = window->lightingPanel()->keyboardLayer();
            if (!window->lightingPanel()->isOpen() ||
                tavrinex::lighting::lightingState().effect != code) {
                std::fprintf(stderr, "window_preview_bench: effect %d not shown\n", code);
                exitCode = 1;
                continue;
            }
            settle(300);
            const tavrinex::ui::KeyboardLayer::Counts before =
                layer != nullptr ? layer->counts() : tavrinex::ui::KeyboardLayer::Counts{};
            print("panel open, effect " + std::to_string(code), measure(span, xServer));
            if (layer != nullptr && layer->isDrawing()) {
                const tavrinex::ui::KeyboardLayer::Counts& after = layer->counts();
                const double frames =
                    std::max<double>(1, static_cast<double>(after.frames - before.frames));
                const auto perFrame = [&](std::uint64_t now, std::uint64_t then) {
                    return static_cast<double>(now - then) / frames;
                };
                std::printf("  per frame: %.1f keys drawn, %.1f caps tinted\n",
                            perFrame(after.keyDraws, before.keyDraws),
                            perFrame(after.tints, before.tints));
            } else {
                std::printf("  the keys draw themselves (no layer)\n");
            }
        }

        window->lightingPanel()->close();
        settle(300);
        print("panel closed", measure(span, xServer));
        TimerCounter counter;
        app.installEventFilter(&counter);
        const auto countSpan = std::chrono::milliseconds(span);
        settle(static_cast<int>(countSpan.count()));
        app.removeEventFilter(&counter);
        std::printf("timer events on the window thread, panel closed, per second:\n");
        if (counter.counts.empty()) {
            std::printf("  none\n");
        }
        for (const auto& [name, count] : counter.counts) {
            std::printf("  %6.1f  %s\n", count * 1000.0 / static_cast<double>(countSpan.count()),
                        name.c_str());
        }

        // The floor, beside the idle window.
        QRect keys;
        for (const tavrinex::lighting::LightingButton& key :
             tavrinex::lighting::lightingButtons()) {
            if (const QWidget* button = window->control(key.controlId)) {
                keys |= button->geometry();
            }
        }
        FloorWidget floor(window->size(), keys);
        floor.show();
        settle(500);
        floor.start();
        settle(300);
        print("floor: a bare widget, same rectangle", measure(span, xServer));

        tavrinex::model::modelUi() = {};
        window.reset();
    }
    std::error_code error;
    std::filesystem::remove_all(home, error);
    return exitCode;
}
