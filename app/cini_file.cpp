#include "app/cini_file.h"

#include "platform/private_profile.h"

namespace tavrinex {

std::optional<std::string> CIniFile::GetString(std::string_view section, std::string_view key,
                                               std::string_view defaultValue) const {
    // The result buffer holds 2048 wide characters; the read is given 2047
    // of them, which leaves room for 2046 characters and the terminator.
    std::string text = platform::iniReadString(path_, section, key, defaultValue, 2047);
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

bool CIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    return platform::iniWriteString(path_, section, key, value);
}

}  // namespace tavrinex
