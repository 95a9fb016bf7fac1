/*
 * Builds one temporary home per process and redirects the environment to it; the path held by
 * homeFolder() marks the work as done and tells the exit handler what to delete.
 */
#include "support/private_home.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavrinex::testing {
namespace {

std::filesystem::path& homeFolder() {
    static std::filesystem::path home;
    return home;
}

void removeHome() {
    std::error_code error;
    std::filesystem::remove_all(homeFolder(), error);
}

}  // namespace

void usePrivateHome() {
    if (!homeFolder().empty()) {
        return;
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tavrinex-home-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern`, which then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    const std::filesystem::path home = pattern;
    homeFolder() = home;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "0", 1);
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    // Registered after homeFolder() has built its static path, so removeHome runs before that path
    // is destroyed.
    std::atexit(removeHome);
}

}  // namespace tavrinex::testing
