#pragma once
// Key identity: the 16-bit key code, the key slot that indexes the key
// information table, the code the keyboard knows a key by, display names,
// Windows-style key events, and the main window's key buttons. All tables
// are constant data; every function is pure and callable from any thread
// (display names read the language file).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/language_texts.h"

namespace tavrinex::model {

// Bits 0–7: the set-1 make code; bit 8: sent with the E0 prefix. Keys
// without a scan code sit on fixed codes of the extended range.
using KeyCode = std::uint16_t;
// Row 0–255 of the key information table; G keys use 0x100 + n.
using KeySlot = std::uint16_t;
using LedIndex = std::uint8_t;

inline constexpr LedIndex kNoLed = 255;    // the right Win key
inline constexpr LedIndex kGKeyLed = 125;  // every G key
inline constexpr LedIndex kFnLed = 116;    // the Fn button
inline constexpr int kFnButtonId = 1174;
inline constexpr std::uint16_t kNoListIndex = 0xFFFF;

// The G keys' slots: G1–G9 of bank A at 0x100–0x108, of bank B at
// 0x109–0x111. They have no row in the key information table.
inline constexpr KeySlot kGKeySlotA = 0x100;
inline constexpr KeySlot kGKeySlotB = 0x109;
inline constexpr std::size_t kGKeySlots = 18;

struct KeyInfo {
    std::uint8_t vk = 0;                     // Windows virtual key (Num Lock on); 0xFF none
    std::uint16_t listIndex = kNoListIndex;  // position in the key-selection list
    std::string_view englishName;            // UTF-8
    std::uint8_t vkAlt = 0;                  // Num Lock off code on the numeric pad, else = vk
    std::uint8_t deviceCode = 0;             // the keyboard's code for the key
    std::string_view nameKey;                // language key of the display name; empty: none
};

// The pair under which a key is exchanged with the keyboard.
struct KeyUsage {
    std::uint16_t page = 0;  // 0 none, 1 system control, 2 mouse, 7 keyboard, 12 consumer
    std::uint16_t usage = 0;
    bool operator==(const KeyUsage&) const = default;
};

struct KeyButton {
    int controlId;
    KeyCode keyCode;
    LedIndex led;
};

const std::array<KeyInfo, 256>& keyInfoTable();
// Slot of each Windows virtual-key code (0 = none).
const std::array<std::uint8_t, 256>& vkSlotTable();
// Consumer usage of device code 0xC0 + i (18 used, the rest 0).
const std::array<std::uint16_t, 32>& consumerUsageTable();
// The 106 key buttons of the main window, in the order of every loop over them.
const std::array<KeyButton, 106>& keyButtonTable();
// Control ids of the G-key buttons G1–G9.
const std::array<int, 9>& gKeyButtonTable();

KeySlot slotFromKeyCode(KeyCode code);
KeyCode keyCodeFromSlot(KeySlot slot);
std::uint16_t listIndexFromKeyCode(KeyCode code);
KeyCode keyCodeFromListIndex(std::uint16_t listIndex);
KeyUsage usageFromKeyCode(KeyCode code);
KeyCode keyCodeFromUsage(KeyUsage usage);
KeyCode keyCodeFromVk(std::uint8_t vk);
// `lParam` as a Windows key message carries it: bits 16–23 scan code,
// bit 24 extended.
KeyCode keyCodeFromKeyEvent(std::uint8_t vk, std::uint32_t lParam);
bool isSingleEventKey(KeyCode code);
LedIndex ledIndexForButton(int controlId);
// The LED of the key in `slot`, a key slot or a G-key slot (every G key
// lights LED 125); empty when the key has no light: the right Win key, the
// rows without a key button, slots past the G keys.
[[nodiscard]] std::optional<LedIndex> ledIndexForSlot(KeySlot slot);

// The slot of the key with this English name (case-insensitive; the first
// row that has it), or with the name of its side: "Left Ctrl", "Left Shift",
// "Left Alt" and "Left Win" are the keys the table calls plainly "Ctrl",
// "Shift", "Alt" and "Win" (and their right ones "Right Ctrl" …).
[[nodiscard]] std::optional<KeySlot> slotFromEnglishName(std::string_view name);

// The key's display name in the language of `languageIndex`, cut so that
// it fits `capacity` wide characters with the terminator.
std::string keyDisplayName(const LanguageContext& context, int languageIndex, KeyCode code,
                           std::size_t capacity = 260);
// The same in the current language of the process.
std::string keyDisplayName(KeyCode code, std::size_t capacity = 260);
std::string keyNameFromListIndex(const LanguageContext& context, int languageIndex,
                                 std::uint16_t listIndex);
std::string keyNameFromListIndex(std::uint16_t listIndex);

}  // namespace tavrinex::model
