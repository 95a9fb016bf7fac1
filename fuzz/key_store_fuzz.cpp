// Any bytes as registry.ini: every value reads as Ok, Missing or WrongType
// without reading out of bounds, and a value that reads Ok and is written
// back (the writer refuses names it cannot represent) reads the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_folder.h"
#include "platform/ini_document.h"
#include "platform/key_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex::platform;
    const std::filesystem::path file = tavrinex::fuzzing::writeInput("registry.ini", data, size);
    const IniDocument doc =
        IniDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    KeyStore store(file);
    KeyStore copy(tavrinex::fuzzing::fuzzFolder() / "copy.ini");
    std::filesystem::remove(copy.file());
    int checked = 0;
    for (const std::string& section : doc.sectionNames()) {
        for (const auto& [name, raw] : doc.entries(section)) {
            if (++checked > 16) {
                return 0;  // enough for one input; the rest is the INI reader's
            }
            std::uint32_t number = 0;
            if (store.readDword(section, name, number) == ValueStatus::Ok) {
                // A name the file holds but the writer cannot represent (a
                // line break inside) is refused, and then not read back.
                std::uint32_t back = 0;
                if (copy.writeDword(section, name, number) &&
                    (copy.readDword(section, name, back) != ValueStatus::Ok || back != number)) {
                    std::abort();
                }
            }
            std::string text;
            if (store.readString(section, name, text) == ValueStatus::Ok) {
                std::string back;
                if (copy.writeString(section, name, text) &&
                    (copy.readString(section, name, back) != ValueStatus::Ok || back != text)) {
                    std::abort();
                }
            }
        }
    }
    return 0;
}
