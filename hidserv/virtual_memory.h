#pragma once
// The virtual keyboard's onboard memory: every device area the keyboard's
// commands address, at their fixed sizes, and the factory contents.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavrinex::hidserv {

inline constexpr std::size_t kSettingsSize = 44;
inline constexpr std::size_t kProfileRecordSize = 42;
inline constexpr std::size_t kProfileCount = 3;
inline constexpr std::size_t kProfilesSize = kProfileCount * kProfileRecordSize;
inline constexpr std::size_t kKeyEntryCount = 126;
inline constexpr std::size_t kKeyTableSize = kKeyEntryCount * 3;
inline constexpr std::size_t kKeyTablesSize = kProfileCount * kKeyTableSize;
inline constexpr std::size_t kMacroUnit = 128;
inline constexpr std::size_t kMaxMacroUnits = 255;
inline constexpr std::size_t kMacroStorageSize = kMaxMacroUnits * kMacroUnit;
inline constexpr std::size_t kColourPageSize = 512;
inline constexpr std::size_t kColoursSize = kProfileCount * kColourPageSize;

static_assert(kProfilesSize == 126);
static_assert(kKeyTableSize == 378);
static_assert(kKeyTablesSize == 1134);
static_assert(kMacroStorageSize == 32640);
static_assert(kColoursSize == 1536);
// Every area is addressed by the frame's 16-bit offset.
static_assert(kMacroStorageSize <= 0x10000);

// Bytes of the settings block the firmware gives meaning to.
inline constexpr std::size_t kSettingsVersion = 8;  // u16
inline constexpr std::size_t kSettingsActiveProfile = 10;
inline constexpr std::size_t kSettingsMacroUnits = 11;
inline constexpr std::size_t kSettingsEffects = 12;  // 32 one-byte slots
inline constexpr std::size_t kEffectSlots = kSettingsSize - kSettingsEffects;
static_assert(kEffectSlots == 32);

inline constexpr std::uint16_t kFirmwareVersion = 0x0101;

// The areas, numbered as HIDSERV_AREA_* numbers them.
enum class Area : std::uint32_t {
    Settings = 0,
    Profiles = 1,
    DefaultKeys = 2,
    KeyTables = 3,
    Macros = 4,
    Colours = 5,
};
inline constexpr std::uint32_t kAreaCount = 6;

// The area's name as tools show it ("settings", "profiles", "default-keys",
// "key-tables", "macros", "colours"), and back.
std::string_view areaName(Area area);
std::optional<Area> areaFromName(std::string_view name);

struct VirtualMemory {
    std::array<std::uint8_t, kSettingsSize> settings{};
    std::array<std::uint8_t, kProfilesSize> profiles{};
    std::array<std::uint8_t, kKeyTableSize> defaultKeys{};
    std::array<std::uint8_t, kKeyTablesSize> keyTables{};
    // Room for the largest capacity; the macro area is the first
    // macroAreaSize() bytes of it.
    std::array<std::uint8_t, kMacroStorageSize> macroStorage{};
    std::array<std::uint8_t, kColoursSize> colours{};

    bool operator==(const VirtualMemory&) const = default;

    // Capacity (settings byte 11) × 128 bytes.
    std::size_t macroAreaSize() const { return settings[kSettingsMacroUnits] * kMacroUnit; }

    // The area as the commands and the tools see it.
    std::span<std::uint8_t> area(Area which);
    std::span<const std::uint8_t> area(Area which) const;
};

// What a new keyboard holds: firmware 0x0101, profile 0 active, capacity 255
// units, effect codes 1–18 and 20 offered; each profile on effect 1 at
// brightness 5, speed 3, multi-colour, white; every key table equal to the
// factory key table; an empty (all-zero) macro area; all key colours zero
// (black: the factory effect does not use per-key colours, and the program
// sends its own colour table before it shows per-key lighting).
VirtualMemory factoryMemory();

// The keyboard's factory key table: 126 (kind, sub, code) entries.
const std::array<std::uint8_t, kKeyTableSize>& factoryKeyTable();

}  // namespace tavrinex::hidserv
