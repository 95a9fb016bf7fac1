/*
 * Converts a macro to and from its fixed-size record, using one set of offsets for both
 * directions. Both also apply the same limits on name and events, so a macro within them, with no
 * null character in its name, comes back equal.
 */
#include "model/macro.h"

#include <algorithm>

#include "model/little_endian.h"

namespace tavrinex::model {

namespace {

constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kNameUnits = 250;
constexpr std::size_t kRepeatOffset = 500;
constexpr std::size_t kIsNewOffset = 502;
constexpr std::size_t kIdOffset = 506;
constexpr std::size_t kEventCountOffset = 508;
constexpr std::size_t kEventsOffset = 512;
// Ties the layout to the limits: 512 + 2000 * 8 = 16512. Changing one without the others stops the
// build instead of shifting stored data.
static_assert(kEventsOffset + kMaxMacroEvents * kMacroEventSize == kMacroRecordSize);
static_assert(kNameOffset + kNameUnits * 2 == kRepeatOffset);

}  // namespace

std::u16string cutMacroName(std::u16string_view name) {
    return std::u16string(name.substr(0, kMacroNameChars));
}

void serializeMacroRecord(const MacroRecord& macro, std::span<std::uint8_t, kMacroRecordSize> out) {
    // The zero fill also supplies the name's terminator: 249 units end at byte 498, and bytes 498
    // and 499 stay 0.
    std::fill(out.begin(), out.end(), 0);
    const std::u16string name = cutMacroName(macro.name);
    for (std::size_t i = 0; i < name.size(); ++i) {
        putU16(out, kNameOffset + 2 * i, name[i]);
    }
    out[kRepeatOffset] = macro.repeatCount;
    putU16(out, kIsNewOffset, macro.isNew);
    putU16(out, kIdOffset, macro.macroId);
    // The clamped count is the one stored, so it matches the events that follow.
    const std::size_t count = std::min(macro.events.size(), kMaxMacroEvents);
    putU16(out, kEventCountOffset, static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kEventsOffset + i * kMacroEventSize;
        putU32(out, at, macro.events[i].pauseMs);
        putU16(out, at + 4, macro.events[i].key);
        putU16(out, at + 6, macro.events[i].action);
    }
}

MacroRecord parseMacroRecord(std::span<const std::uint8_t, kMacroRecordSize> bytes) {
    MacroRecord macro;
    // Stops at the first null unit or after 249 units, so a missing terminator can't carry the
    // read into the repeat count.
    for (std::size_t i = 0; i < kMacroNameChars; ++i) {
        const char16_t unit = getU16(bytes, kNameOffset + 2 * i);
        if (unit == 0) {
            break;
        }
        macro.name += unit;
    }
    macro.repeatCount = bytes[kRepeatOffset];
    macro.isNew = getU16(bytes, kIsNewOffset);
    macro.macroId = getU16(bytes, kIdOffset);
    const std::size_t count =
        std::min<std::size_t>(getU16(bytes, kEventCountOffset), kMaxMacroEvents);
    macro.events.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Events are packed without gaps: event 3 starts at 512 + 3 * 8 = 536.
        const std::size_t at = kEventsOffset + i * kMacroEventSize;
        macro.events[i] = {getU32(bytes, at), getU16(bytes, at + 4), getU16(bytes, at + 6)};
    }
    return macro;
}

}  // namespace tavrinex::model
