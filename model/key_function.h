#pragma once
// What a key does: the key function record kept per key and profile in the
// configuration image, and the keyboard's three-byte device action.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "device/command_set.h"
#include "model/key_tables.h"

namespace tavrinex::model {

enum class KeyFunctionType : std::uint16_t {
    Default = 0,
    Disabled = 1,
    KeyRemap = 2,
    LaunchProgram = 3,
    PlayMacro = 4,
    StopMacro = 5,
    TextBlock = 6,
    Media = 7,
    FunctionKey = 8,
};

// One key's function in one profile; 16 bytes in the image.
struct KeyFunctionRecord {
    std::uint16_t type = 0;   // KeyFunctionType
    std::uint16_t extra = 0;  // macro repeat count, or a G-key slot's G-key code
    std::uint32_t value = 0;  // type-dependent
    std::uint32_t colourSelect = 0;
    std::uint32_t reserved = 0;

    KeyFunctionType kind() const { return static_cast<KeyFunctionType>(type); }
    bool operator==(const KeyFunctionRecord&) const = default;
};
inline constexpr std::size_t kKeyFunctionRecordSize = 16;

// Records per profile block; the block of profile p holds record s for key
// slot s, G keys at 0x100–0x111.
inline constexpr std::size_t kRecordsPerProfile = 512;
inline constexpr std::size_t kRecordCount = 2048;

using ProfileBlock = std::span<KeyFunctionRecord, kRecordsPerProfile>;
using ConstProfileBlock = std::span<const KeyFunctionRecord, kRecordsPerProfile>;

// G-key code kept in `extra` of G-key slot n (0–17): 0x0301–0x0309 for bank
// A, 0x1301–0x1309 for bank B.
std::uint16_t gKeyCode(std::size_t n);

// What a key does on the keyboard: (kind, sub, code).
struct DeviceAction {
    std::uint8_t kind = 0;
    std::uint8_t sub = 0;
    std::uint8_t code = 0;
    bool operator==(const DeviceAction&) const = default;
};

inline constexpr std::size_t kKeyPositions = 126;
using KeyTable = device::KeyTable;  // 126 device actions, 378 bytes

DeviceAction actionAt(const KeyTable& table, std::size_t position);
void setActionAt(KeyTable& table, std::size_t position, DeviceAction action);

// The modifier keys in the order of their bit in the HID modifier byte:
// left Ctrl, Shift, Alt, Win, then the right ones.
inline constexpr std::array<KeyCode, 8> kModifierKeys{0x01D, 0x02A, 0x038, 0x15B,
                                                      0x11D, 0x036, 0x138, 0x15C};

// The key a device action names (0 = none).
KeyCode keyCodeFromAction(DeviceAction action);

// The action of a modifier key (sub 1 and its bit of the HID modifier byte)
// or of a mouse function, found by the key's row of the key table, so that a
// key code and its slot number give the same action; empty for any other
// key. Key remaps and macro events both send modifiers and mouse functions
// this way.
std::optional<DeviceAction> modifierOrMouseAction(KeyCode key);

// The keyboard's multimedia functions, by media index 0–17.
struct MediaFunction {
    KeyCode keyCode;
    std::string_view nameKey;
    std::uint16_t consumerUsage;
};
const std::array<MediaFunction, 18>& mediaFunctionTable();
// Media index of a key code, or −1.
int mediaIndexFromKeyCode(KeyCode code);
bool isMediaKeyCode(KeyCode code);

inline constexpr int kFunctionKeyCount = 11;

// The keyboard's factory key table: the one built in until the keyboard's
// own has been read, and the process-wide current one.
const KeyTable& builtInDefaultKeyTable();
KeyTable defaultKeyTable();
void setDefaultKeyTable(const KeyTable& table);

// The entry written for a record, given its position's factory entry.
// `macroPosition` turns a macro id into its position in the macro list.
using MacroPositionLookup = std::function<int(std::uint32_t macroId)>;
DeviceAction encodeKeyEntry(const KeyFunctionRecord& record, DeviceAction factory,
                            const MacroPositionLookup& macroPosition);

}  // namespace tavrinex::model
