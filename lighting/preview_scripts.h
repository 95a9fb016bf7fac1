#pragma once
// The effects the preview plays on fading layers: the twinkle, and the fixed
// demonstration scripts of the reactive effects (ripples, rain, typing),
// which run on their own rather than on real key presses.

#include <cstdint>

#include "lighting/fade_layer.h"
#include "lighting/preview.h"

namespace tavrinex::lighting {

// The state of the typing script. Its step counter doubles as the rain's
// column counter.
struct ScriptState {
    int typingState = 0;  // 0 rows, 1 pairs, 2 seed the ripple, 3 ripple, 4 wait
    int step = 0;
    std::uint8_t hueCounter = 0;
    std::uint8_t sharedHue = 0;  // the hue of every struck key in the single-colour form
};

// Code 10: the twinkle advances its pick counter (0–105, wrapping to 0) and
// returns the spiral position the new value picks.
int nextTwinklePosition(int& counter);
// Code 10: three picks a tick light their keys with random hues.
void runTwinkle(int& counter, FadeLayer& layer, const PreviewInput& input, const HueSource& hues,
                PreviewFrame& frame);

// Code 13 starts its ripple below the space bar; the layer keeps it for the
// whole run.
void seedCentreRipple(FadeLayer& layer);
// Code 13: ripples bounce between the bottom and the top of column 9.
void runCentreRipple(FadeLayer& layer, const PreviewInput& input, const HueSource& hues,
                     PreviewFrame& frame);

// Code 16 starts its ripple afresh in the top left corner.
void seedCornerRipple(FadeLayer& layer);
// Code 16: a new ripple starts in the top left corner whenever only the top
// bit is left in column 1, and one below the bottom right corner whenever
// only the hidden row is left in column 22.
void runCornerRipple(FadeLayer& layer, const PreviewInput& input, const HueSource& hues,
                     PreviewFrame& frame);

// Code 15 starts afresh with one drop below column 9, which rises.
void seedRain(FadeLayer& layer);
// Code 15: three drops a tick start in the top row and fall.
void runRain(ScriptState& script, FadeLayer& layer, const PreviewInput& input,
             const HueSource& hues, PreviewFrame& frame);

// Code 14: rows of keys, then pairs, are struck; when they have faded a
// ripple runs from key 1053 to the bottom left corner, and the script starts
// over once that corner has faded.
void runTyping(ScriptState& script, FadeLayer& layer, const PreviewInput& input,
               const HueSource& hues, PreviewFrame& frame);

}  // namespace tavrinex::lighting
