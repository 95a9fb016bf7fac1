#pragma once
// INI reading and writing with the private-profile functions' rules.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinex::platform {

// INI access with the behaviour of the Windows private-profile functions:
// sections and keys without regard to case; a missing file, section or key
// reads as the default; a key that is present with an empty value reads as
// an empty text; a value enclosed in one pair of matching quotes (" or ')
// reads without them; a read is cut to what the caller's buffer holds.
// Writes create the file and the section as needed, keep every other line of
// the file, and replace the file atomically.

// The caller's buffer holds `bufferChars` wide characters including the
// terminator, so at most `bufferChars` − 1 UTF-16 code units come back.
// Trailing blanks of the default are removed, as the Windows function does.
std::string iniReadString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue,
                          std::size_t bufferChars);

// The value read as a whole number: optional blanks, an optional sign, then
// decimal digits up to the first other character ("12px" reads 12). A value
// with no digits reads 0; a missing key reads `defaultValue`.
int iniReadInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
               int defaultValue);

bool iniWriteString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value);
// Several keys of one section in one write of the file, in the order given.
bool iniWriteStrings(const std::filesystem::path& file, std::string_view section,
                     std::span<const std::pair<std::string, std::string>> values);
bool iniDeleteKey(const std::filesystem::path& file, std::string_view section,
                  std::string_view key);
bool iniDeleteSection(const std::filesystem::path& file, std::string_view section);

std::vector<std::string> iniSectionNames(const std::filesystem::path& file);

}  // namespace tavrinex::platform
