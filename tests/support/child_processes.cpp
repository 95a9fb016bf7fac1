/*
 * Forks the children and collects them with waitpid, so a body's result comes back only as an exit
 * status.
 */
#include "support/child_processes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tavrinex::testing {

bool runInChildProcesses(int count, const std::function<bool(int)>& body) {
    std::vector<pid_t> children;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::_exit(body(i) ? 0 : 1);
        }
        if (pid < 0) {
            ok = false;
            break;
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // waitpid stands left of `ok` so that each started child is reaped even after an earlier
        // failure; a child ended by a signal counts as failed.
        ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
             ok;
    }
    return ok;
}

pid_t endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace tavrinex::testing
