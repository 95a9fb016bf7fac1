/*
 * Starts other programs through posix_spawnp without waiting for them, and probes PATH for
 * installed ones. openWithDesktop goes through startProgram, while findProgram stands apart and
 * returns the bare candidate name, not the folder it was found in. A true result means only that
 * the child was started, as its exit status is dropped.
 */
#include "platform/launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace tavrinex::platform {

bool startProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingFolder) {
    if (program.empty()) {
        return false;
    }
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        // argv points into the strings of words, so words must be complete before this loop and
        // stay unchanged until the spawn call returns.
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    pid_t pid = 0;
    const int result =
        ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        return false;
    }
    // Reap it whenever it ends, so that it never lingers as a zombie.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool openWithDesktop(const std::string& target) {
    return !target.empty() && startProgram("xdg-open", {target});
}

std::string findProgram(const std::vector<std::string>& candidates) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return {};
    }
    const std::string folders = path;
    for (const std::string& candidate : candidates) {
        std::size_t start = 0;
        while (start <= folders.size()) {
            // A missing colon gives npos, clamped here to the size. "/bin::/usr/bin" yields 0–4,
            // an empty entry at 5, which is skipped, and 6–14; start then becomes 15, past the
            // size, and the loop ends.
            const std::size_t end = std::min(folders.find(':', start), folders.size());
            const std::filesystem::path full =
                std::filesystem::path(folders.substr(start, end - start)) / candidate;
            if (end > start && ::access(full.c_str(), X_OK) == 0) {
                return candidate;
            }
            start = end + 1;
        }
    }
    return {};
}

}  // namespace tavrinex::platform
