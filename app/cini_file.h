#pragma once
// A small reader of one INI file, used for the skins' layout files.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinex {

// A small wrapper around one INI file, used by the skinned dialogs to read
// their layout files.
class CIniFile {
  public:
    CIniFile() = default;
    virtual ~CIniFile() = default;

    // Replaces the file path. Paths are kept whole: a path cut short would
    // name another file.
    void SetPath(const std::filesystem::path& path) { path_ = path; }
    const std::filesystem::path& GetPath() const { return path_; }

    // The value of `key` (at most 2046 characters), the default when the
    // file, section or key is missing, and nothing when that result is empty.
    std::optional<std::string> GetString(std::string_view section, std::string_view key,
                                         std::string_view defaultValue) const;
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

  private:
    std::filesystem::path path_;
};

}  // namespace tavrinex
