#pragma once
// A private folder for fuzz targets whose input is a file the program reads
// by name (settings, language and colour files): made once per process and
// removed at exit.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tavrinex::fuzzing {

inline const std::filesystem::path& fuzzFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavrinex-fuzz-XXXXXX").string();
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
