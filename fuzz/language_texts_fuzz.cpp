// Any bytes as a language file: every text the program looks up reads (cut
// to 259 characters), and every text used as a format takes its one argument
// without crashing, whatever % sequences it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/language_keys.h"
#include "app/language_texts.h"
#include "fuzz/fuzz_folder.h"
#include "platform/text_format.h"
#include "platform/utf.h"

namespace {

std::vector<std::uint16_t> english() {
    return {0x0409};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex;
    fuzzing::writeInput("Lang0409.ini", data, size);
    const LanguageContext context{nullptr, fuzzing::fuzzFolder(), &english};
    for (const LanguageKey& key : languageKeys()) {
        std::string text;
        switch (key.section) {
            case TextSection::Text:
                text = GetText(context, key.key, 0);
                break;
            case TextSection::Light:
                text = GetLightText(context, key.key, 0);
                break;
            case TextSection::Mode:
                text = GetModeText(context, key.key, 0);
                break;
        }
        if (platform::utf16Length(text) > 259) {
            std::abort();
        }
        switch (key.argument) {
            case TextArgument::None:
                break;
            case TextArgument::Integer:
                (void)platform::formatText(text, -2147483648LL);
                break;
            case TextArgument::String:
                (void)platform::formatText(text, "%s%d%n%%");
                break;
        }
    }
    return 0;
}
