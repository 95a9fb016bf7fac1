/*
 * Translates the key tables from control ids into indices once, so that painters and scripts need
 * no search per tick. The result holds two kinds of number: button indices, which address a
 * PreviewFrame, and spiral positions, which address a fading layer. Using one in place of the
 * other would hit the wrong key.
 */
#include "lighting/preview_tables.h"

#include "lighting/preview.h"

namespace tavrinex::lighting {

namespace {

// An id of 0 marks an empty slot and becomes −1, which paintButton skips.
std::int16_t buttonOf(int controlId) {
    return static_cast<std::int16_t>(controlId == 0 ? -1 : previewButtonIndex(controlId));
}

std::int16_t spiralOf(int controlId) {
    return static_cast<std::int16_t>(controlId == 0 ? -1 : spiralPosition(controlId));
}

PreviewKeyIndex buildKeyIndex() {
    PreviewKeyIndex index;
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            const int id = kPreviewGrid[row][column];
            index.cellButton[row][column] = buttonOf(id);
            index.cellSpiral[row][column] = spiralOf(id);
        }
    }
    for (std::size_t k = 0; k < kLitKeyCount; ++k) {
        index.spiralButton[k] = buttonOf(kSpiralOrder[k]);
    }
    for (std::size_t ring = 0; ring < kRingCount; ++ring) {
        for (std::size_t i = 0; i < kRingWidth; ++i) {
            index.ringButtons[ring][i] = buttonOf(kRingTable[ring][i]);
        }
    }
    for (std::size_t row = 0; row < kTypingRowCount; ++row) {
        for (std::size_t i = 0; i < kTypingRowWidth; ++i) {
            index.typingRowSpirals[row][i] = spiralOf(kTypingRows[row][i]);
        }
    }
    for (std::size_t pair = 0; pair < kTypingPairCount; ++pair) {
        for (std::size_t i = 0; i < 2; ++i) {
            index.typingPairSpirals[pair][i] = spiralOf(kTypingPairs[pair][i]);
        }
    }
    return index;
}

}  // namespace

const PreviewKeyIndex& previewKeyIndex() {
    // Built on the first call, so it does not depend on the order of static initialisation.
    static const PreviewKeyIndex index = buildKeyIndex();
    return index;
}

}  // namespace tavrinex::lighting
