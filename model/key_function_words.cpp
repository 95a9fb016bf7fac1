/*
 * Puts key functions into words, in two vocabularies. The tool functions give fixed, untranslated
 * forms such as "key:", "macro:" or "media:3", while personFunctionWords fills sentences from the
 * language texts. Both switch on the record's type, share the mouse table and look macros up by id
 * in the list the caller passes. changedKeySlots picks out the slots of a profile block that have
 * something to describe.
 */
#include "model/key_function_words.h"

#include <cstdio>

#include "platform/text_format.h"
#include "platform/utf.h"

namespace tavrinex::model {
namespace {

constexpr std::size_t kGKeyCount = kGKeySlots;
// The last G-key slot of bank B, 0x111; records after it in the block belong to no key.
constexpr KeySlot kLastSlot = kGKeySlotA + kGKeySlots - 1;

// Pads to two digits: 5 gives "0x05" and 0x171 gives "0x171". The buffer holds five digits besides
// "0x" and the terminator; snprintf would cut a longer number.
std::string hexNumber(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

}  // namespace

const std::array<MouseFunction, 5>& mouseFunctions() {
    // Static storage matters here: mouseFunctionOf hands out pointers into this table, and they
    // stay valid for the whole run.
    static constexpr std::array<MouseFunction, 5> kMouse{{
        {"left", 0x171, "IDS_KEYBOARD_MOU_LEFT"},
        {"right", 0x172, "IDS_KEYBOARD_MOU_RIGHT"},
        {"middle", 0x173, "IDS_KEYBOARD_MOU_MIDDLE"},
        {"roll-up", 0x161, "IDS_KEYBOARD_ROLL_UP"},
        {"roll-down", 0x162, "IDS_KEYBOARD_ROLL_DOWN"},
    }};
    return kMouse;
}

// Null means that the code is no mouse function, which callers use to tell a mouse remap from a
// key remap.
const MouseFunction* mouseFunctionOf(KeyCode code) {
    for (const MouseFunction& mouse : mouseFunctions()) {
        if (mouse.code == code) {
            return &mouse;
        }
    }
    return nullptr;
}

std::string toolSlotName(KeySlot slot) {
    // G keys are numbered straight through both banks, unlike in keySlotName: slot 0x10B is "G12"
    // here and "B3" there.
    if (slot >= kGKeySlotA && slot < kGKeySlotA + kGKeyCount) {
        return "G" + std::to_string(slot - kGKeySlotA + 1);
    }
    // The bound is checked before the table is indexed. Slots past the G keys and slots without an
    // English name end up as their hex number.
    if (slot < 0x100) {
        const std::string_view name = keyInfoTable()[slot].englishName;
        if (!name.empty()) {
            return std::string(name);
        }
    }
    return hexNumber(slot);
}

std::string toolKeyName(KeyCode code) {
    const KeySlot slot = slotFromKeyCode(code);
    if (slot < 0x100 && !keyInfoTable()[slot].englishName.empty()) {
        return std::string(keyInfoTable()[slot].englishName);
    }
    // Falls back to the key code itself, not to the slot used for the lookup, so the number shown
    // is the one the record holds.
    return hexNumber(code);
}

// `text` is the string belonging to a program or text-block record and is read for those two types
// only. It may be null, which leaves nothing after the colon.
std::string toolFunctionWords(const KeyFunctionRecord& record, std::span<const MacroRecord> macros,
                              const std::u16string* text) {
    switch (record.kind()) {
        case KeyFunctionType::Default:
            return "default";
        case KeyFunctionType::Disabled:
            return "disable";
        case KeyFunctionType::StopMacro:
            return "stop-macro";
        case KeyFunctionType::KeyRemap:
            if (const MouseFunction* mouse = mouseFunctionOf(static_cast<KeyCode>(record.value))) {
                return "mouse:" + std::string(mouse->toolName);
            }
            return "key:" + toolKeyName(static_cast<KeyCode>(record.value));
        case KeyFunctionType::Media:
            // Media and function values are written as stored, counted from 0 and without a range
            // check, so a value past its table still shows up as its number.
            return "media:" + std::to_string(record.value);
        case KeyFunctionType::FunctionKey:
            return "function:" + std::to_string(record.value);
        case KeyFunctionType::PlayMacro:
            for (const MacroRecord& macro : macros) {
                if (macro.macroId == record.value) {
                    return "macro:" + platform::utf16ToUtf8(macro.name);
                }
            }
            // No macro has this id, so the id takes the name's place, as in "macro:7".
            return "macro:" + std::to_string(record.value);
        case KeyFunctionType::LaunchProgram:
            return "program:" + (text ? platform::utf16ToUtf8(*text) : std::string());
        case KeyFunctionType::TextBlock:
            return "text:" + (text ? platform::utf16ToUtf8(*text) : std::string());
    }
    // Keeps the raw number of a type that has no enumerator: 9 gives "type 9".
    return "type " + std::to_string(record.type);
}

std::string personFunctionWords(const LanguageContext& context, int languageIndex,
                                const KeyFunctionRecord& record,
                                std::span<const MacroRecord> macros, std::u16string_view text) {
    const auto filled = [&](std::string_view key, std::string_view value) {
        return platform::formatText(GetText(context, key, languageIndex), value);
    };
    // Names the record's type, not its value, even when it was an out-of-range media or function
    // value that led here.
    const auto unknown = [&] {
        return platform::formatText(GetText(context, "FUNCTION_WORDS_UNKNOWN", languageIndex),
                                    static_cast<long long>(record.type));
    };
    switch (record.kind()) {
        case KeyFunctionType::Default:
            // A default key gets no words at all, so the caller has to handle an empty result.
            return {};
        case KeyFunctionType::Disabled:
            return GetText(context, "FUNCTION_WORDS_DISABLED", languageIndex);
        case KeyFunctionType::StopMacro:
            return GetText(context, "FUNCTION_WORDS_STOP_MACRO", languageIndex);
        case KeyFunctionType::KeyRemap: {
            const auto code = static_cast<KeyCode>(record.value);
            if (const MouseFunction* mouse = mouseFunctionOf(code)) {
                return filled("FUNCTION_WORDS_MOUSE",
                              GetText(context, mouse->nameKey, languageIndex));
            }
            return filled("FUNCTION_WORDS_KEY", keyDisplayName(context, languageIndex, code));
        }
        case KeyFunctionType::Media:
            if (record.value >= mediaFunctionTable().size()) {
                return unknown();
            }
            return filled(
                "FUNCTION_WORDS_MEDIA",
                GetText(context, mediaFunctionTable()[record.value].nameKey, languageIndex));
        case KeyFunctionType::FunctionKey:
            if (record.value >= kFunctionKeyCount) {
                return unknown();
            }
            // The stored value counts from 0 and the language keys from 1: value 10, the highest
            // accepted, reads FUNC_KEY_DESC11.
            return filled("FUNCTION_WORDS_SPECIAL",
                          GetText(context, "FUNC_KEY_DESC" + std::to_string(record.value + 1),
                                  languageIndex));
        case KeyFunctionType::PlayMacro:
            for (const MacroRecord& macro : macros) {
                if (macro.macroId == record.value) {
                    return filled("FUNCTION_WORDS_MACRO", platform::utf16ToUtf8(macro.name));
                }
            }
            // Unlike the tool's words, a missing macro has a text of its own, filled with the id.
            return platform::formatText(
                GetText(context, "FUNCTION_WORDS_MACRO_MISSING", languageIndex),
                static_cast<long long>(record.value));
        case KeyFunctionType::LaunchProgram:
            return filled("FUNCTION_WORDS_PROGRAM", platform::utf16ToUtf8(text));
        case KeyFunctionType::TextBlock:
            return filled("FUNCTION_WORDS_TEXT", platform::utf16ToUtf8(text));
    }
    return unknown();
}

// Gives the slots in ascending order, the G keys of both banks last. Only the type decides: a
// G-key slot that holds nothing but its code in `extra` is not listed, while a record of unknown
// type is.
std::vector<KeySlot> changedKeySlots(ConstProfileBlock block) {
    std::vector<KeySlot> slots;
    for (KeySlot slot = 0; slot <= kLastSlot; ++slot) {
        if (block[slot].kind() != KeyFunctionType::Default) {
            slots.push_back(slot);
        }
    }
    return slots;
}

}  // namespace tavrinex::model
