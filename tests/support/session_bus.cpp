/*
 * Spawns dbus-daemon with the write end of a pipe, reads the bus address from the other end, and
 * stops and reaps the daemon on destruction.
 */
#include "support/session_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace tavrinex::testing {

SessionBus::SessionBus() {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    // Only the read end closes on exec: the daemon must inherit the write end, whose number
    // --print-address names.
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing of the test's output stays open in the daemon.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                   "--print-address=" + std::to_string(fds[1])};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    if (posix_spawnp(&daemon_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        daemon_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    // While this copy stays open, a daemon that dies early would never give end of file below.
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    // Waits up to 10 seconds for each byte; the newline ends the address and is not kept.
    while (daemon_ > 0 && poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        address_ += c;
    }
    close(fds[0]);
}

SessionBus::~SessionBus() {
    if (daemon_ > 0) {
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
    }
}

}  // namespace tavrinex::testing
