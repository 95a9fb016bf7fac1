#include "platform/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace tavrinex::platform {

namespace {

std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty or relative value counts as unset, since its meaning would change with the current
    // folder.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

// A folder that exists, belongs to this user and that nobody else may enter.
bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link fails the folder test even if its target
    // would pass. Mode 0700 passes; 0750 leaves 050 under the mask and fails.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path executablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::filesystem::path homeFolder() {
    if (std::optional<std::filesystem::path> home = absoluteFromEnvironment("HOME")) {
        return *home;
    }
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

std::filesystem::path configHome() {
    return absoluteFromEnvironment("XDG_CONFIG_HOME").value_or(homeFolder() / ".config");
}

std::filesystem::path dataHome() {
    return absoluteFromEnvironment("XDG_DATA_HOME").value_or(homeFolder() / ".local" / "share");
}

std::filesystem::path stateHome() {
    return absoluteFromEnvironment("XDG_STATE_HOME").value_or(homeFolder() / ".local" / "state");
}

std::filesystem::path perUserDataFolder() {
    return dataHome() / "Vornex_MC7310";
}

std::optional<std::filesystem::path> runtimeFolder() {
    if (std::optional<std::filesystem::path> runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR")) {
        if (isPrivateFolder(*runtime)) {
            return runtime;
        }
    }
    // The result of mkdir is ignored because the folder often exists already; the check after it
    // decides in either case.
    std::filesystem::path fallback =
        std::filesystem::path("/tmp") / ("tavrinex-" + std::to_string(::geteuid()));
    ::mkdir(fallback.c_str(), 0700);
    if (isPrivateFolder(fallback)) {
        return fallback;
    }
    return std::nullopt;
}

}  // namespace tavrinex::platform
