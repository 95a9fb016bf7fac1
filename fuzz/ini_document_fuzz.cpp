// Any bytes as an INI file: parsing, lookups, edits and writing back must
// never read or write out of bounds, and a parsed-then-written file must
// read the same values again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ini_document.h"
#include "platform/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tavrinex::platform::IniDocument;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniDocument doc = IniDocument::parse(bytes);
    for (const std::string& section : doc.sectionNames()) {
        for (const auto& [key, value] : doc.entries(section)) {
            if (doc.value(section, key).has_value() == false) {
                std::abort();
            }
        }
    }
    // The program only writes valid UTF-8 texts (a UTF-16 file could not hold
    // anything else), so the value is made valid first.
    const std::string value =
        tavrinex::platform::utf16ToUtf8(tavrinex::platform::utf8ToUtf16(bytes.substr(0, 64)));
    doc.set("Fuzz", "key", value);
    const IniDocument again = IniDocument::parse(doc.serialize());
    if (again.value("Fuzz", "key") != doc.value("Fuzz", "key")) {
        std::abort();
    }
    doc.removeSection("Fuzz");
    return 0;
}
