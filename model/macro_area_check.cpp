/*
 * Walks a macro area once, from header to last byte, carrying the offset at which the next macro
 * must start, and accepts only macros packed without gap, overlap or leftover bytes. The size and
 * count checks come first because the loop relies on them to keep its offset table reads inside
 * the area.
 */
#include "model/macro_area_check.h"

#include "model/little_endian.h"
#include "model/macro.h"
#include "model/macro_area.h"

namespace tavrinex::model {

namespace {

constexpr std::size_t kMacroHeadSize = 4;
constexpr std::size_t kEventBytes = 4;

}  // namespace

bool macroAreaConsistent(std::span<const std::uint8_t> area) {
    if (area.size() < kMacroAreaHeaderSize || getU16(area, 0) != kMacroAreaMagic) {
        return true;  // no macros
    }
    const std::size_t size = getU16(area, 2);
    const std::size_t count = getU16(area, 4);
    const std::uint16_t names = getU16(area, 6);
    if (size != area.size() || count > kMaxMacros || names > 1) {
        return false;
    }
    std::size_t expected = kMacroAreaHeaderSize + 2 * count;
    if (expected > size) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = getU16(area, kMacroAreaHeaderSize + 2 * i);
        if (offset != expected || offset + kMacroHeadSize > size) {
            return false;
        }
        const std::size_t events = getU16(area, offset);
        const std::size_t nameUnits = area[offset + 3];
        if (events > kMaxMacroEvents || (names == 0 && nameUnits != 0) ||
            nameUnits > kMacroNameChars) {
            return false;
        }
        // One macro of two events with a three-unit name: the table ends at 18, the macro takes 4
        // + 8 + 6 bytes, so the area must be exactly 36 bytes.
        expected = offset + kMacroHeadSize + kEventBytes * events + 2 * nameUnits;
        if (expected > size) {
            return false;
        }
    }
    return expected == size;
}

}  // namespace tavrinex::model
