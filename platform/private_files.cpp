#include "platform/private_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/diagnostics.h"
#include "platform/key_store.h"
#include "platform/paths.h"

namespace tavrinex::platform {
namespace {

// Gives `path` (a folder or a regular file, as `info` tells) `mode` when it
// is this user's and open to group or others.
void tighten(const std::filesystem::path& path, const struct stat& info, mode_t mode) {
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) == 0) {
        return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(info.st_mode & 07777));
    if (::chmod(path.c_str(), mode) == 0) {
        diagnose(path.string() + " was open to others (" + text + "); now " +
                 (mode == 0700 ? "0700" : "0600"));
    } else {
        diagnose("cannot take others' access from " + path.string() + " (" + text +
                 "): " + std::strerror(errno));
    }
}

void tightenTree(const std::filesystem::path& folder, int depth) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path entry = it->path();
        struct stat info {};
        if (::lstat(entry.c_str(), &info) != 0) {
            continue;
        }
        if (S_ISREG(info.st_mode)) {
            tighten(entry, info, 0600);
        } else if (S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && depth < 8) {
            tighten(entry, info, 0700);
            tightenTree(entry, depth + 1);
        }
    }
}

}  // namespace

int createPrivateFolders(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return 0;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    if (const int error = createPrivateFolders(folder.parent_path()); error != 0) {
        return error;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

void tightenPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return;
    }
    tighten(folder, info, 0700);
    tightenTree(folder, 0);
}

void tightenPrivateFolders() {
    tightenPrivateFolder(defaultKeyStoreFile().parent_path());
    tightenPrivateFolder(perUserDataFolder());
    tightenPrivateFolder(stateHome() / "tavrinex");
}

}  // namespace tavrinex::platform
