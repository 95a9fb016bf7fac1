#pragma once
// What this computer last wrote to the key colour area of each keyboard it
// has met. The keyboard cannot be asked for its colours, so this is all the
// program knows of them: a keyboard it never wrote may hold colours painted
// elsewhere, which are not overwritten without the person's word.
//
// One small file per user (0600, replaced atomically), one entry per
// keyboard, named by the keyboard's identity (keyboardIdentity). Every
// entry holds, per profile and LED, the colour last written, or nothing;
// and whether the person answered the question about the keyboard's
// colours. A damaged entry is skipped; a file that cannot be read counts as
// empty.

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/command_set.h"

namespace tavrinex::lighting {

// The most keyboards the file remembers; the one met longest ago goes first.
inline constexpr std::size_t kRememberedKeyboards = 32;
// The keyboard's three colour tables of 126 LEDs (as the lighting state's).
inline constexpr std::size_t kRememberedProfiles = 3;
inline constexpr std::size_t kRememberedLeds = 126;

struct KeyboardColours {
    std::string keyboard;   // keyboardIdentity
    bool answered = false;  // the person chose the keyboard's or this computer's colours
    std::array<std::array<std::uint8_t, kRememberedLeds * 3>, kRememberedProfiles> colours{};
    std::array<std::bitset<kRememberedLeds>, kRememberedProfiles> written{};

    // Whether this computer wrote any of the keyboard's colours, or the
    // person answered for it.
    bool known() const;
    bool operator==(const KeyboardColours&) const = default;
};

// The file's text and back. Entries that do not parse are left out.
std::string formatColourMemory(std::span<const KeyboardColours> keyboards);
std::vector<KeyboardColours> parseColourMemory(std::string_view text);

// <config folder>/Vornex_MC7310/written-colours
std::filesystem::path colourMemoryFile();

// Names one keyboard: what the HID service library tells of it (its serial
// number, or its node) and the bytes of its settings block that do not
// change while it is used (all but the active profile).
std::string keyboardIdentity(const device::SettingsBlock& settings);

// The entry of the keyboard in hand, kept with the lighting state.
class ColourMemory {
  public:
    // The keyboard now attached: its entry is read from the file (a fresh
    // one when the file has none).
    void attach(const std::filesystem::path& file, std::string keyboard);
    bool attached() const { return !keyboard_.empty(); }
    // Whether the keyboard was known when it was attached.
    bool knewKeyboard() const { return knew_; }
    // The person has not yet answered for a keyboard this computer never wrote.
    bool asksAboutColours() const { return attached() && !knew_ && !entry_.answered; }
    const KeyboardColours& entry() const { return entry_; }

    // The keyboard took `bytes` (three per LED) at `firstLed` of `profile`.
    // Saved at once; false when the file could not be written.
    bool noteWritten(int profile, int firstLed, std::span<const std::uint8_t> bytes);
    // The same, kept in memory until save().
    void remember(int profile, int firstLed, std::span<const std::uint8_t> bytes);
    // The person answered the question; saved at once.
    bool noteAnswered();
    // Writes the entry into the file (the other keyboards' entries stay).
    bool save();

  private:
    std::filesystem::path file_;
    std::string keyboard_;
    bool knew_ = false;
    KeyboardColours entry_;
};

}  // namespace tavrinex::lighting
