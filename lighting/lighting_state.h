#pragma once
// The program's model of the keyboard's lighting: the effects it offers,
// the settings record of the shown profile, the per-key colour table of all
// three profiles, and the user-mode state that the lighting panel edits.
// One process-wide instance, used only on the window thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lighting/colour.h"
#include "lighting/colour_memory.h"
#include "lighting/effect_list.h"
#include "lighting/lighting_buttons.h"
#include "model/key_tables.h"

namespace tavrinex::lighting {

inline constexpr int kProfileCount = 3;

// The keyboard's profile settings area: one 42-byte record per profile,
// the record of profile p at p × 42.
inline constexpr std::size_t kProfileRecordSize = 42;
inline constexpr std::size_t kProfileRecordsSize = kProfileCount * kProfileRecordSize;
static_assert(kProfileRecordsSize == 126);

// Field offsets within a record.
namespace record {
inline constexpr std::size_t kEffect = 0;
inline constexpr std::size_t kBrightness = 1;
inline constexpr std::size_t kSpeed = 2;  // 5 − the speed slider's position
inline constexpr std::size_t kDirection = 3;
inline constexpr std::size_t kMultiColour = 4;
inline constexpr std::size_t kEffectColour = 5;  // red, green, blue
inline constexpr std::size_t kReportRate = 15;
inline constexpr std::size_t kColourChoice = 17;
inline constexpr std::size_t kAltMultiColour = 18;
inline constexpr std::size_t kTrigger = 19;
inline constexpr std::size_t kSecondColour = 25;
inline constexpr std::size_t kSecondMultiColour = 28;
inline constexpr std::size_t kThirdColour = 30;
inline constexpr std::size_t kThirdMultiColour = 33;
}  // namespace record

inline constexpr int kDirectionFirst = 0xFF;  // left, up (code 12), spread (code 18)
inline constexpr int kDirectionSecond = 0x00;
inline constexpr int kMaxLevel = 5;  // brightness and speed 0–5
inline constexpr int kMaxReportRate = 3;

// Per-key colours of the three profiles: 126 LEDs of three bytes (red,
// green, blue) each, 378 bytes per profile. LEDs outside 0–125 (the key
// without a light) have no place: they read black and are never stored.
inline constexpr std::size_t kLedCount = 126;
inline constexpr std::size_t kKeyColourTableSize = kLedCount * 3;
static_assert(kKeyColourTableSize == 378);

class KeyColourTable {
  public:
    static bool holds(int led) { return led >= 0 && led < static_cast<int>(kLedCount); }
    Colour colourAt(int profile, int led) const;
    void setColour(int profile, int led, Colour colour);
    std::span<const std::uint8_t, kKeyColourTableSize> profileBytes(int profile) const;
    void clear() { bytes_.fill(0); }

  private:
    std::array<std::uint8_t, kProfileCount * kKeyColourTableSize> bytes_{};
};

struct LightingState {
    EffectList effectList;
    int shownProfile = 0;  // the profile the window shows and edits, 0–2

    // The shown profile's record, decoded.
    int effect = 0;
    int brightness = 0;
    int speed = 0;      // as stored: 5 − the slider's position
    int direction = 0;  // kDirectionFirst or kDirectionSecond when written; else as read
    bool multiColour = false;
    Colour effectColour = 0;
    int reportRate = 0;    // 0–3
    int colourChoice = 0;  // 0 red, 1 yellow, 2 green, 3 blue
    int altMultiColour = 0;
    int trigger = 0;
    Colour secondColour = 0;
    bool secondMultiColour = false;
    Colour thirdColour = 0;
    bool thirdMultiColour = false;

    bool panelOpen = false;  // the lighting panel is open (persisted per user)

    // The three records as last read from the keyboard, with every write
    // since applied.
    std::array<std::uint8_t, kProfileRecordsSize> records{};

    // The selected user mode of the shown profile (per-key effect).
    int tool = 0;  // 0 paint with the brush colour, 1 with the base colour
    Colour brushColour = 0;
    Colour baseColour = 0;
    int selectedUserMode = 0;  // 0–9

    KeyColourTable keyColours;
    // Per lighting button (lightingButtons() order) and profile: 1 when the
    // key shows its mode's base colour rather than a painted one.
    std::array<std::array<std::uint8_t, kProfileCount>, kLightingButtonCount> baseColourFlags{};

    // What this computer last wrote to the attached keyboard's colours.
    ColourMemory colourMemory;

    // Index clamped to 0–2, for table access.
    int profileIndex() const;
    int baseColourFlag(int buttonIndex, int profile) const;
    void setBaseColourFlag(int buttonIndex, int profile, bool flag);
};

// The process-wide state.
LightingState& lightingState();

// Decodes one record into the record fields of `state` (the rules of what a
// read value may be: report rate above 3 counts as 3, a colour choice above
// 3 as 0, the alternative multi-colour flag only for effect 7 and only 0 or
// 1, the trigger only 0 or 1).
void decodeProfileRecord(std::span<const std::uint8_t, kProfileRecordSize> bytes,
                         LightingState& state);

}  // namespace tavrinex::lighting
