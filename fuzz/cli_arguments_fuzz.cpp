// Any bytes as the tool's arguments: key names and slots, LEDs, key functions,
// macro names and macro events parse or are refused with a reason, a parsed
// function reads back as the same record, and the escapes for the terminal
// and for JSON never let a control character through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json_writer.h"
#include "cli/key_arguments.h"
#include "cli/macro_arguments.h"
#include "cli/terminal_text.h"
#include "model/key_function_words.h"
#include "platform/utf.h"

namespace {

using namespace tavrinex;

void checkEscaped(std::string_view text) {
    const std::string safe = cli::terminalSafe(text);
    for (std::size_t pos = 0; pos < safe.size();) {
        std::size_t length = 0;
        const char32_t c = cli::decodeUtf8At(safe, pos, length);
        if (length == 0 || cli::isTerminalControl(c)) {
            std::abort();
        }
        pos += length;
    }
    const std::string quoted = cli::jsonQuote(text);
    for (const char c : quoted) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkEscaped(text);

    std::vector<model::MacroRecord> macros(2);
    macros[0].name = platform::utf8ToUtf16(text.substr(0, 40));
    macros[0].macroId = 1;
    macros[0].repeatCount = 2;
    macros[1].name = u"Second";
    macros[1].macroId = 7;

    std::string error;
    if (const auto code = cli::parseKeyCode(text)) {
        if (model::slotFromKeyCode(*code) >= 0x100) {
            std::abort();
        }
        (void)model::toolKeyName(*code);
    }
    const auto slot = cli::parseProgrammableKey(text, error);
    if (!slot && error.empty()) {
        std::abort();
    }
    error.clear();
    if (const auto led = cli::parseLed(text, error)) {
        if (*led < 0 || *led > model::kGKeyLed) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    error.clear();
    const model::KeySlot target = slot.value_or(0x1E);
    (void)model::toolSlotName(target);
    error.clear();
    if (const auto record = cli::parseFunction(text, target, macros, error)) {
        // What the tool prints for a function, parseFunction reads back.
        const std::string described = model::toolFunctionWords(*record, macros);
        std::string again;
        const auto reread = cli::parseFunction(described, target, macros, again);
        if (!reread || reread->type != record->type || reread->value != record->value) {
            std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    (void)cli::findMacro(text, macros);
    error.clear();
    if (const auto events = cli::parseMacroEvents(text, error)) {
        if (events->empty() || events->size() > model::kMaxMacroEvents) {
            std::abort();
        }
        for (const model::MacroEvent& event : *events) {
            if (event.pauseMs > cli::kMaxPauseMs || event.pauseMs % 10 != 0) {
                std::abort();
            }
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
