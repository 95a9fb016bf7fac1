#pragma once
// The keyboard's commands: profiles, key tables, macro area, settings, lighting.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/command_result.h"

namespace tavrinex::device {

// Command codes.
enum class Command : std::uint8_t {
    BeginWrite = 1,
    EndWrite = 2,
    ReadSettings = 3,
    WriteSettings = 4,
    ReadProfileSettings = 5,
    WriteProfileSettings = 6,
    ReadDefaultKeyTable = 7,
    WriteKeyTable = 8,
    ReadMacroArea = 9,
    WriteMacroArea = 10,
    ReadKeyTable = 15,
    WriteKeyColours = 17,
};

// Sizes of the device areas.
inline constexpr std::size_t kSettingsBlockSize = 44;
inline constexpr std::size_t kProfileSettingsSize = 42;
inline constexpr std::size_t kKeyTableSize = 378;
inline constexpr std::size_t kMacroUnit = 128;
inline constexpr std::size_t kKeyColourPage = 512;

// Settings block fields.
inline constexpr std::size_t kSettingsFirmwareVersion = 8;  // u16
inline constexpr std::size_t kSettingsActiveProfile = 10;
inline constexpr std::size_t kSettingsMacroCapacity = 11;  // units of 128 bytes
inline constexpr std::size_t kSettingsEffects = 12;        // 32 effect codes

using SettingsBlock = std::array<std::uint8_t, kSettingsBlockSize>;
using KeyTable = std::array<std::uint8_t, kKeyTableSize>;

// Bracket of a write sequence. EndDeviceWrite pauses 10 ms before sending.
CommandResult BeginDeviceWrite();
CommandResult EndDeviceWrite();

CommandResult ReadSettingsBlock(SettingsBlock& destination);
CommandResult WriteSettingsBlock(const SettingsBlock& source);

// Reads `length` bytes at `offset` of the profile settings area; all 56
// payload bytes of the reply buffer go to `destination`, whatever the result.
CommandResult ReadProfileSettings(std::span<std::uint8_t, 56> destination, int length, int offset);
// At most 56 bytes; a longer write is not sent (NotSent).
CommandResult WriteProfileSettings(std::span<const std::uint8_t> data, int offset);

// The 378-byte tables, in chunks of 56 (the last 42).
CommandResult ReadDefaultKeyTable(KeyTable& destination);
CommandResult ReadKeyTableBlock(KeyTable& destination, int profile);
CommandResult WriteKeyTableBlock(const KeyTable& source, int profile);

// The macro area, in chunks of 56: count = the span's size; 0 sends nothing.
// An area that the 16-bit offset cannot address is not sent (NotSent).
CommandResult ReadMacroArea(std::span<std::uint8_t> destination);
CommandResult WriteMacroArea(std::span<const std::uint8_t> source);
// Part of the macro area: the span's size in bytes from `offset`, in chunks
// of 56; NotSent past the 16-bit offset.
CommandResult ReadMacroAreaAt(std::span<std::uint8_t> destination, std::size_t offset);

// Colours of LEDs led, led + 1, … of `profile` (the profile the lighting
// panel shows): at most 56 bytes at profile × 512 + led × 3.
CommandResult WriteKeyColours(std::span<const std::uint8_t> data, int led, int profile);

// The active profile: from the process-wide cache, else read from the
// settings block (−1 when that fails, or when the keyboard names a profile
// other than 0-2: the byte is the keyboard's, and callers use it as an
// index).
int GetCurrentProfile();
// The same from a settings block the caller has just read: the cache when it
// holds a profile, else the block's byte (kept in the cache when it is 0-2).
int CurrentProfileFrom(const SettingsBlock& block);
// Switches the active profile (a negative one does nothing); the cache
// follows the keyboard's answer (−1 when the write failed).
void SetCurrentProfile(int profile);
// The same with the settings block the caller has just read, changed in
// its active-profile byte and written back (no second read).
void SetCurrentProfileFrom(SettingsBlock block, int profile);

}  // namespace tavrinex::device
