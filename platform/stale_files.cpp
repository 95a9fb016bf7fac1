/*
 * Walks a folder and unlinks entries whose name carries the id of a process that is gone. The name
 * is parsed first, then the process is checked, and last the kind of the entry itself, so a folder
 * or link with a matching name stays. Temporaries without an id are judged by age instead.
 * removeStaleLeftovers applies this to the per-user folders and, with narrower name rules, to the
 * runtime folder if there is one.
 */
#include "platform/stale_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/key_store.h"
#include "platform/paths.h"
#include "platform/temporary_name.h"

namespace tavrinex::platform {
namespace {

// A temporary without its writer's id is stale when nothing has written to it
// for this long; a write takes moments.
constexpr std::chrono::seconds kOldTemporaryAge{3600};

// The process id of a "<prefix><pid><suffix>" name; 0 for any other name.
pid_t processInName(std::string_view name, std::string_view prefix, std::string_view suffix) {
    // The size must exceed prefix and suffix together, so the two cannot overlap in the name and
    // at least one character is left for the id.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return 0;
    }
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits give at most 999999999, which fits a 32-bit pid_t, so the loop below cannot
    // overflow.
    if (digits.empty() || digits.size() > 9) {
        return 0;
    }
    pid_t pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// "tavrinexctl-<pid>.fwc": the command-line tool's copy of the configuration.
pid_t commandLineCopyWriter(std::string_view name) {
    return processInName(name, "tavrinexctl-", ".fwc");
}

// A regular file (not a link or folder) older than `age`.
bool regularFileOlderThan(const std::filesystem::path& file, std::chrono::seconds age) {
    // lstat looks at the entry itself, so a symbolic link is not judged by the file it points to.
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const auto modified = std::chrono::system_clock::from_time_t(info.st_mtime);
    // A modification time in the future gives a negative age, which counts as not old.
    return std::chrono::system_clock::now() - modified > age;
}

bool isRegularFile(const std::filesystem::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Calls visit for each entry directly in the folder. Errors go to error instead of being thrown: a
// folder that cannot be opened has no visits, and a failing step ends the walk quietly.
template <typename Visit>
void forEachName(const std::filesystem::path& folder, Visit visit) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        visit(it->path());
    }
}

}  // namespace

void removeStaleTemporaries(const std::filesystem::path& folder, bool onlyCommandLineCopies) {
    forEachName(folder, [&](const std::filesystem::path& file) {
        const std::optional<TemporaryName> name = parseTemporaryName(file.filename().string());
        // The target is the name inside the temporary's own: ".tavrinexctl-42.fwc.tmp-42-abc" has
        // the target "tavrinexctl-42.fwc", whose writer is 42, so it passes the narrow rule.
        if (!name || (onlyCommandLineCopies && commandLineCopyWriter(name->target) == 0)) {
            return;
        }
        // With a known writer only its existence counts, so a long write is never cut off by age.
        // Without one, age is the only sign left.
        const bool stale = name->writer != 0 ? !processAlive(name->writer) && isRegularFile(file)
                                             : regularFileOlderThan(file, kOldTemporaryAge);
        if (stale) {
            ::unlink(file.c_str());
        }
    });
}

void removeStaleCommandLineCopies(const std::filesystem::path& folder) {
    forEachName(folder, [](const std::filesystem::path& file) {
        const pid_t writer = commandLineCopyWriter(file.filename().string());
        if (writer > 0 && !processAlive(writer) && isRegularFile(file)) {
            ::unlink(file.c_str());
        }
    });
}

void removeStaleInstanceSockets(const std::filesystem::path& folder) {
    forEachName(folder, [](const std::filesystem::path& file) {
        const pid_t owner = processInName(file.filename().string(), "tavrinex-", ".socket");
        struct stat info {};
        if (owner > 0 && !processAlive(owner) && ::lstat(file.c_str(), &info) == 0 &&
            S_ISSOCK(info.st_mode)) {
            ::unlink(file.c_str());
        }
    });
}

void removeStaleLeftovers() {
    removeStaleTemporaries(perUserDataFolder());
    removeStaleTemporaries(defaultKeyStoreFile().parent_path());
    if (const std::optional<std::filesystem::path> runtime = runtimeFolder()) {
        removeStaleTemporaries(*runtime, true);
        removeStaleCommandLineCopies(*runtime);
        removeStaleInstanceSockets(*runtime);
    }
}

}  // namespace tavrinex::platform
