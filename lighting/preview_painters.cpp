/*
 * Turns a phase, a set of hues or a fixed pattern into key colours for one tick. A moving painter
 * steps its phase or hues first, then reads a wheel or curve entry, usually at the phase plus an
 * offset for the key's place, and writes the colour through paintButton. The places come from
 * previewKeyIndex() as columns, rows, rings or the spiral. Phases outlive an effect change, so a
 * painter may meet a value that its other colour form left behind.
 */
#include "lighting/preview_painters.h"

namespace tavrinex::lighting {

namespace {

constexpr int kWheelSize = static_cast<int>(kColourWheel.size());
constexpr int kWaveSize = static_cast<int>(kWaveCurve.size());
constexpr int kPulseCycle = 128;
constexpr int kBreathSize = static_cast<int>(kBreathCurve.size());

// Any non-zero direction counts as forward here, not just 0xFF.
bool forwardOf(const PreviewInput& input) {
    return input.direction != 0;
}

// Paints every cell of the grid, row by row, in the colour of its column. A
// key filling two cells ends in the colour of its right cell.
void paintColumns(PreviewFrame& frame, const std::array<Colour, kGridColumns>& columns) {
    const PreviewKeyIndex& index = previewKeyIndex();
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            // Empty cells hold −1, which paintButton ignores.
            paintButton(frame, index.cellButton[row][column], columns[column]);
        }
    }
}

// Goes through the spiral table, not the grid; buttons outside that table stay unmarked.
void paintEveryKey(PreviewFrame& frame, Colour colour) {
    for (std::int16_t button : previewKeyIndex().spiralButton) {
        paintButton(frame, button, colour);
    }
}

}  // namespace

void paintAllBlack(PreviewFrame& frame) {
    // The marks are what make forEach pass the black on; the fill alone would show nothing.
    frame.painted.set();
    frame.colours.fill(kBlack);
}

ColourCycle::ColourCycle() {
    // Neighbours along the spiral start 33 steps apart on the wheel.
    int hue = 0;
    for (std::uint8_t& start : hues_) {
        hue += 33;
        // A start equal to the wheel's size is kept; paint adds 3 and resets to 0 before it uses
        // the hue as an index.
        if (hue > kWheelSize) {
            hue -= kWheelSize;
        }
        start = static_cast<std::uint8_t>(hue);
    }
}

void ColourCycle::paint(PreviewFrame& frame) {
    const PreviewKeyIndex& index = previewKeyIndex();
    for (std::size_t key = 0; key < kLitKeyCount; ++key) {
        int hue = hues_[key] + 3;
        if (hue >= kWheelSize) {
            // The reset drops the overshoot, so after its first lap a key steps through 0, 3, 6
            // and so on, whatever its start.
            hue = 0;
        }
        hues_[key] = static_cast<std::uint8_t>(hue);
        paintButton(frame, index.spiralButton[key], kColourWheel[hue]);
    }
}

void paintColumnWave(int& phase, const PreviewInput& input, PreviewFrame& frame) {
    std::array<Colour, kGridColumns> columns{};
    if (input.multiColour) {
        phase = stepPhase(forwardOf(input), phase, 9, kWheelSize);
        for (int c = 0; c < kGridColumns; ++c) {
            // Step and column offset are both 9, so going forward column c takes the colour column
            // c + 1 had a tick before: from phase 0 to 9, column 2 moves from entry 18 to entry
            // 27.
            columns[c] = kColourWheel[(phase + 9 * c) % kWheelSize];
        }
    } else {
        // The multi-colour form may have left the phase beyond the wave.
        phase = stepPhase(forwardOf(input), phase % kWaveSize, 7, kWaveSize);
        for (int c = 0; c < kGridColumns; ++c) {
            columns[c] = scaleColour(input.effectColour, kWaveCurve[(phase + 7 * c) % kWaveSize]);
        }
    }
    paintColumns(frame, columns);
}

void paintColumnPulse(int& phase, const PreviewInput& input, PreviewFrame& frame) {
    std::array<Colour, kGridColumns> columns{};
    if (input.multiColour) {
        phase = stepPhase(forwardOf(input), phase, 4, kWheelSize);
        for (int c = 0; c < kGridColumns; ++c) {
            columns[c] = kColourWheel[(phase + 5 * c) % kWheelSize];
        }
    } else {
        // The pulse itself always advances; the direction only decides which
        // way the columns trail it.
        phase = stepPhase(true, phase, 4, kPulseCycle);
        // Only 0xFF counts up here; other non-zero values, which are forward in the multi-colour
        // form, count down.
        const bool up = input.direction == 0xFF;
        int i = phase;
        for (int c = 0; c < kGridColumns; ++c) {
            if (up) {
                i += 5;
                // The test lets i rest on 128, so the curve must have an entry 128: phase 108
                // reaches it at the fourth column, while phase 124 gives 129 and wraps to 1.
                if (i > kPulseCycle) {
                    i -= kPulseCycle;
                }
            } else {
                i -= 5;
                if (i < 0) {
                    i += kPulseCycle;
                }
            }
            columns[c] = scaleColour(input.effectColour, kPulseCurve[i]);
        }
    }
    paintColumns(frame, columns);
}

void paintSpiralWave(int& phase, const PreviewInput& input, PreviewFrame& frame) {
    const PreviewKeyIndex& index = previewKeyIndex();
    if (input.multiColour) {
        phase = stepPhase(forwardOf(input), phase, 4, kWheelSize);
        for (int k = 0; k < static_cast<int>(kLitKeyCount); ++k) {
            paintButton(frame, index.spiralButton[k], kColourWheel[(phase + 5 * k) % kWheelSize]);
        }
    } else {
        // stepPhase wraps only once, so a phase left by the multi-colour form is first reduced to
        // the wave's length.
        phase = stepPhase(forwardOf(input), phase % kWaveSize, 4, kWaveSize);
        for (int k = 0; k < static_cast<int>(kLitKeyCount); ++k) {
            const std::uint8_t level = kWaveCurve[(phase + 5 * k) % kWaveSize];
            paintButton(frame, index.spiralButton[k], scaleColour(input.effectColour, level));
        }
    }
}

void paintWheel(int& phase, const PreviewInput& input, PreviewFrame& frame) {
    phase = stepPhase(forwardOf(input), phase, 2, kWheelSize);
    paintEveryKey(frame, kColourWheel[phase]);
}

void paintBreath(int& phase, const PreviewInput& input, PreviewFrame& frame) {
    phase = stepPhase(forwardOf(input), phase, 2, kBreathSize);
    const std::uint8_t level = kBreathCurve[phase];
    if (!input.multiColour) {
        paintEveryKey(frame, scaleColour(input.effectColour, level));
        return;
    }
    std::array<Colour, kGridColumns> columns{};
    for (int c = 0; c < kGridColumns; ++c) {
        // No remainder is taken: the last column reads entry 7 × (kGridColumns − 1), which must
        // lie inside the wheel.
        columns[c] = scaleColour(kColourWheel[7 * c], level);
    }
    paintColumns(frame, columns);
}

void paintStillColumns(const PreviewInput& input, PreviewFrame& frame) {
    if (!input.multiColour) {
        paintEveryKey(frame, input.effectColour);
        return;
    }
    std::array<Colour, kGridColumns> columns{};
    for (int c = 0; c < kGridColumns - 1; ++c) {
        columns[c] = kColourWheel[9 * c];
    }
    // The last column closes the circle with the colour of the first.
    columns[kGridColumns - 1] = kColourWheel[0];
    paintColumns(frame, columns);
}

void paintRowWheel(int& phase, const PreviewInput& input, PreviewFrame& frame) {
    phase = stepPhase(forwardOf(input), phase, 3, kWheelSize);
    const PreviewKeyIndex& index = previewKeyIndex();
    for (int row = 0; row < kGridRows; ++row) {
        // Rows lie 32 entries apart: at phase 10, row 2 reads entry 74.
        const Colour colour = kColourWheel[(phase + 32 * row) % kWheelSize];
        for (int column = 0; column < kGridColumns; ++column) {
            paintButton(frame, index.cellButton[row][column], colour);
        }
    }
}

void paintRings(int& phase, const PreviewInput& input, PreviewFrame& frame) {
    // Unlike the other phases this one may rest on the wheel's size itself
    // when running backwards.
    if (forwardOf(input)) {
        phase += 2;
        if (phase >= kWheelSize) {
            phase = 0;
        }
    } else {
        phase -= 2;
        if (phase < 0) {
            phase = kWheelSize;
        }
    }
    const PreviewKeyIndex& index = previewKeyIndex();
    for (int ring = 0; ring < static_cast<int>(kRingCount); ++ring) {
        // The remainder lets the phase equal the wheel's size, which then reads entry 0 plus the
        // offset. Ring 0 is 21 entries ahead of the phase and ring 2 is 63 ahead.
        const Colour colour = kColourWheel[(phase + 21 * (ring + 1)) % kWheelSize];
        for (std::int16_t button : index.ringButtons[ring]) {
            paintButton(frame, button, colour);
        }
    }
}

}  // namespace tavrinex::lighting
