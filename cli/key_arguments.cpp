/*
 * Translates command-line words into key codes, slots, LED numbers, macros and key function
 * records. The parsers build on each other: parseKeySlot falls back on parseKeyCode,
 * parseProgrammableKey and parseLed narrow what parseKeySlot accepts, and parseFunction uses
 * parseKeyCode and findMacro for its arguments. Failure is an empty optional or a null pointer,
 * and the parsers with an error parameter also put a message there for the caller to print.
 */
#include "cli/key_arguments.h"

#include <array>
#include <cstdio>

#include "cli/cli_values.h"
#include "lighting/lighting_state.h"
#include "model/key_function_words.h"
#include "platform/ini_document.h"
#include "platform/utf.h"

namespace tavrinex::cli {
namespace {

using model::KeyCode;
using model::KeyFunctionRecord;
using model::KeyFunctionType;
using model::KeySlot;

bool hasPrefix(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           platform::equalsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Slots of the keys the keyboard's factory table places.
bool slotIsOnKeyboard(KeySlot slot) {
    const model::KeyTable defaults = model::defaultKeyTable();
    for (std::size_t i = 0; i < model::kKeyPositions; ++i) {
        const KeyCode code = model::keyCodeFromAction(model::actionAt(defaults, i));
        // Positions whose action gives key code 0 are skipped, so 0 is never turned into a slot.
        if (code != 0 && model::slotFromKeyCode(code) == slot) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<KeyCode> parseKeyCode(std::string_view text) {
    // Names come first, so a key named by a digit is found by that digit. A number counts as a
    // slot only with the 0x prefix.
    if (const auto slot = model::slotFromEnglishName(text)) {
        return model::keyCodeFromSlot(*slot);
    }
    if (const auto slot = parseNumber(text, 1, 0xFF, true); slot && hasPrefix(text, "0x")) {
        // The number is within the table's range by now, but an entry without an English name is
        // not a key and is refused.
        if (!model::keyInfoTable()[static_cast<std::size_t>(*slot)].englishName.empty()) {
            return model::keyCodeFromSlot(static_cast<KeySlot>(*slot));
        }
    }
    return std::nullopt;
}

std::optional<KeySlot> parseKeySlot(std::string_view text, std::string& error) {
    // "G5" gives kGKeySlotA + 4. A lone "G", or a G with no valid number after it, falls through
    // to the forms below, so the letter key can still be named.
    if (text.size() >= 2 && (text[0] == 'G' || text[0] == 'g')) {
        if (const auto n = parseNumber(text.substr(1), 1, model::kGKeySlots)) {
            return static_cast<KeySlot>(model::kGKeySlotA + *n - 1);
        }
    }
    if (hasPrefix(text, "0x")) {
        // Unlike parseKeyCode, this takes slot 0 and the G-key slots, and does not ask whether the
        // key table names the slot.
        if (const auto n = parseNumber(text, 0, model::kGKeySlotA + model::kGKeySlots - 1, true)) {
            return static_cast<KeySlot>(*n);
        }
    }
    if (const auto code = parseKeyCode(text)) {
        return model::slotFromKeyCode(*code);
    }
    error = "unknown key \"" + std::string(text) + "\"";
    return std::nullopt;
}

std::optional<KeySlot> parseProgrammableKey(std::string_view text, std::string& error) {
    const std::optional<KeySlot> slot = parseKeySlot(text, error);
    // When parseKeySlot failed, its own message is kept and the empty slot is passed on.
    if (slot && !slotIsOnKeyboard(*slot)) {
        error = "the keyboard has no key \"" + std::string(text) + "\" to change";
        return std::nullopt;
    }
    return slot;
}

std::optional<int> parseLed(std::string_view text, std::string& error) {
    // Numbers win over key names here: "5" is LED 5, not the light of the key named 5.
    if (const auto number = parseNumber(text, 0, lighting::kLedCount - 1)) {
        return static_cast<int>(*number);
    }
    // parseKeySlot's message is dropped, because the one below also mentions the number form.
    std::string unknown;
    const std::optional<KeySlot> slot = parseKeySlot(text, unknown);
    if (!slot) {
        error = "LED takes 0 to 125 or the name of a key with a light";
        return std::nullopt;
    }
    const std::optional<model::LedIndex> led = model::ledIndexForSlot(*slot);
    if (!led) {
        error = "the key \"" + std::string(text) + "\" has no light";
        return std::nullopt;
    }
    return *led;
}

// The result points into the caller's macros, so it is valid only until that container changes.
// Names must match exactly, case included.
const model::MacroRecord* findMacro(std::string_view nameOrId,
                                    std::span<const model::MacroRecord> macros) {
    const std::u16string name = platform::utf8ToUtf16(nameOrId);
    for (const model::MacroRecord& macro : macros) {
        if (macro.name == name) {
            return &macro;
        }
    }
    // The id is tried only after all names, so a macro named "2" is preferred to the macro with id
    // 2.
    if (const auto id = parseNumber(nameOrId, 1, static_cast<long long>(model::kMaxMacros))) {
        for (const model::MacroRecord& macro : macros) {
            if (macro.macroId == *id) {
                return &macro;
            }
        }
    }
    return nullptr;
}

std::optional<KeyFunctionRecord> parseFunction(std::string_view text, KeySlot slot,
                                               std::span<const model::MacroRecord> macros,
                                               std::string& error) {
    KeyFunctionRecord record;
    // Call this only after hasPrefix has accepted the same prefix: substr throws when the start
    // lies past the end of the text.
    const auto argument = [&](std::string_view prefix) { return text.substr(prefix.size()); };
    const auto setType = [&](KeyFunctionType type) {
        record.type = static_cast<std::uint16_t>(type);
    };
    if (platform::equalsIgnoreCase(text, "default")) {
        setType(KeyFunctionType::Default);
    } else if (platform::equalsIgnoreCase(text, "disable")) {
        setType(KeyFunctionType::Disabled);
    } else if (platform::equalsIgnoreCase(text, "stop-macro")) {
        setType(KeyFunctionType::StopMacro);
    } else if (hasPrefix(text, "key:")) {
        const auto code = parseKeyCode(argument("key:"));
        if (!code) {
            error = "unknown key \"" + std::string(argument("key:")) + "\"";
            return std::nullopt;
        }
        setType(KeyFunctionType::KeyRemap);
        record.value = *code;
    } else if (hasPrefix(text, "mouse:")) {
        const std::string_view name = argument("mouse:");
        for (const model::MouseFunction& mouse : model::mouseFunctions()) {
            if (platform::equalsIgnoreCase(mouse.toolName, name)) {
                // A mouse function is stored as a key remap with the mouse's code. The type set
                // here also serves as the sign, tested after the loop, that a name matched.
                setType(KeyFunctionType::KeyRemap);
                record.value = mouse.code;
            }
        }
        if (record.kind() != KeyFunctionType::KeyRemap) {
            error = "mouse: takes left, right, middle, roll-up or roll-down";
            return std::nullopt;
        }
    } else if (hasPrefix(text, "media:")) {
        // The bound comes from the table, so the stored index always has an entry.
        const auto index =
            parseNumber(argument("media:"), 0, model::mediaFunctionTable().size() - 1);
        if (!index) {
            error = "media: takes a number from 0 to 17";
            return std::nullopt;
        }
        setType(KeyFunctionType::Media);
        record.value = static_cast<std::uint32_t>(*index);
    } else if (hasPrefix(text, "function:")) {
        const auto index = parseNumber(argument("function:"), 0, model::kFunctionKeyCount - 1);
        if (!index) {
            error = "function: takes a number from 0 to 10";
            return std::nullopt;
        }
        setType(KeyFunctionType::FunctionKey);
        record.value = static_cast<std::uint32_t>(*index);
    } else if (hasPrefix(text, "macro:")) {
        const model::MacroRecord* macro = findMacro(argument("macro:"), macros);
        if (macro == nullptr) {
            error = "no macro \"" + std::string(argument("macro:")) + "\"";
            return std::nullopt;
        }
        setType(KeyFunctionType::PlayMacro);
        record.value = macro->macroId;
        record.extra = macro->repeatCount;
        // Returns early because extra holds the repeat count here, and the G-key step below would
        // overwrite it.
        return record;
    } else {
        error = "unknown function \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    // A G-key slot carries its G-key code with every function but a macro.
    if (slot >= model::kGKeySlotA && slot < model::kGKeySlotA + model::kGKeySlots) {
        // Applies to "default" and "disable" too; the second G key gets gKeyCode(1).
        record.extra = model::gKeyCode(slot - model::kGKeySlotA);
    }
    return record;
}

}  // namespace tavrinex::cli
