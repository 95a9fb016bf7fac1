/*
 * Works out where the virtual keyboard's files live, from environment variables. The state path
 * has an answer in every case, falling back step by step to a folder under the root, while the
 * socket path gives nothing rather than guess. Neither function creates the folders it names.
 */
#include "hidserv/virtual_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tavrinex::hidserv {
namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir) {
        return entry->pw_dir;
    }
    return "/";
}

}  // namespace

std::filesystem::path virtualStatePath() {
    if (const char* file = std::getenv("HIDSERV_VIRTUAL_STATE"); file != nullptr && file[0]) {
        return file;
    }
    std::filesystem::path state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        state = xdg;
    } else {
        state = homeFolder() / ".local" / "state";
    }
    return state / "tavrinex" / "virtual-keyboard.state";
}

std::optional<std::filesystem::path> controlSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') {
        return std::nullopt;
    }
    struct stat info {};
    // The 0777 mask leaves only the permission bits, so 0700 passes and 0750 fails, even for a
    // folder this user owns.
    if (::stat(runtime, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 0777) != 0700) {
        return std::nullopt;
    }
    return std::filesystem::path(runtime) / "tavrinex-vkbd.sock";
}

}  // namespace tavrinex::hidserv
