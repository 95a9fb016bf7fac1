#pragma once
// Real keyboard and pointer input on sway through the test's virtual input client.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPoint>

#include <string>
#include <vector>

#include "wayland_server.h"

namespace tavrinex::testing::wayland {

// Linux input codes (linux/input-event-codes.h) of the keys the tests press.
namespace key {
inline constexpr int kA = 30;
inline constexpr int kB = 48;
inline constexpr int kLeftCtrl = 29;
inline constexpr int kRightCtrl = 97;
inline constexpr int kPrint = 99;
inline constexpr int kNumLock = 69;
inline constexpr int kPad1 = 79;
inline constexpr int kPad7 = 71;
inline constexpr int kPadEnter = 96;
inline constexpr int kHome = 102;
inline constexpr int kLeftMeta = 125;
inline constexpr int kRightMeta = 126;
inline constexpr int kMenu = 127;
}  // namespace key

// The virtual input client (tests/wayland/virtual_input.cpp) on a
// compositor: one virtual keyboard with the standard evdev keymap and one
// virtual pointer, for the life of the object. Each call returns once the
// compositor has handled the input.
class VirtualInput {
  public:
    VirtualInput() = default;
    VirtualInput(const VirtualInput&) = delete;
    VirtualInput& operator=(const VirtualInput&) = delete;
    ~VirtualInput() { stop(); }

    // Starts the client; false (with `problem`) when it cannot serve.
    bool start(const Compositor& compositor, std::string& problem) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            problem = "no pipe";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string program = TAVRINEX_WAYLAND_INPUT;
        std::string extent = std::to_string(compositor.output.width()) + "x" +
                             std::to_string(compositor.output.height());
        std::string flag = "--extent";
        char* argv[] = {program.data(), flag.data(), extent.data(), nullptr};
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "WAYLAND_DISPLAY=", 16) != 0) {
                environment.emplace_back(*entry);
            }
        }
        environment.push_back("WAYLAND_DISPLAY=" + compositor.display);
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        const int spawned =
            posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toClient_ = in[1];
        fromClient_ = out[0];
        if (spawned != 0) {
            pid_ = 0;
            problem = "cannot start " + program;
            return false;
        }
        const std::string first = readLine(10000);
        if (first != "ready") {
            problem = "the virtual input client did not start (" + first + ")";
            return false;
        }
        return true;
    }

    // One command of the client ("key 30", "move 10 20", "click", …).
    bool command(const std::string& line) {
        const std::string text = line + "\n";
        if (toClient_ < 0 ||
            write(toClient_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return false;
        }
        return readLine(10000) == "ok";
    }
    bool tap(int code) { return command("key " + std::to_string(code)); }
    bool press(int code) { return command("down " + std::to_string(code)); }
    bool release(int code) { return command("up " + std::to_string(code)); }
    // A left click at `at` of the output layout.
    bool clickAt(QPoint at) {
        return command("move " + std::to_string(at.x()) + " " + std::to_string(at.y())) &&
               command("click");
    }
    bool moveTo(QPoint at) {
        return command("move " + std::to_string(at.x()) + " " + std::to_string(at.y()));
    }

    void stop() {
        if (toClient_ >= 0) {
            close(toClient_);
            toClient_ = -1;
        }
        if (fromClient_ >= 0) {
            close(fromClient_);
            fromClient_ = -1;
        }
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

  private:
    // A line from the client, without its end; "" after `milliseconds`.
    std::string readLine(int milliseconds) {
        std::string line;
        pollfd ready{fromClient_, POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, milliseconds) > 0 && read(fromClient_, &c, 1) == 1) {
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return line.empty() ? "(no answer)" : line;
    }

    pid_t pid_ = 0;
    int toClient_ = -1;
    int fromClient_ = -1;
};

}  // namespace tavrinex::testing::wayland
