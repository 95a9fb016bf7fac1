/*
 * Turns a key function record into the few characters or the picture that fit on a key's face.
 * keyFunctionLabel chooses by the record's type: pictures for disabled, mouse and multimedia
 * functions, language texts for most others. Remapped keys go through shortKeyName, which prefers
 * a short language text and falls back to the full display name. The code keeps no state; language
 * context and macro list come from the caller, who must keep the macros alive during the call.
 */
#include "model/key_function_label.h"

#include <algorithm>

#include "app/language_keys.h"
#include "platform/utf.h"

namespace tavrinex::model {
namespace {

constexpr std::string_view kNamePrefix = "IDS_KEYBOARD_";
constexpr std::string_view kShortPrefix = "KEY_LABEL_";
constexpr const char* kUnknown = "?";

// keyFunctionLabel adds the media index to MediaPlayer, so the 18 media pictures must stay
// together and in the media table's order. This catches an added or removed picture, but not two
// that swapped places.
static_assert(static_cast<int>(KeySymbol::Mail) - static_cast<int>(KeySymbol::MediaPlayer) == 17,
              "one picture per media index");

// The language key of a key's short name: KEY_LABEL_ and the name key
// without its IDS_KEYBOARD_, when the program's language keys list one.
std::string shortNameKey(std::string_view nameKey) {
    // Names without the prefix, empty ones included, have no short form; the caller takes the
    // empty result as "use the full name". For example, IDS_KEYBOARD_X would become KEY_LABEL_X.
    if (nameKey.substr(0, kNamePrefix.size()) != kNamePrefix) {
        return {};
    }
    std::string key(kShortPrefix);
    key += nameKey.substr(kNamePrefix.size());
    const auto keys = languageKeys();
    const bool listed = std::any_of(keys.begin(), keys.end(), [&](const LanguageKey& listedKey) {
        // The section is compared too, so a key of the same name in another section does not count
        // as a short name.
        return listedKey.section == TextSection::Text && listedKey.key == key;
    });
    return listed ? key : std::string();
}

KeySymbol mouseSymbol(KeyCode code) {
    switch (code) {
        case 0x171:
            return KeySymbol::MouseLeft;
        case 0x172:
            return KeySymbol::MouseRight;
        case 0x173:
            return KeySymbol::MouseMiddle;
        case 0x161:
            return KeySymbol::WheelUp;
        case 0x162:
            return KeySymbol::WheelDown;
        default:
            return KeySymbol::None;
    }
}

KeyFunctionLabel textLabel(std::string text) {
    KeyFunctionLabel label;
    label.text = std::move(text);
    return label;
}

}  // namespace

std::string shortKeyName(const LanguageContext& context, int languageIndex, KeyCode code) {
    const KeySlot slot = slotFromKeyCode(code);
    if (slot < keyInfoTable().size()) {
        if (const std::string key = shortNameKey(keyInfoTable()[slot].nameKey); !key.empty()) {
            std::string name = GetText(context, key, languageIndex);
            // A listed key can still lack a usable text in this language; an empty text or
            // "#Error" leads to the full name rather than onto the keycap.
            if (!name.empty() && name != "#Error") {
                return name;
            }
        }
    }
    return keyDisplayName(context, languageIndex, code);
}

KeyFunctionLabel keyFunctionLabel(const LanguageContext& context, int languageIndex,
                                  const KeyFunctionRecord& record,
                                  std::span<const MacroRecord> macros) {
    const auto text = [&](std::string_view key) {
        return textLabel(GetText(context, key, languageIndex));
    };
    switch (record.kind()) {
        case KeyFunctionType::Default:
            return {};
        case KeyFunctionType::Disabled:
            return {KeySymbol::Disabled, {}, {}};
        case KeyFunctionType::KeyRemap: {
            const auto code = static_cast<KeyCode>(record.value);
            // Mouse functions are stored as ordinary remaps, so their codes have to be caught
            // before the key's name is looked up.
            if (const KeySymbol mouse = mouseSymbol(code); mouse != KeySymbol::None) {
                return {mouse, {}, {}};
            }
            return textLabel(shortKeyName(context, languageIndex, code));
        }
        case KeyFunctionType::Media:
            if (record.value >= mediaFunctionTable().size()) {
                return textLabel(kUnknown);
            }
            // The range check above keeps this cast inside the enum: value 3 gives PreviousTrack,
            // the third picture after MediaPlayer.
            return {static_cast<KeySymbol>(static_cast<int>(KeySymbol::MediaPlayer) + record.value),
                    {},
                    {}};
        case KeyFunctionType::FunctionKey:
            if (record.value >= kFunctionKeyCount) {
                return textLabel(kUnknown);
            }
            return text("KEY_LABEL_FUNCTION" + std::to_string(record.value + 1));
        case KeyFunctionType::PlayMacro: {
            KeyFunctionLabel label;
            label.prefix = GetText(context, "KEY_LABEL_MACRO", languageIndex);
            // The id stands as the text until a macro with that id is found; the first match
            // replaces it with its name.
            label.text = std::to_string(record.value);
            for (const MacroRecord& macro : macros) {
                if (macro.macroId == record.value) {
                    label.text = platform::utf16ToUtf8(macro.name);
                    break;
                }
            }
            return label;
        }
        case KeyFunctionType::StopMacro:
            return text("KEY_LABEL_STOP_MACRO");
        case KeyFunctionType::LaunchProgram:
            return text("KEY_LABEL_PROGRAM");
        case KeyFunctionType::TextBlock:
            return text("KEY_LABEL_TEXT");
    }
    // Reached when the stored type number matches no enumerator, since kind() casts the raw number
    // unchecked.
    return textLabel(kUnknown);
}

}  // namespace tavrinex::model
