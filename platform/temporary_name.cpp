/*
 * Builds and recognises the hidden names of temporary files and uses the process id in them to
 * decide which may be deleted. temporaryNameFor and parseTemporaryName must agree on the layout,
 * since removeDeadWritersTemporaries deletes only names that parse and whose writer processAlive
 * no longer finds.
 */
#include "platform/temporary_name.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace tavrinex::platform {
namespace {

constexpr std::string_view kMarker = ".tmp-";
constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

bool allOf(std::string_view text, bool (*accept)(char)) {
    // Rejecting empty text makes a name without its process id or random part fail to parse.
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!accept(c)) {
            return false;
        }
    }
    return true;
}

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}

bool isBase36(char c) {
    return isDecimal(c) || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string temporaryNameFor(const std::filesystem::path& file) {
    // Each thread seeds a generator of its own once, so concurrent calls share no state.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    std::string name = ".";
    name += file.filename().string();
    name += kMarker;
    name += std::to_string(::getpid());
    name += '-';
    for (int i = 0; i < 10; ++i) {
        name += kDigits[generator() % 36];
    }
    return name;
}

std::optional<TemporaryName> parseTemporaryName(std::string_view name) {
    if (name.size() < 2 || name.front() != '.') {
        return std::nullopt;
    }
    // The last marker counts, so a target that itself contains ".tmp-" stays whole. A position
    // below 2 would leave the target empty.
    const std::size_t marker = name.rfind(kMarker);
    if (marker == std::string_view::npos || marker < 2) {
        return std::nullopt;
    }
    TemporaryName parsed;
    parsed.target = std::string(name.substr(1, marker - 1));
    const std::string_view tail = name.substr(marker + kMarker.size());
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos) {
        // The older form: ten random characters and no writer.
        if (tail.size() != 10 || !allOf(tail, isBase36)) {
            return std::nullopt;
        }
        return parsed;
    }
    const std::string_view pid = tail.substr(0, dash);
    // Nine digits at most keep the number within a 32-bit pid_t and std::stol from throwing.
    if (pid.size() > 9 || !allOf(pid, isDecimal) || !allOf(tail.substr(dash + 1), isBase36)) {
        return std::nullopt;
    }
    parsed.writer = static_cast<pid_t>(std::stol(std::string(pid)));
    // Zero is kept for the older form, so a written "0" is refused.
    if (parsed.writer <= 0) {
        return std::nullopt;
    }
    return parsed;
}

bool processAlive(pid_t pid) {
    // Signal 0 only tests for existence, and EPERM means the process exists but belongs to someone
    // else. Zero and negative ids would address process groups.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

void removeDeadWritersTemporaries(const std::filesystem::path& folder,
                                  const std::filesystem::path& file) {
    const std::string prefix = "." + file.filename().string() + std::string(kMarker);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::optional<TemporaryName> parsed = parseTemporaryName(name);
        // The prefix alone is not enough: ".keys.tmp-1-a.tmp-5-b" begins like a temporary of
        // "keys", but its target is "keys.tmp-1-a".
        if (!parsed || parsed->target != file.filename().string() || parsed->writer == 0 ||
            processAlive(parsed->writer)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace tavrinex::platform
