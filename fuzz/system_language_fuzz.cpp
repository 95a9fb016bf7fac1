// The desktop's language variables (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) as
// any bytes a session may hold: the list is never empty, holds only
// identifiers a known language has, one for each known entry of LANGUAGE in
// its order and then the locale's; a codeset or modifier never changes what
// a locale name means.
//
// Input: the four values apart by NUL bytes, in that order; a value that is
// one byte 0x01, or past the input's end, is left unset.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/system_language.h"

namespace {

using tavrinex::platform::desktopLanguageIds;
using tavrinex::platform::languageIdFromLocale;

constexpr std::uint16_t kEnglish = 0x0409;
constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

std::vector<std::string_view> entries(std::string_view list) {
    std::vector<std::string_view> found;
    for (;;) {
        const std::size_t colon = list.find(':');
        found.push_back(list.substr(0, colon));
        if (colon == std::string_view::npos) {
            return found;
        }
        list.remove_prefix(colon + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The values apart by NUL bytes; those past the input's end are unset.
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string values[4];
    bool set[4] = {};
    for (int i = 0; i < 4 && (i == 0 || rest.data() != nullptr); ++i) {
        const std::size_t end = rest.find('\0');
        values[i] = std::string(rest.substr(0, end));
        set[i] = values[i] != "\x01";
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    for (int i = 0; i < 4; ++i) {
        if (set[i]) {
            ::setenv(kVariables[i], values[i].c_str(), 1);
        } else {
            ::unsetenv(kVariables[i]);
        }
    }

    for (const std::string& value : values) {
        const std::uint16_t id = languageIdFromLocale(value);
        FUZZ_CHECK(id != 0 && (id & 0x3FF) != 0);
        FUZZ_CHECK(languageIdFromLocale(value + ".UTF-8") == id);
        FUZZ_CHECK(languageIdFromLocale(value + "@euro") == id);
    }

    const std::vector<std::uint16_t> ids = desktopLanguageIds();
    FUZZ_CHECK(!ids.empty());
    // The last entry: the first locale variable that is set and not empty.
    std::uint16_t locale = kEnglish;
    for (int i = 1; i < 4; ++i) {
        if (set[i] && !values[i].empty()) {
            locale = languageIdFromLocale(values[i]);
            break;
        }
    }
    FUZZ_CHECK(ids.back() == locale);
    // The others: LANGUAGE's known entries, in order. An entry that gives
    // anything but English is known; English may be known ("en", "C") or
    // not, so it may be there or missing.
    std::size_t next = 0;
    if (set[0]) {
        for (const std::string_view entry : entries(values[0])) {
            if (entry.empty()) {
                continue;
            }
            const std::uint16_t id = languageIdFromLocale(entry);
            if (next + 1 < ids.size() && ids[next] == id) {
                ++next;
            } else {
                FUZZ_CHECK(id == kEnglish);
            }
        }
    }
    FUZZ_CHECK(next + 1 == ids.size());
    return 0;
}
