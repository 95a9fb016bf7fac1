/*
 * Walks a macro area front to back, carrying one running end where the next part must start, and
 * compares each stored offset with it. Each range is bounds-checked, then revealed, and only then
 * read, so an area can be fetched piece by piece during the walk. The yes-or-no check runs the
 * same walk without callbacks.
 */
#include "model/macro_area_check.h"

#include "model/little_endian.h"
#include "model/macro.h"
#include "model/macro_area.h"

namespace tavrinex::model {

namespace {

constexpr std::size_t kMacroHeadSize = 4;

}  // namespace

MacroAreaWalk walkMacroArea(std::span<const std::uint8_t> area, const MacroAreaReveal& reveal,
                            const MacroAreaVisit& visit) {
    const auto revealed = [&reveal](std::size_t from, std::size_t to) {
        return !reveal || reveal(from, to);
    };
    if (area.size() < kMacroAreaHeaderSize) {
        return MacroAreaWalk::Whole;  // no header: no macros
    }
    if (!revealed(0, kMacroAreaHeaderSize)) {
        return MacroAreaWalk::Stopped;
    }
    if (getU16(area, 0) != kMacroAreaMagic) {
        return MacroAreaWalk::Whole;
    }
    const std::size_t size = getU16(area, 2);
    const std::size_t count = getU16(area, 4);
    // A list holds at most 100 macros (ids 1–100); the program never
    // writes more.
    if (size > area.size() || count > kMaxMacros) {
        return MacroAreaWalk::Damaged;
    }
    // With two macros the table ends at 16 + 4 = 20, so the first offset must be 20.
    std::size_t end = kMacroAreaHeaderSize + 2 * count;
    // Also catches a size field below 16 when the count is 0.
    if (end > size) {
        return MacroAreaWalk::Damaged;
    }
    if (!revealed(kMacroAreaHeaderSize, end)) {
        return MacroAreaWalk::Stopped;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = getU16(area, kMacroAreaHeaderSize + 2 * i);
        if (offset != end || offset + kMacroHeadSize > size) {
            return MacroAreaWalk::Damaged;
        }
        if (!revealed(offset, offset + kMacroHeadSize)) {
            return MacroAreaWalk::Stopped;
        }
        const MacroPlace place{offset, getU16(area, offset), area[offset + 3]};
        if (place.end() > size) {
            return MacroAreaWalk::Damaged;
        }
        if (visit && !visit(i, place)) {
            return MacroAreaWalk::Stopped;
        }
        // Three events and a five-unit name from 20 give 20 + 4 + 12 + 10 = 46, the next macro's
        // only valid offset.
        end = place.end();
    }
    return end == size ? MacroAreaWalk::Whole : MacroAreaWalk::Damaged;
}

bool macroAreaConsistent(std::span<const std::uint8_t> area) {
    return walkMacroArea(area, {}, {}) == MacroAreaWalk::Whole;
}

}  // namespace tavrinex::model
