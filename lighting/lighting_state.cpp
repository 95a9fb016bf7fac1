/*
 * Implements access to the shared lighting state and the decoding of a profile record into it.
 * Profile numbers are clamped to 0–2, while an LED or button index out of range reads as black or
 * 0 and is ignored on writing, so callers may pass one unchecked. Decoding changes neither the raw
 * record copy nor the key colours.
 */
#include "lighting/lighting_state.h"

#include <algorithm>

namespace tavrinex::lighting {
namespace {

// −1 becomes 0 and 7 becomes 2.
int clampProfile(int profile) {
    return std::clamp(profile, 0, kProfileCount - 1);
}

Colour colourFrom(std::span<const std::uint8_t, kProfileRecordSize> bytes, std::size_t at) {
    return makeColour(bytes[at], bytes[at + 1], bytes[at + 2]);
}

}  // namespace

Colour KeyColourTable::colourAt(int profile, int led) const {
    if (!holds(led)) {
        return kBlack;
    }
    // Profiles lie one after another, 378 bytes each: profile 1, LED 10 starts at 378 + 10 × 3 =
    // 408.
    const std::size_t at = static_cast<std::size_t>(clampProfile(profile)) * kKeyColourTableSize +
                           static_cast<std::size_t>(led) * 3;
    return makeColour(bytes_[at], bytes_[at + 1], bytes_[at + 2]);
}

void KeyColourTable::setColour(int profile, int led, Colour colour) {
    if (!holds(led)) {
        return;
    }
    const std::size_t at = static_cast<std::size_t>(clampProfile(profile)) * kKeyColourTableSize +
                           static_cast<std::size_t>(led) * 3;
    bytes_[at] = redOf(colour);
    bytes_[at + 1] = greenOf(colour);
    bytes_[at + 2] = blueOf(colour);
}

std::span<const std::uint8_t, kKeyColourTableSize> KeyColourTable::profileBytes(int profile) const {
    // Points into the table without copying, so a later setColour shows through the span, and the
    // table must outlive it.
    return std::span<const std::uint8_t, kKeyColourTableSize>(
        bytes_.data() + static_cast<std::size_t>(clampProfile(profile)) * kKeyColourTableSize,
        kKeyColourTableSize);
}

int LightingState::profileIndex() const {
    return clampProfile(shownProfile);
}

int LightingState::baseColourFlag(int buttonIndex, int profile) const {
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(kLightingButtonCount)) {
        return 0;
    }
    return baseColourFlags[static_cast<std::size_t>(buttonIndex)]
                          [static_cast<std::size_t>(clampProfile(profile))];
}

void LightingState::setBaseColourFlag(int buttonIndex, int profile, bool flag) {
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(kLightingButtonCount)) {
        return;
    }
    baseColourFlags[static_cast<std::size_t>(buttonIndex)]
                   [static_cast<std::size_t>(clampProfile(profile))] = flag ? 1 : 0;
}

LightingState& lightingState() {
    // Built on the first call and kept until the program ends.
    static LightingState state;
    return state;
}

void decodeProfileRecord(std::span<const std::uint8_t, kProfileRecordSize> bytes,
                         LightingState& state) {
    state.effect = bytes[record::kEffect];
    state.brightness = bytes[record::kBrightness];
    state.speed = bytes[record::kSpeed];
    state.direction = bytes[record::kDirection];
    const std::uint8_t choice = bytes[record::kColourChoice];
    state.colourChoice = choice > 3 ? 0 : choice;
    state.effectColour = colourFrom(bytes, record::kEffectColour);
    state.reportRate = std::min<int>(bytes[record::kReportRate], kMaxReportRate);
    const std::uint8_t alt = bytes[record::kAltMultiColour];
    // Tests the effect decoded above, so that assignment must come first. With another effect, or
    // a byte above 1, the field keeps its earlier value.
    if (state.effect == 7 && alt <= 1) {
        state.altMultiColour = alt;
    }
    if (bytes[record::kTrigger] <= 1) {
        state.trigger = bytes[record::kTrigger];
    }
    // Any non-zero byte means on: ToggleMultiColour writes 1, RestoreLightingDefaults 0xFF.
    state.multiColour = bytes[record::kMultiColour] != 0;
    state.secondColour = colourFrom(bytes, record::kSecondColour);
    state.secondMultiColour = bytes[record::kSecondMultiColour] != 0;
    state.thirdColour = colourFrom(bytes, record::kThirdColour);
    state.thirdMultiColour = bytes[record::kThirdMultiColour] != 0;
}

}  // namespace tavrinex::lighting
