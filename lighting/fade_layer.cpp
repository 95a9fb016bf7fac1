/*
 * Holds a brightness and a hue for each key, and moves ripples over the key grid as bit planes
 * with a byte per column and a bit per row. Set bits raise their keys to full level in
 * lightPlanes, and paintLayer then fades and draws those levels, so a key glows on after its
 * ripple has moved away.
 */
#include "lighting/fade_layer.h"

#include "lighting/preview_painters.h"

namespace tavrinex::lighting {

void FadeLayer::clearKeys() {
    levels.fill(0);
    hues.fill(0);
}

void FadeLayer::clearPlanes() {
    for (RipplePlane& plane : planes) {
        plane.fill(0);
    }
}

void FadeLayer::setBit(int column, int row) {
    for (RipplePlane& plane : planes) {
        // Row 2 sets the value 4. All planes get the cell, so a ripple starts out in every
        // direction from it.
        plane[column] = static_cast<std::uint8_t>(plane[column] | 1U << row);
    }
}

std::uint8_t FadeLayer::columnBits(int column) const {
    std::uint8_t bits = 0;
    for (const RipplePlane& plane : planes) {
        bits = static_cast<std::uint8_t>(bits | plane[column]);
    }
    return bits;
}

void lightPlanes(FadeLayer& layer, bool multiColour, const HueSource& hues) {
    const PreviewKeyIndex& index = previewKeyIndex();
    for (int column = 0; column < kGridColumns; ++column) {
        const std::uint8_t bits = layer.columnBits(column);
        if (bits == 0) {
            continue;
        }
        for (int row = 0; row < kGridRows; ++row) {
            // The grid has cells without a key, marked by a negative index, which must not reach
            // the arrays below.
            const int key = index.cellSpiral[row][column];
            if ((bits >> row & 1U) == 0 || key < 0) {
                continue;
            }
            layer.levels[key] = 255;
            if (multiColour) {
                layer.hues[key] = hues();
            }
        }
    }
}

namespace {

// Each new column is the old one shifted by a row, or'ed with the old
// neighbour on the side the plane comes from (0 beyond the grid).
template <bool kShiftDown, int kFrom>
void spreadPlane(RipplePlane& plane) {
    // The copy is needed because the loop overwrites columns that later ones still read; without
    // it a bit could run across the whole grid in one call.
    const RipplePlane old = plane;
    for (int column = 0; column < kGridColumns; ++column) {
        // With a downward shift and kFrom +1, a 4 in column 3 becomes 8 in column 3 and also puts
        // a 4 in column 2.
        const unsigned shifted = kShiftDown ? old[column] << 1 : old[column] >> 1;
        const int neighbour = column + kFrom;
        const unsigned copied = neighbour >= 0 && neighbour < kGridColumns ? old[neighbour] : 0U;
        plane[column] = static_cast<std::uint8_t>(shifted | copied);
    }
}

}  // namespace

void spreadPlanes(FadeLayer& layer) {
    spreadPlane<true, +1>(layer.planes[kPlaneDownLeft]);
    spreadPlane<true, -1>(layer.planes[kPlaneDownRight]);
    spreadPlane<false, -1>(layer.planes[kPlaneUpRight]);
    spreadPlane<false, +1>(layer.planes[kPlaneUpLeft]);
}

void fallPlanes(FadeLayer& layer) {
    for (int plane : {kPlaneDownLeft, kPlaneDownRight}) {
        for (std::uint8_t& bits : layer.planes[plane]) {
            // Bits move a row within their own column and drop out at the edge of the byte.
            bits = static_cast<std::uint8_t>(bits << 1);
        }
    }
    for (int plane : {kPlaneUpRight, kPlaneUpLeft}) {
        for (std::uint8_t& bits : layer.planes[plane]) {
            bits = static_cast<std::uint8_t>(bits >> 1);
        }
    }
}

void paintLayer(FadeLayer& layer, FadeSpeed speed, const PreviewInput& input, PreviewFrame& frame) {
    const PreviewKeyIndex& index = previewKeyIndex();
    for (std::size_t key = 0; key < kLitKeyCount; ++key) {
        const std::uint8_t level = fade(layer.levels[key], speed);
        // The faded level is stored back, so each call is one fade step and painting more often
        // fades faster.
        layer.levels[key] = level;
        const Colour colour =
            input.multiColour ? kExtendedWheel[layer.hues[key]] : input.effectColour;
        paintButton(frame, index.spiralButton[key], scaleColour(colour, level));
    }
}

}  // namespace tavrinex::lighting
