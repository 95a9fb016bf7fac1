/*
 * Plays the twinkle and the demonstration scripts by changing a fading layer and then painting it
 * once per tick. A script either strikes keys, setting level and hue itself, or sets bits in the
 * layer's planes and lets lightPlanes and then spreadPlanes or fallPlanes work on them. In the
 * ripples and the rain, new bits go in before lightPlanes, so they count in the same tick. Typing
 * and rain share the step counter in ScriptState.
 */
#include "lighting/preview_scripts.h"

namespace tavrinex::lighting {

namespace {

constexpr int kTopRow = 0;
// Column 9: the ripple of code 13 and the rain's hidden drop start there.
constexpr int kCentreColumn = 9;
constexpr int kHiddenRow = 6;
// The masks match a column whose only set bit is row 0 (value 1) or row 6 (value 64).
constexpr std::uint8_t kTopBit = 1U << kTopRow;
constexpr std::uint8_t kHiddenBit = 1U << kHiddenRow;

void strike(FadeLayer& layer, int key, std::uint8_t hue) {
    if (key >= 0) {
        layer.levels[key] = 255;
        layer.hues[key] = hue;
    }
}

// The hue of a struck key: the counter moved on by `step` in the
// multi-colour form, the shared hue otherwise.
std::uint8_t strikeHue(ScriptState& script, bool multiColour, int step) {
    if (!multiColour) {
        return script.sharedHue;
    }
    // The cast wraps the counter at 256: 250 + 11 becomes 5.
    script.hueCounter = static_cast<std::uint8_t>(script.hueCounter + step);
    return script.hueCounter;
}

// Row and column of a key's first cell in the grid.
struct Cell {
    int row = -1;
    int column = -1;
};

// Searches row by row and takes the first match; an id missing from the grid gives −1 for both row
// and column.
constexpr Cell firstCellOf(int controlId) {
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            if (kPreviewGrid[row][column] == controlId) {
                return {row, column};
            }
        }
    }
    return {};
}

// The typing script's landmarks: the key whose fading ends the pairs, the
// centre of the ripple and the corner whose fading ends the ripple.
constexpr int kPairsEndKey = spiralPosition(1066);
// The key is later an index into levels, where −1 would read outside the array, so a missing id
// stops the build.
static_assert(kPairsEndKey >= 0);
constexpr Cell kRippleCentre = firstCellOf(1053);
static_assert(kRippleCentre.row >= 0);
constexpr int kRippleEndKey = spiralPosition(1083);
static_assert(kRippleEndKey >= 0);

constexpr int kRainColumnJump = 7;
constexpr int kRainDropSpacing = 3;
constexpr int kRainDropsPerTick = 3;
constexpr int kTypingPairSteps = 31;

}  // namespace

int nextTwinklePosition(int& counter) {
    ++counter;
    // The counter moves before the read, so from 0 the first pick is entry 1, and entry 0 comes up
    // after the wrap.
    if (counter >= static_cast<int>(kTwinkleOrder.size())) {
        counter = 0;
    }
    return kTwinkleOrder[counter];
}

void runTwinkle(int& counter, FadeLayer& layer, const PreviewInput& input, const HueSource& hues,
                PreviewFrame& frame) {
    for (int pick = 0; pick < 3; ++pick) {
        const int key = nextTwinklePosition(counter);
        layer.levels[key] = 255;
        layer.hues[key] = hues();
    }
    paintLayer(layer, FadeSpeed::Normal, input, frame);
}

void seedCentreRipple(FadeLayer& layer) {
    layer.setBit(kCentreColumn, kHiddenRow);
}

void runCentreRipple(FadeLayer& layer, const PreviewInput& input, const HueSource& hues,
                     PreviewFrame& frame) {
    // A ripple that has run out at the top starts again there, one that has
    // run out below the grid starts again below it.
    const std::uint8_t bits = layer.columnBits(kCentreColumn);
    // This tests for equality, not for a single bit: a column holding 3 (rows 0 and 1) still has a
    // second bit set and is left alone.
    if (bits == kTopBit) {
        layer.setBit(kCentreColumn, kTopRow);
    } else if (bits == kHiddenBit) {
        layer.setBit(kCentreColumn, kHiddenRow);
    }
    lightPlanes(layer, input.multiColour, hues);
    spreadPlanes(layer);
    paintLayer(layer, FadeSpeed::Normal, input, frame);
}

void seedCornerRipple(FadeLayer& layer) {
    // A restart can find bits of the previous run in the planes; without clearing they would run
    // on beside the new ripple.
    layer.clearPlanes();
    layer.setBit(1, kTopRow);
}

void runCornerRipple(FadeLayer& layer, const PreviewInput& input, const HueSource& hues,
                     PreviewFrame& frame) {
    if (layer.columnBits(1) == kTopBit) {
        layer.setBit(1, kTopRow);
    }
    if (layer.columnBits(kGridColumns - 1) == kHiddenBit) {
        layer.setBit(kGridColumns - 1, kHiddenRow);
    }
    lightPlanes(layer, input.multiColour, hues);
    spreadPlanes(layer);
    paintLayer(layer, FadeSpeed::Normal, input, frame);
}

void seedRain(FadeLayer& layer) {
    layer.clearPlanes();
    layer.setBit(kCentreColumn, kHiddenRow);
}

void runRain(ScriptState& script, FadeLayer& layer, const PreviewInput& input,
             const HueSource& hues, PreviewFrame& frame) {
    // The column carries over between ticks. From 0 with 23 columns it jumps to 7 and drops at 10,
    // 13 and 16; the next tick wraps to 0 and drops at 3, 6 and 9.
    int& column = script.step;
    const auto advance = [&column](int by) {
        column += by;
        // One subtraction is enough even for 31, the count typing leaves after its pairs: 31 + 7
        // is 38, which becomes 15.
        if (column >= kGridColumns) {
            column -= kGridColumns;
        }
    };
    advance(kRainColumnJump);
    for (int drop = 0; drop < kRainDropsPerTick; ++drop) {
        advance(kRainDropSpacing);
        layer.setBit(column, kTopRow);
    }
    lightPlanes(layer, input.multiColour, hues);
    fallPlanes(layer);
    paintLayer(layer, FadeSpeed::Normal, input, frame);
}

void runTyping(ScriptState& script, FadeLayer& layer, const PreviewInput& input,
               const HueSource& hues, PreviewFrame& frame) {
    const PreviewKeyIndex& index = previewKeyIndex();
    // Moves once a tick in both colour forms. From 0, the first two keys of a multi-colour row
    // then get hues 12 and 23.
    script.hueCounter = static_cast<std::uint8_t>(script.hueCounter + 1);
    switch (script.typingState) {
        case 0:
            // The rain shares the step counter; a count it left beyond the
            // rows starts them over.
            if (script.step >= static_cast<int>(kTypingRowCount)) {
                script.step = 0;
            }
            for (std::int16_t key : index.typingRowSpirals[script.step]) {
                if (key >= 0) {
                    strike(layer, key, strikeHue(script, input.multiColour, 11));
                }
            }
            if (++script.step == static_cast<int>(kTypingRowCount)) {
                script.step = 0;
                script.typingState = 1;
            }
            break;
        case 1:
            if (script.step < kTypingPairSteps) {
                // The remainder repeats the pair table until 31 steps are done. In the
                // multi-colour form a −1 in a pair strikes nothing but still moves the hue on.
                const auto& pair = index.typingPairSpirals[script.step % kTypingPairCount];
                strike(layer, pair[0], strikeHue(script, input.multiColour, 1));
                strike(layer, pair[1], strikeHue(script, input.multiColour, 1));
                ++script.step;
            } else if (layer.levels[kPairsEndKey] == 0) {
                script.typingState = 2;
                script.step = 0;
            }
            break;
        case 2:
            layer.setBit(kRippleCentre.column, kRippleCentre.row);
            script.typingState = 3;
            break;
        case 3:
            lightPlanes(layer, input.multiColour, hues);
            spreadPlanes(layer);
            // Reaching the corner ends the movement: state 4 no longer touches the planes and
            // waits for the corner's level to fall to 0.
            if (layer.levels[kRippleEndKey] != 0) {
                script.typingState = 4;
            }
            break;
        default:
            if (layer.levels[kRippleEndKey] == 0) {
                script.typingState = 0;
                script.step = 0;
            }
            break;
    }
    // Runs in every state, because the waits in states 1 and 4 end only when levels have faded.
    paintLayer(layer, FadeSpeed::Fast, input, frame);
}

}  // namespace tavrinex::lighting
