#pragma once
// A fading layer of the preview: one brightness level and one hue per lit key
// (indexed by position in kSpiralOrder) that fade a little every tick, and
// four ripple planes whose set bits light keys as they move across the grid.

#include <array>
#include <cstdint>

#include "lighting/preview.h"
#include "lighting/preview_tables.h"

namespace tavrinex::lighting {

// One byte per grid column; bit r stands for row r. Bits 6 and 7 lie below
// the grid: a ripple can start or end there unseen.
using RipplePlane = std::array<std::uint8_t, kGridColumns>;
inline constexpr int kRipplePlaneCount = 4;

// The planes move in four directions: N0 down and left, N1 down and right,
// N2 up and right, N3 up and left.
enum RipplePlaneIndex {
    kPlaneDownLeft = 0,
    kPlaneDownRight = 1,
    kPlaneUpRight = 2,
    kPlaneUpLeft = 3
};

struct FadeLayer {
    std::array<std::uint8_t, kLitKeyCount> levels{};
    std::array<std::uint8_t, kLitKeyCount> hues{};
    std::array<RipplePlane, kRipplePlaneCount> planes{};

    void clearKeys();
    void clearPlanes();
    // Sets the bit of (column, row) in all four planes.
    void setBit(int column, int row);
    // The bits of a column in any of the four planes.
    std::uint8_t columnBits(int column) const;
};

// The typing effect's layer fades faster than the others.
enum class FadeSpeed { Normal, Fast };

// A level one tick later: the brighter, the faster it falls.
constexpr std::uint8_t fade(std::uint8_t level, FadeSpeed speed) {
    const bool fast = speed == FadeSpeed::Fast;
    int drop = 0;
    if (level >= 128) {
        drop = fast ? 30 : 20;
    } else if (level >= 64) {
        drop = fast ? 20 : 16;
    } else if (level >= 32) {
        drop = 10;
    } else if (level > 16) {
        drop = 5;
    } else if (level >= 1) {
        drop = 1;
    }
    return static_cast<std::uint8_t>(level - drop);
}

// Every key under a set bit of any plane gets full brightness and, in the
// multi-colour form, a new random hue (one per lit cell, column by column).
void lightPlanes(FadeLayer& layer, bool multiColour, const HueSource& hues);
// Each plane moves one row and one column while keeping a copy in the column
// it came from, so a single bit grows into a diamond that widens every tick.
void spreadPlanes(FadeLayer& layer);
// Rain: N0 and N1 move one row down, N2 and N3 one row up.
void fallPlanes(FadeLayer& layer);
// Fades every key, then paints it at its level: in its hue on the byte-wide
// colour wheel in the multi-colour form, otherwise in the effect colour.
void paintLayer(FadeLayer& layer, FadeSpeed speed, const PreviewInput& input, PreviewFrame& frame);

}  // namespace tavrinex::lighting
