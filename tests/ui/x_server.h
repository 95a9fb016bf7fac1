#pragma once
// A private X server (Xvfb) and xdotool for window tests that need real X
// input: starting and stopping the server, running xdotool, and why the test
// cannot run when either is missing.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace tavrinex::testing::x11 {

inline pid_t spawn(std::vector<std::string> words, posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// Runs a program to its end; true when it succeeded.
inline bool run(std::vector<std::string> words) {
    const pid_t pid = spawn(std::move(words));
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Moves X's pointer to (x, y) and waits until it is there. xdotool's
// --sync waits for a motion, which never comes when the pointer is already
// at the place, so the pointer steps beside it first.
inline bool movePointer(int x, int y) {
    return run({"xdotool", "mousemove", std::to_string(x + 1), std::to_string(y), "mousemove",
                "--sync", std::to_string(x), std::to_string(y)});
}

// A real click of X's left button at (x, y).
inline bool clickAt(int x, int y) {
    return movePointer(x, y) && run({"xdotool", "click", "1"});
}

inline bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string file = dirs.substr(start, end - start) + "/" + program;
        if (end > start && access(file.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

struct XServer {
    pid_t pid = 0;
    std::string display;  // ":N"
};

// Xvfb on a display number it picks itself; it writes the number once it
// accepts connections. With -terminate it ends when its last client goes,
// so a crashed test does not leave it behind.
inline XServer startXvfb() {
    XServer server;
    int fds[2];
    if (pipe(fds) != 0) {
        return server;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    server.pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        "1280x1024x24", "-nolisten", "tcp", "-terminate"},
                       &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (server.pid > 0 && poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) {
        server.display = ":" + number;
    }
    return server;
}

inline void stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

// Starts Xvfb for the process and points Qt at it (DISPLAY, the xcb
// platform). Returns why real X input cannot be used, empty when it can; the
// process then runs offscreen so that the test can skip.
inline std::string useOwnXServer(XServer& server) {
    std::string reason;
    if (!onPath("xdotool")) {
        reason = "xdotool is not installed (scripts/bootstrap installs it)";
    } else {
        server = startXvfb();
        if (server.display.empty()) {
            reason = "Xvfb could not be started (scripts/bootstrap installs it)";
        }
    }
    if (reason.empty()) {
        setenv("DISPLAY", server.display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    return reason;
}

}  // namespace tavrinex::testing::x11
