/*
 * Translates between key function records, key codes and the keyboard's three-byte actions.
 * encodeKeyEntry turns a record into an action, falling back on the factory entry its caller
 * supplies; keyCodeFromAction goes the other way, from an action to the key it names. Both remaps
 * and media functions rest on the tables here and in the key tables. The current factory table is
 * shared state behind g_defaultsMutex and is handed out as a copy.
 */
#include "model/key_function.h"

#include <mutex>

namespace tavrinex::model {

namespace {

// A record's value for a media key is an index into this table, so reordering the rows would
// change the meaning of stored records. Key codes and name keys agree with the rows of the key
// table.
constexpr std::array<MediaFunction, 18> kMediaFunctions{{
    {0x16D, "MEDIA_PALYER_1", 0x183},
    {0x122, "MEDIA_PALY_PAUSE_2", 0x0CD},
    {0x124, "MEDIA_STOP_PALY_3", 0x0B7},
    {0x110, "MEDIA_PREV_TRACK_4", 0x0B6},
    {0x119, "MEDIA_Next_TRACK_5", 0x0B5},
    {0x12E, "MEDIA_V_LOW_6", 0x0EA},
    {0x130, "MEDIA_V_ADD_7", 0x0E9},
    {0x120, "MEDIA_MUTE_8", 0x0E2},
    {0x132, "MEDIA_WWW_HOME_9", 0x223},
    {0x167, "MEDIA_WWW_REFRESH_10", 0x227},
    {0x168, "MEDIA_WWW_STOP_11", 0x226},
    {0x16A, "MEDIA_WWW_BACK_12", 0x224},
    {0x169, "MEDIA_WWW_FORWARD_13", 0x225},
    {0x166, "MEDIA_WWW_FAVORITE_14", 0x22A},
    {0x165, "MEDIA_WWW_SEARCH_15", 0x221},
    {0x16B, "MEDIA_MY_PC_16", 0x194},
    {0x121, "MEDIA_CALC_17", 0x192},
    {0x16C, "MEDIA_MAIL_18", 0x18A},
}};

// Builds the table from a sparse list. Entry {12, {2, 1, 0x02}} puts modifier bit 1 at position
// 12, which keyCodeFromAction reads back as 0x02A, left Shift.
KeyTable makeBuiltInDefaults() {
    struct Entry {
        std::size_t position;
        DeviceAction action;
    };
    static constexpr Entry kEntries[] = {
        {0, {5, 0, 0}},     {1, {5, 0, 0}},     {2, {5, 0, 0}},     {3, {5, 0, 0}},
        {4, {5, 0, 0}},     {5, {5, 0, 0}},     {8, {2, 2, 0x29}},  {9, {2, 2, 0x35}},
        {10, {2, 2, 0x2B}}, {11, {2, 2, 0x39}}, {12, {2, 1, 0x02}}, {13, {2, 1, 0x01}},
        {16, {2, 2, 0x3A}}, {17, {2, 2, 0x1E}}, {18, {2, 2, 0x14}}, {19, {2, 2, 0x04}},
        {20, {2, 2, 0x1D}}, {21, {2, 1, 0x08}}, {24, {2, 2, 0x3B}}, {25, {2, 2, 0x1F}},
        {26, {2, 2, 0x1A}}, {27, {2, 2, 0x16}}, {28, {2, 2, 0x1B}}, {29, {2, 1, 0x04}},
        {32, {2, 2, 0x3C}}, {33, {2, 2, 0x20}}, {34, {2, 2, 0x08}}, {35, {2, 2, 0x07}},
        {36, {2, 2, 0x06}}, {37, {2, 2, 0x2C}}, {38, {2, 2, 0x46}}, {40, {2, 2, 0x3D}},
        {41, {2, 2, 0x21}}, {42, {2, 2, 0x15}}, {43, {2, 2, 0x09}}, {44, {2, 2, 0x19}},
        {45, {2, 1, 0x40}}, {46, {2, 2, 0x47}}, {48, {2, 2, 0x3E}}, {49, {2, 2, 0x22}},
        {50, {2, 2, 0x17}}, {51, {2, 2, 0x0A}}, {52, {2, 2, 0x05}}, {53, {5, 2, 0x02}},
        {54, {2, 2, 0x2E}}, {56, {2, 2, 0x3F}}, {57, {2, 2, 0x23}}, {58, {2, 2, 0x1C}},
        {59, {2, 2, 0x0B}}, {60, {2, 2, 0x11}}, {61, {2, 2, 0x65}}, {62, {2, 2, 0x48}},
    };
    // Zeroed first: positions that kEntries does not name stay {0, 0, 0}.
    KeyTable table{};
    for (const Entry& entry : kEntries) {
        setActionAt(table, entry.position, entry.action);
    }
    return table;
}

std::mutex g_defaultsMutex;
// Guarded by g_defaultsMutex; holds the built-in table until setDefaultKeyTable replaces it.
KeyTable g_defaults = makeBuiltInDefaults();

}  // namespace

std::uint16_t gKeyCode(std::size_t n) {
    // n = 8 gives 0x0309, the last of bank A; n = 10 gives 0x1301 + 1 = 0x1302.
    return static_cast<std::uint16_t>(n < 9 ? 0x0301 + n : 0x1301 + (n - 9));
}

// Position 12 occupies bytes 36 to 38. The position is not checked here and must be below
// kKeyPositions (126), whose last entry ends at byte 377.
DeviceAction actionAt(const KeyTable& table, std::size_t position) {
    return {table[position * 3], table[position * 3 + 1], table[position * 3 + 2]};
}

void setActionAt(KeyTable& table, std::size_t position, DeviceAction action) {
    table[position * 3] = action.kind;
    table[position * 3 + 1] = action.sub;
    table[position * 3 + 2] = action.code;
}

KeyCode keyCodeFromAction(DeviceAction action) {
    switch (action.kind) {
        case 1:
            if (action.sub == 1) {
                // The code is a button bit, so the middle button is 4, not 3.
                switch (action.code) {
                    case 1:
                        return 0x171;
                    case 2:
                        return 0x172;
                    case 4:
                        return 0x173;
                }
            } else if (action.sub == 5) {
                if (action.code == 0x01) {
                    return 0x161;
                }
                // 0xFF is −1 as a signed byte: one wheel step down, against 0x01 for one step up.
                if (action.code == 0xFF) {
                    return 0x162;
                }
            }
            return 0;
        case 2:
            if (action.sub == 2) {
                return keyCodeFromUsage({7, action.code});
            }
            // Any other sub is read as modifier bits, and the lowest set bit wins: code 0x06 has
            // bits 1 and 2 and gives left Shift.
            for (std::size_t bit = 0; bit < kModifierKeys.size(); ++bit) {
                if (action.code & (1u << bit)) {
                    return kModifierKeys[bit];
                }
            }
            return 0;
        case 3:
            // The usage is split with its low byte in sub: {3, 0x23, 0x02} is consumer usage
            // 0x0223. encodeKeyEntry splits media usages the same way.
            return keyCodeFromUsage(
                {12, static_cast<std::uint16_t>(action.sub | action.code << 8)});
        case 4:
            return keyCodeFromUsage({1, static_cast<std::uint16_t>(action.sub | action.code << 8)});
        case 6:
            return action.sub == 0xA2 ? static_cast<KeyCode>(0x1FF + action.code) : 0;
        // Kind 5, used for macros and function keys, names no key and ends here too.
        default:
            return 0;
    }
}

std::optional<DeviceAction> modifierOrMouseAction(KeyCode key) {
    const KeySlot slot = slotFromKeyCode(key);
    for (std::size_t bit = 0; bit < kModifierKeys.size(); ++bit) {
        if (slotFromKeyCode(kModifierKeys[bit]) == slot) {
            // The array index is the bit number: right Ctrl is index 4, so its code is 0x10.
            return DeviceAction{2, 1, static_cast<std::uint8_t>(1u << bit)};
        }
    }
    const KeyUsage usage = usageFromKeyCode(key);
    if (usage.page != 2) {
        return std::nullopt;
    }
    // These usages are the device codes of the five mouse rows in the key table; the actions are
    // those keyCodeFromAction maps back to 0x171–0x173, 0x161 and 0x162.
    switch (usage.usage) {
        case 0xF1:
            return DeviceAction{1, 1, 0x01};
        case 0xF2:
            return DeviceAction{1, 1, 0x02};
        case 0xF3:
            return DeviceAction{1, 1, 0x04};
        case 0xF4:
            return DeviceAction{1, 5, 0x01};
        case 0xF5:
            return DeviceAction{1, 5, 0xFF};
        default:
            return std::nullopt;
    }
}

const std::array<MediaFunction, 18>& mediaFunctionTable() {
    return kMediaFunctions;
}

int mediaIndexFromKeyCode(KeyCode code) {
    for (std::size_t i = 0; i < kMediaFunctions.size(); ++i) {
        if (kMediaFunctions[i].keyCode == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool isMediaKeyCode(KeyCode code) {
    return mediaIndexFromKeyCode(code) >= 0;
}

const KeyTable& builtInDefaultKeyTable() {
    // A separate copy, built on the first call, so setDefaultKeyTable does not change it.
    static const KeyTable table = makeBuiltInDefaults();
    return table;
}

KeyTable defaultKeyTable() {
    std::lock_guard lock(g_defaultsMutex);
    // The copy is made under the lock, so a caller never sees a half-replaced table.
    return g_defaults;
}

void setDefaultKeyTable(const KeyTable& table) {
    std::lock_guard lock(g_defaultsMutex);
    g_defaults = table;
}

DeviceAction encodeKeyEntry(const KeyFunctionRecord& record, DeviceAction factory,
                            const MacroPositionLookup& macroPosition) {
    switch (record.kind()) {
        case KeyFunctionType::Default:
        case KeyFunctionType::LaunchProgram:
            return factory;
        case KeyFunctionType::Disabled:
        case KeyFunctionType::TextBlock:
            return {0, 0, 0};
        case KeyFunctionType::KeyRemap: {
            const KeyCode target = static_cast<KeyCode>(record.value);
            // Tried first because the general form below carries only usages of page 7; a mouse
            // function would come out there with code 0.
            if (const std::optional<DeviceAction> action = modifierOrMouseAction(target)) {
                return *action;
            }
            const KeyUsage usage = usageFromKeyCode(target);
            return {2, 2, static_cast<std::uint8_t>(usage.page == 7 ? usage.usage : 0)};
        }
        case KeyFunctionType::PlayMacro: {
            // Without a lookup function the entry names macro position 0.
            const int position = macroPosition ? macroPosition(record.value) : 0;
            return {5, 1, static_cast<std::uint8_t>(position)};
        }
        case KeyFunctionType::StopMacro:
            return {5, 2, 0};
        case KeyFunctionType::Media: {
            // A media index beyond the table (possible only from a file) keeps
            // the key's factory function rather than sending a stray usage.
            if (record.value >= kMediaFunctions.size()) {
                return factory;
            }
            // Media index 8 has usage 0x223 and becomes {3, 0x23, 0x02}.
            const std::uint16_t usage = kMediaFunctions[record.value].consumerUsage;
            return {3, static_cast<std::uint8_t>(usage & 0xFF),
                    static_cast<std::uint8_t>(usage >> 8)};
        }
        case KeyFunctionType::FunctionKey:
            return {5, 5, static_cast<std::uint8_t>(record.value & 0xFF)};
    }
    // A type the program does not know (from a file): the factory function.
    return factory;
}

}  // namespace tavrinex::model
