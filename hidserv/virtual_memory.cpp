/*
 * Builds the factory contents of the onboard memory and gives access to its areas as byte spans or
 * by name. The factory key table is merged from two lists, one with fixed positions and one that
 * fills the gaps in order. factoryMemory copies that table into the default keys and into each
 * profile's table. The spans are views into the VirtualMemory object, so writing through one
 * changes the memory itself and it must not outlive the object.
 */
#include "hidserv/virtual_memory.h"

#include <algorithm>

namespace tavrinex::hidserv {
namespace {

// One key's three bytes, in the order they are stored in a key table.
struct Entry {
    std::uint8_t kind;
    std::uint8_t sub;
    std::uint8_t code;
};

struct PlacedEntry {
    std::uint8_t position;
    Entry entry;
};

// Positions whose factory entry the program also knows before it has read
// the keyboard's own table: these must match it exactly.
constexpr PlacedEntry kKnownPositions[] = {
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

// The code is the key's HID keyboard usage, for example 0x0C for I.
constexpr Entry key(std::uint8_t usage) {
    return {2, 2, usage};
}
// The code is a bit of the HID modifier byte, not a usage: 0x10 is right Ctrl.
constexpr Entry modifier(std::uint8_t bit) {
    return {2, 1, bit};
}
constexpr Entry gKey(std::uint8_t n) {
    return {6, 0xA2, n};
}

// The other keys of the keyboard, then its G keys, in the order they take
// the free positions (ascending).
constexpr Entry kOtherKeys[] = {
    // I J K L M O P U
    key(0x0C), key(0x0D), key(0x0E), key(0x0F), key(0x10), key(0x12), key(0x13), key(0x18),
    // 7 8 9 0, Enter, Backspace, - [ ] \ ; ' , . /
    key(0x24), key(0x25), key(0x26), key(0x27), key(0x28), key(0x2A), key(0x2D), key(0x2F),
    key(0x30), key(0x31), key(0x33), key(0x34), key(0x36), key(0x37), key(0x38),
    // F7–F12
    key(0x40), key(0x41), key(0x42), key(0x43), key(0x44), key(0x45),
    // Insert, Delete, Home, End, Page Up, Page Down
    key(0x49), key(0x4C), key(0x4A), key(0x4D), key(0x4B), key(0x4E),
    // Up, Down, Left, Right
    key(0x52), key(0x51), key(0x50), key(0x4F),
    // right Ctrl, right Shift, right Win
    modifier(0x10), modifier(0x20), modifier(0x80),
    // Num 1–9, Num 0, Num Lock, Num Enter, Num ., Num /, Num *, Num -, Num +
    key(0x59), key(0x5A), key(0x5B), key(0x5C), key(0x5D), key(0x5E), key(0x5F), key(0x60),
    key(0x61), key(0x62), key(0x53), key(0x58), key(0x63), key(0x54), key(0x55), key(0x56),
    key(0x57),
    // the two international keys (K45, K56)
    key(0x64), key(0x87),
    // G keys
    gKey(1), gKey(2), gKey(3), gKey(4), gKey(5), gKey(10), gKey(11), gKey(12), gKey(13), gKey(14),
    gKey(6), gKey(7), gKey(8)};

// 52 placed entries and 74 others make 126. The filling loop in buildFactoryKeyTable relies on
// this to stay inside kOtherKeys. It also relies on the placed positions being distinct, which
// this count does not check.
static_assert(std::size(kKnownPositions) + std::size(kOtherKeys) == kKeyEntryCount,
              "the factory entries fill every position exactly");

// Entry n occupies bytes 3n to 3n + 2, so position 8 writes 2, 2, 0x29 to bytes 24 to 26.
std::array<std::uint8_t, kKeyTableSize> buildFactoryKeyTable() {
    std::array<std::uint8_t, kKeyTableSize> table{};
    std::array<bool, kKeyEntryCount> taken{};
    auto place = [&](std::size_t position, const Entry& entry) {
        table[position * 3] = entry.kind;
        table[position * 3 + 1] = entry.sub;
        table[position * 3 + 2] = entry.code;
        taken[position] = true;
    };
    for (const PlacedEntry& placed : kKnownPositions) {
        place(placed.position, placed.entry);
    }
    // Free positions take the remaining keys in list order: 6 gets 0x0C (I), 7 gets 0x0D (J), 14
    // gets 0x0E (K), and the last, 125, gets gKey(8). Reordering kOtherKeys or adding a fixed
    // position therefore moves every later key.
    std::size_t next = 0;
    for (std::size_t position = 0; position < kKeyEntryCount; ++position) {
        if (!taken[position]) {
            place(position, kOtherKeys[next++]);
        }
    }
    return table;
}

// Indexed by the numeric value of Area, so the order must follow the enum.
constexpr std::string_view kAreaNames[kAreaCount] = {
    "settings", "profiles", "default-keys", "key-tables", "macros", "colours",
};

}  // namespace

// A value outside the enum gives "?", which areaFromName does not accept back.
std::string_view areaName(Area area) {
    const auto index = static_cast<std::uint32_t>(area);
    return index < kAreaCount ? kAreaNames[index] : std::string_view("?");
}

// The match is exact, including case.
std::optional<Area> areaFromName(std::string_view name) {
    for (std::uint32_t i = 0; i < kAreaCount; ++i) {
        if (kAreaNames[i] == name) {
            return static_cast<Area>(i);
        }
    }
    return std::nullopt;
}

std::span<std::uint8_t> VirtualMemory::area(Area which) {
    switch (which) {
        case Area::Settings:
            return settings;
        case Area::Profiles:
            return profiles;
        case Area::DefaultKeys:
            return defaultKeys;
        case Area::KeyTables:
            return keyTables;
        case Area::Macros:
            // The size follows settings byte 11 at the time of the call: 2 units give 256 bytes, 0
            // an empty span. A byte holds at most 255, and 255 × 128 is exactly the storage size,
            // so first() stays in range.
            return std::span(macroStorage).first(macroAreaSize());
        case Area::Colours:
            return colours;
    }
    // An unknown area has no bytes, so VirtualKeyboard::writeArea refuses to put data there.
    return {};
}

std::span<const std::uint8_t> VirtualMemory::area(Area which) const {
    // Casting const away is sound only as long as the other overload does nothing but pick a view;
    // it must not modify the memory. The result is narrowed to read-only bytes again.
    return const_cast<VirtualMemory&>(*this).area(which);
}

const std::array<std::uint8_t, kKeyTableSize>& factoryKeyTable() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this first initialisation safe between threads.
    static const std::array<std::uint8_t, kKeyTableSize> table = buildFactoryKeyTable();
    return table;
}

VirtualMemory factoryMemory() {
    VirtualMemory memory;
    // Low byte first, as for the u16 fields of a frame.
    memory.settings[kSettingsVersion] = kFirmwareVersion & 0xFF;
    memory.settings[kSettingsVersion + 1] = kFirmwareVersion >> 8;
    memory.settings[kSettingsActiveProfile] = 0;
    memory.settings[kSettingsMacroUnits] = kMaxMacroUnits;
    std::size_t slot = kSettingsEffects;
    // Codes 1 to 18 land in bytes 12 to 29 and code 20 in byte 30, with no gap for 19. Bytes 31 to
    // 43 stay 0.
    for (std::uint8_t code = 1; code <= 20; ++code) {
        if (code != 19) {
            memory.settings[slot++] = code;
        }
    }
    // Effect 1, brightness 5, speed 3, direction 0, multi-colour on, white;
    // report rate (byte 15) and colour choice (byte 17) 0.
    constexpr std::uint8_t kFactoryRecord[] = {0x01, 0x05, 0x03, 0x00, 0x01, 0xFF, 0xFF, 0xFF};
    // The records start at 0, 42 and 84. Only their first 8 bytes are set here; the other 34 keep
    // the zeros from initialisation.
    for (std::size_t p = 0; p < kProfileCount; ++p) {
        std::copy(std::begin(kFactoryRecord), std::end(kFactoryRecord),
                  memory.profiles.begin() + static_cast<std::ptrdiff_t>(p * kProfileRecordSize));
    }
    // Must come before the loop below, which copies from defaultKeys to offsets 0, 378 and 756.
    memory.defaultKeys = factoryKeyTable();
    for (std::size_t p = 0; p < kProfileCount; ++p) {
        std::copy(memory.defaultKeys.begin(), memory.defaultKeys.end(),
                  memory.keyTables.begin() + static_cast<std::ptrdiff_t>(p * kKeyTableSize));
    }
    return memory;
}

}  // namespace tavrinex::hidserv
