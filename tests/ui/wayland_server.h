#pragma once
// Private headless Wayland compositors for window tests: weston and sway, their screenshots.
//
// weston (headless backend, pixman) shows the windows as a desktop shell
// does and takes screenshots of what it composed (weston-screenshooter,
// with --debug); it offers no way to inject input. sway (wlroots' headless
// backend, pixman) takes real keyboard and pointer input from a client of
// its virtual keyboard and pointer protocols (wayland_input.h), screenshots
// with grim and tells where it put each window over its IPC (swaymsg).
// sway refuses to run as root, so a root test runs it as nobody.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QSize>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "x_server.h"

extern char** environ;

namespace tavrinex::testing::wayland {

using x11::onPath;

// The colour behind every window, unlike anything the skins draw.
inline constexpr QRgb kDesktop = 0xFFFF00FF;

struct Compositor {
    pid_t pid = 0;
    std::filesystem::path folder;  // its runtime folder, removed by stop()
    std::string display;           // its socket's path: a WAYLAND_DISPLAY
    std::string ipc;               // sway's IPC socket
    QSize output;
    bool sway = false;
};

// Starts `words` with `overrides` added to this process's environment
// (an empty value removes the variable), in `folder`, its output in `log`.
// It gets SIGTERM when this process ends, even by a crash: a compositor
// has no -terminate as Xvfb has, and must not outlive a failed test.
inline pid_t spawnWith(std::vector<std::string> words,
                       const std::map<std::string, std::string>& overrides,
                       const std::filesystem::path& folder, const std::filesystem::path& log) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (overrides.count(name) == 0) {
            environment.push_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        if (!value.empty()) {
            environment.push_back(name + "=" + value);
        }
    }
    // setpriv keeps the signal across its change of user only when asked.
    if (!words.empty() && words.front() == "setpriv") {
        words.insert(words.begin() + 1, "--pdeathsig=TERM");
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only calls safe between fork and exec in a threaded process.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent || in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(out, 2) < 0 || chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (in >= 0) {
        close(in);
    }
    if (out >= 0) {
        close(out);
    }
    return pid > 0 ? pid : 0;
}

// Runs a program to its end; true when it succeeded.
inline bool runWith(std::vector<std::string> words,
                    const std::map<std::string, std::string>& overrides,
                    const std::filesystem::path& folder, const std::filesystem::path& log) {
    const pid_t pid = spawnWith(std::move(words), overrides, folder, log);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The environment a client of `compositor` needs.
inline std::map<std::string, std::string> clientEnvironment(const Compositor& compositor) {
    return {{"WAYLAND_DISPLAY", compositor.display}, {"SWAYSOCK", compositor.ipc}};
}

inline bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// Runs the event loop until `condition` holds, for `milliseconds` of wall
// time at most (a screenshot in the condition takes its time).
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > milliseconds) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

// A socket in `folder` whose name starts with `prefix`, or "".
inline std::string socketIn(const std::filesystem::path& folder, const std::string& prefix) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && entry.is_socket()) {
            return entry.path().string();
        }
    }
    return {};
}

inline std::filesystem::path newRuntimeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrinex-wayland-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    chmod(pattern.c_str(), 0700);
    return pattern;
}

inline std::string desktopColourName() {
    return QColor(kDesktop).name(QColor::HexRgb).toStdString();  // "#ff00ff"
}

inline void stop(Compositor& compositor) {
    x11::stop(compositor.pid);
    compositor.pid = 0;
    if (!compositor.folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(compositor.folder, error);
    }
}

// weston with its desktop shell on a headless output of `output` pixels,
// the desktop one colour and no panel; screenshots allowed (--debug).
inline Compositor startWeston(QSize output) {
    Compositor weston;
    weston.output = output;
    weston.folder = newRuntimeFolder();
    if (weston.folder.empty()) {
        return weston;
    }
    const std::filesystem::path config = weston.folder / "weston.ini";
    std::ofstream(config) << "[core]\nidle-time=0\n"
                             "[shell]\npanel-position=none\nlocking=false\n"
                             "background-color=0xff"
                          << desktopColourName().substr(1)
                          << "\nanimation=none\nstartup-animation=none\n"
                             "close-animation=none\nfocus-animation=none\n";
    weston.pid = spawnWith(
        {"weston", "--backend=headless-backend.so", "--use-pixman", "--socket=wayland-test",
         "--width=" + std::to_string(output.width()), "--height=" + std::to_string(output.height()),
         "--debug", "--idle-time=0", "--config=" + config.string()},
        {{"XDG_RUNTIME_DIR", weston.folder.string()}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""}},
        weston.folder, weston.folder / "weston.log");
    if (weston.pid > 0 &&
        waitFor([&] { return !socketIn(weston.folder, "wayland-test").empty(); }, 10000)) {
        weston.display = (weston.folder / "wayland-test").string();
    }
    return weston;
}

// sway on a headless output of `output` pixels, the desktop one colour,
// no borders, no XWayland.
inline Compositor startSway(QSize output) {
    Compositor sway;
    sway.sway = true;
    sway.output = output;
    sway.folder = newRuntimeFolder();
    if (sway.folder.empty()) {
        return sway;
    }
    const std::filesystem::path config = sway.folder / "config";
    std::ofstream(config) << "xwayland disable\n"
                          << "output HEADLESS-1 resolution " << output.width() << "x"
                          << output.height() << " position 0 0 bg " << desktopColourName()
                          << " solid_color\n"
                          << "default_border none\ndefault_floating_border none\n"
                             "focus_follows_mouse no\n";
    std::vector<std::string> command{"sway", "-c", config.string()};
    if (geteuid() == 0) {
        // sway will not run with root's rights; nobody's will do.
        if (chown(sway.folder.c_str(), 65534, 65534) != 0 ||
            chown(config.c_str(), 65534, 65534) != 0) {
            return sway;
        }
        command.insert(command.begin(),
                       {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    sway.pid = spawnWith(command,
                         {{"XDG_RUNTIME_DIR", sway.folder.string()},
                          {"HOME", sway.folder.string()},
                          {"WLR_BACKENDS", "headless"},
                          {"WLR_LIBINPUT_NO_DEVICES", "1"},
                          {"WLR_RENDERER", "pixman"},
                          {"WAYLAND_DISPLAY", ""},
                          {"DISPLAY", ""},
                          {"SWAYSOCK", ""}},
                         std::filesystem::temp_directory_path(), sway.folder / "sway.log");
    if (sway.pid > 0 && waitFor(
                            [&] {
                                return !socketIn(sway.folder, "wayland-").empty() &&
                                       !socketIn(sway.folder, "sway-ipc.").empty();
                            },
                            10000)) {
        sway.display = socketIn(sway.folder, "wayland-");
        sway.ipc = socketIn(sway.folder, "sway-ipc.");
    }
    return sway;
}

// What the compositor shows now; a null image when the picture could not
// be taken.
inline QImage screenshot(const Compositor& compositor) {
    const std::filesystem::path shots = compositor.folder / "shots";
    std::error_code error;
    std::filesystem::remove_all(shots, error);
    std::filesystem::create_directories(shots, error);
    const std::filesystem::path log = compositor.folder / "screenshots.log";
    const bool taken = compositor.sway ? runWith({"grim", (shots / "screen.png").string()},
                                                 clientEnvironment(compositor), shots, log)
                                       : runWith({"weston-screenshooter"},
                                                 clientEnvironment(compositor), shots, log);
    if (!taken) {
        return {};
    }
    for (const auto& entry : std::filesystem::directory_iterator(shots, error)) {
        if (entry.path().extension() == ".png") {
            return QImage(QString::fromStdString(entry.path().string()))
                .convertToFormat(QImage::Format_RGB32);
        }
    }
    return {};
}

// Waits until the compositor shows its desktop (the shell has drawn it).
inline bool waitForDesktop(const Compositor& compositor) {
    return waitFor(
        [&] {
            const QImage shown = screenshot(compositor);
            return !shown.isNull() && shown.pixel(0, 0) == kDesktop &&
                   shown.pixel(shown.width() - 1, shown.height() - 1) == kDesktop;
        },
        15000);
}

// Where sway shows the window of process `pid` whose title is `title`
// (layout coordinates), if it shows one.
inline std::optional<QRect> swayWindow(const Compositor& sway, pid_t pid,
                                       const QString& title = {}) {
    const std::filesystem::path out = sway.folder / "tree.json";
    std::error_code error;
    std::filesystem::remove(out, error);
    if (!runWith({"sh", "-c", "swaymsg -r -t get_tree > \"$0\"", out.string()},
                 clientEnvironment(sway), std::filesystem::temp_directory_path(),
                 sway.folder / "swaymsg.log")) {
        return std::nullopt;
    }
    std::ifstream file(out);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::optional<QRect> found;
    std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
        // Qt may add the program's name to the title.
        if (node.value("pid").toInt() == pid && node.value("visible").toBool() &&
            node.value("name").toString().startsWith(title)) {
            const QJsonObject rect = node.value("rect").toObject();
            found = QRect(rect.value("x").toInt(), rect.value("y").toInt(),
                          rect.value("width").toInt(), rect.value("height").toInt());
        }
        for (const char* children : {"nodes", "floating_nodes"}) {
            for (const QJsonValue& child : node.value(children).toArray()) {
                walk(child.toObject());
            }
        }
    };
    walk(QJsonDocument::fromJson(QByteArray::fromStdString(text)).object());
    return found;
}

// Why a test cannot run a compositor here; empty when it can.
inline std::string missingFor(bool sway) {
    const std::vector<std::string> programs =
        sway ? std::vector<std::string>{"sway", "swaymsg", "grim", "setpriv"}
             : std::vector<std::string>{"weston", "weston-screenshooter"};
    for (const std::string& program : programs) {
        if (!onPath(program)) {
            return program + " is not installed (scripts/bootstrap installs it)";
        }
    }
    return {};
}

// Points this process's Qt at `compositor` (before QApplication exists).
inline void useCompositor(const Compositor& compositor) {
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    setenv("WAYLAND_DISPLAY", compositor.display.c_str(), 1);
    unsetenv("DISPLAY");
    if (!compositor.ipc.empty()) {
        setenv("SWAYSOCK", compositor.ipc.c_str(), 1);
    }
}

// A test that cannot run skips, unless the Wayland stage asks for it
// (TAVRINEX_REQUIRE_WAYLAND=1): then it fails.
inline bool required() {
    const char* value = std::getenv("TAVRINEX_REQUIRE_WAYLAND");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace tavrinex::testing::wayland
