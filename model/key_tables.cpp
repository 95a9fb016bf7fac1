// Conversions between key codes, slots, list positions, device usages and
// Windows key events, and the keys' display names.
#include "model/key_tables.h"

#include "platform/ini_document.h"
#include "platform/text_format.h"
#include "platform/utf.h"

namespace tavrinex::model {

namespace {

constexpr KeyInfo kEmptyRow{};

// The left keys by the name of their side; the table names them plainly,
// their right ones with "Right".
struct SideName {
    std::string_view name;
    KeySlot slot;
};
constexpr SideName kLeftKeyNames[] = {
    {"Left Ctrl", 0x1D},
    {"Left Shift", 0x2A},
    {"Left Alt", 0x38},
    {"Left Win", 0xDB},
};

// The row of a code. Codes from 0x200 up give slots past the table (the
// G keys' record numbers among them); they read as an empty row.
const KeyInfo& rowOf(KeyCode code) {
    const KeySlot slot = slotFromKeyCode(code);
    return slot < keyInfoTable().size() ? keyInfoTable()[slot] : kEmptyRow;
}

// The key code of the first row, from slot 0 up, that `matches`; 0 when none.
template <typename Match>
KeyCode firstRowCode(Match matches) {
    const auto& rows = keyInfoTable();
    for (KeySlot slot = 0; slot < rows.size(); ++slot) {
        if (matches(rows[slot])) {
            return keyCodeFromSlot(slot);
        }
    }
    return 0;
}

}  // namespace

KeySlot slotFromKeyCode(KeyCode code) {
    if (code < 0x100) {
        return code;
    }
    if (code < 0x200) {
        return static_cast<KeySlot>((code - 0x80) & 0xFF);
    }
    return static_cast<KeySlot>(code - 0x100);
}

KeyCode keyCodeFromSlot(KeySlot slot) {
    return slot < 0x80 ? slot : static_cast<KeyCode>(slot + 0x80);
}

std::uint16_t listIndexFromKeyCode(KeyCode code) {
    return rowOf(code).listIndex;
}

KeyCode keyCodeFromListIndex(std::uint16_t listIndex) {
    return firstRowCode([listIndex](const KeyInfo& row) { return row.listIndex == listIndex; });
}

KeyUsage usageFromKeyCode(KeyCode code) {
    const std::uint16_t d = rowOf(code).deviceCode;
    if (d == 0x00 || d == 0xFF) {
        return {0, 0};
    }
    if (d >= 0x81 && d <= 0x83) {
        return {1, d};
    }
    if (d >= 0xF1 && d <= 0xF8) {
        return {2, d};
    }
    return {7, d};
}

KeyCode keyCodeFromUsage(KeyUsage usage) {
    std::uint16_t v = 0;
    switch (usage.page) {
        case 7:
            v = usage.usage;
            break;
        case 1:
            v = (usage.usage >= 0x81 && usage.usage <= 0x83) ? usage.usage : 0;
            break;
        case 12: {
            // Every entry counts, the unused zero ones too.
            const auto& usages = consumerUsageTable();
            for (std::size_t i = 0; i < usages.size(); ++i) {
                if (usages[i] == usage.usage) {
                    v = static_cast<std::uint16_t>(0xC0 + i);
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
    // v = 0 finds the empty slot 0, whose code is 0.
    return firstRowCode([v](const KeyInfo& row) { return row.deviceCode == v; });
}

KeyCode keyCodeFromVk(std::uint8_t vk) {
    return keyCodeFromSlot(vkSlotTable()[vk]);
}

KeyCode keyCodeFromKeyEvent(std::uint8_t vk, std::uint32_t lParam) {
    const KeyCode fromVk = keyCodeFromVk(vk);
    const KeyCode scan = static_cast<KeyCode>((lParam >> 16) & 0x1FF);
    if (scan == 0x036) {
        return scan;  // right Shift, whatever virtual key came with it
    }
    if (vk == 0xFF) {
        return scan;  // a key without a virtual key: only the scan code says which
    }
    if ((scan & 0xFF) == 0) {
        return fromVk;
    }
    // The scan code wins when it agrees with the virtual key, which keeps
    // left and right modifiers, the numeric pad and the grey keys apart.
    const KeyInfo& row = rowOf(scan);
    if (row.vk == vk || row.vkAlt == vk || vkSlotTable()[vk] == (scan & 0xFF)) {
        return scan;
    }
    return fromVk;
}

bool isSingleEventKey(KeyCode code) {
    return code == 0x054 || code == 0x071 || code == 0x072 || code == 0x137;
}

LedIndex ledIndexForButton(int controlId) {
    if (controlId == kFnButtonId) {
        return kFnLed;
    }
    for (int id : gKeyButtonTable()) {
        if (id == controlId) {
            return kGKeyLed;
        }
    }
    for (const KeyButton& button : keyButtonTable()) {
        if (button.controlId == controlId) {
            return button.led;
        }
    }
    return 0;
}

std::optional<LedIndex> ledIndexForSlot(KeySlot slot) {
    if (slot >= kGKeySlotA && slot < kGKeySlotA + kGKeySlots) {
        return kGKeyLed;
    }
    if (slot >= keyInfoTable().size()) {
        return std::nullopt;
    }
    for (const KeyButton& button : keyButtonTable()) {
        if (slotFromKeyCode(button.keyCode) == slot) {
            return button.led == kNoLed ? std::nullopt : std::optional<LedIndex>(button.led);
        }
    }
    return std::nullopt;
}

std::optional<KeySlot> slotFromEnglishName(std::string_view name) {
    if (name.empty()) {
        return std::nullopt;
    }
    const auto& rows = keyInfoTable();
    for (KeySlot slot = 0; slot < rows.size(); ++slot) {
        if (platform::equalsIgnoreCase(rows[slot].englishName, name)) {
            return slot;
        }
    }
    for (const SideName& side : kLeftKeyNames) {
        if (platform::equalsIgnoreCase(side.name, name)) {
            return side.slot;
        }
    }
    return std::nullopt;
}

std::string keyDisplayName(const LanguageContext& context, int languageIndex, KeyCode code,
                           std::size_t capacity) {
    const KeyInfo& row = rowOf(code);
    std::string name;
    if (!row.nameKey.empty()) {
        name = GetText(context, row.nameKey, languageIndex);
    }
    if (name.empty()) {
        // The language text is outside input: it is filled, never run as a
        // printf format.
        name = platform::formatText(GetText(context, "UNKNOWN_KEY", languageIndex),
                                    static_cast<long long>(code));
    }
    if (capacity == 0) {
        return {};
    }
    return std::string(platform::cutToUtf16Units(name, capacity - 1));
}

std::string keyDisplayName(KeyCode code, std::size_t capacity) {
    const LanguageContext context = processLanguageContext();
    return keyDisplayName(context, GetLanguageIndex(context), code, capacity);
}

std::string keyNameFromListIndex(const LanguageContext& context, int languageIndex,
                                 std::uint16_t listIndex) {
    const KeyCode code = keyCodeFromListIndex(listIndex);
    const KeyInfo& row = keyInfoTable()[slotFromKeyCode(code)];
    if (row.listIndex != listIndex || row.nameKey.empty()) {
        return {};
    }
    return GetText(context, row.nameKey, languageIndex);
}

std::string keyNameFromListIndex(std::uint16_t listIndex) {
    const LanguageContext context = processLanguageContext();
    return keyNameFromListIndex(context, GetLanguageIndex(context), listIndex);
}

}  // namespace tavrinex::model
