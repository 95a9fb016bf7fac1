#pragma once
// The painters of the effects that follow a phase or a fixed pattern: colour
// bands, waves, pulses, breathing, rows, rings and the per-key colour cycle.
// Each paints the keys of the grid into a frame.

#include <array>
#include <cstdint>

#include "lighting/preview.h"
#include "lighting/preview_tables.h"

namespace tavrinex::lighting {

// Marks a button of the frame (an index into previewButtonIds()) as showing
// `colour`; a negative index paints nothing.
inline void paintButton(PreviewFrame& frame, int index, Colour colour) {
    if (index >= 0) {
        frame.painted.set(static_cast<std::size_t>(index));
        frame.colours[static_cast<std::size_t>(index)] = colour;
    }
}

// Every button of the frame black: the effects the preview does not animate.
void paintAllBlack(PreviewFrame& frame);

// One step round a cycle of `modulus`: forward adds `step`, backward takes
// it away, wrapping once.
constexpr int stepPhase(bool forward, int phase, int step, int modulus) {
    if (forward) {
        phase += step;
        return phase >= modulus ? phase - modulus : phase;
    }
    phase -= step;
    return phase < 0 ? phase + modulus : phase;
}

// The phase of every painter; each survives effect changes. The single- and
// multi-colour forms of an effect share one phase.
struct PainterPhases {
    int columnWave = 0;   // code 1
    int columnPulse = 0;  // code 2
    int spiralWave = 0;   // code 3
    int wheel = 0;        // code 4
    int breath = 0;       // code 5
    int rows = 0;         // code 12
    int rings = 0;        // code 18
};

// Code 11: every key walks the colour wheel from its own starting hue.
class ColourCycle {
  public:
    ColourCycle();
    void paint(PreviewFrame& frame);

  private:
    std::array<std::uint8_t, kLitKeyCount> hues_{};
};

// Code 1: colour bands or a brightness wave moving along the columns.
void paintColumnWave(int& phase, const PreviewInput& input, PreviewFrame& frame);
// Code 2: colour bands or brightness pulses moving along the columns.
void paintColumnPulse(int& phase, const PreviewInput& input, PreviewFrame& frame);
// Code 3: colour bands or a brightness wave along the spiral of keys.
void paintSpiralWave(int& phase, const PreviewInput& input, PreviewFrame& frame);
// Code 4: all keys in one colour walking round the wheel.
void paintWheel(int& phase, const PreviewInput& input, PreviewFrame& frame);
// Code 5: all keys breathing, in column colours or the effect colour.
void paintBreath(int& phase, const PreviewInput& input, PreviewFrame& frame);
// Code 6: still column colours, or every key in the effect colour.
void paintStillColumns(const PreviewInput& input, PreviewFrame& frame);
// Code 12: a colour band per row moving up or down.
void paintRowWheel(int& phase, const PreviewInput& input, PreviewFrame& frame);
// Code 18: rings round key 1052 spreading out or closing in.
void paintRings(int& phase, const PreviewInput& input, PreviewFrame& frame);

}  // namespace tavrinex::lighting
