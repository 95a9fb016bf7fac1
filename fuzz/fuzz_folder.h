#pragma once
// A private folder for fuzz targets whose input is a file the program reads
// by name (settings, language and colour files, a session's per-user
// folder): made once per process under the temporary folder ($TMPDIR) and
// removed at exit. A run that ends without exit (a crash found, a time-out,
// a kill) cannot remove its own; its folder carries its process id, so the
// next fuzz run removes the folders of processes that are gone.

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tavrinex::fuzzing {

inline constexpr std::string_view kFuzzFolderPrefix = "tavrinex-fuzz-";

// The process id in a folder name "tavrinex-fuzz-<pid>-XXXXXX"; 0 for a
// name of any other form.
inline pid_t fuzzFolderOwner(std::string_view name) {
    if (!name.starts_with(kFuzzFolderPrefix)) {
        return 0;
    }
    name.remove_prefix(kFuzzFolderPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos) {
        return 0;
    }
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    return error == std::errc() && end == name.data() + dash && pid > 0 ? pid : 0;
}

// Removes the folders that fuzz runs of this user left in `temp` when they
// ended without exit. Another user's folders, links and folders of running
// processes stay.
inline void removeLeftFuzzFolders(const std::filesystem::path& temp) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
        const pid_t owner = fuzzFolderOwner(entry.path().filename().string());
        struct stat status {};
        if (owner == 0 || owner == ::getpid() || ::lstat(entry.path().c_str(), &status) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
            continue;
        }
        if (::kill(owner, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

inline const std::filesystem::path& fuzzFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        removeLeftFuzzFolders(temp);
        std::string pattern =
            (temp / (std::string(kFuzzFolderPrefix) + std::to_string(::getpid()) + "-XXXXXX"))
                .string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        static const std::string removed = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removed, ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Replaces `name` in the folder with the input: written beside it and
// renamed over it, so that the file is new each time and the parsed-file
// cache never hands out the previous input. Not flushed to disk: nothing
// here needs to outlive the process.
inline std::filesystem::path writeInput(const std::string& name, const std::uint8_t* data,
                                        std::size_t size) {
    const std::filesystem::path file = fuzzFolder() / name;
    const std::filesystem::path next = fuzzFolder() / (name + ".next");
    {
        std::ofstream out(next, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            std::abort();
        }
    }
    std::filesystem::rename(next, file);
    return file;
}

}  // namespace tavrinex::fuzzing
