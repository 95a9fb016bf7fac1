#pragma once
// The on-screen preview of the lighting effects: every 50 ms tick computes
// the colour each key button of the main window shows for the selected
// effect. Pure code: the window's timer calls `tick` and draws the frame.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "lighting/colour.h"

namespace tavrinex::lighting {

// What the preview reads of the lighting state.
struct PreviewInput {
    bool panelOpen = false;
    int effect = 0;     // effect code
    int direction = 0;  // 0xFF first direction, 0 second, any other value as read
    bool multiColour = false;
    Colour effectColour = 0;
};

struct LightingState;
// The preview's view of the lighting state.
PreviewInput previewInputOf(const LightingState& state);

// The key buttons a frame can paint: the 106 key buttons, the nine G-key
// buttons and the Fn button.
inline constexpr std::size_t kPreviewButtonCount = 116;
const std::array<int, kPreviewButtonCount>& previewButtonIds();
// Index of a button in previewButtonIds(); −1 for any other id.
int previewButtonIndex(int controlId);

// One tick's result. `unchanged`: the key buttons keep what they show (panel
// closed, or the per-key effect whose colours the panel shows itself).
// Otherwise the buttons marked in `painted` show `colours`; a key that fills
// two cells of the grid shows the colour it was painted last.
struct PreviewFrame {
    bool unchanged = true;
    std::bitset<kPreviewButtonCount> painted;
    std::array<Colour, kPreviewButtonCount> colours{};

    std::optional<Colour> colourOf(int controlId) const;
    template <typename Function>
    void forEach(Function&& function) const {
        for (std::size_t i = 0; i < kPreviewButtonCount; ++i) {
            if (painted[i]) {
                function(previewButtonIds()[i], colours[i]);
            }
        }
    }
};

// Pseudo-random hues for the twinkle, ripple, rain and typing effects:
// uniform 0–254.
using HueSource = std::function<std::uint8_t()>;
HueSource defaultHueSource();

class PreviewEngine;

// The preview of one program run: painter phases, counters and fading
// layers persist across effect changes for as long as the object lives.
class Preview {
  public:
    explicit Preview(HueSource hues = defaultHueSource());
    ~Preview();
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    // One tick of the window's timer. With the panel closed nothing is
    // painted; otherwise the preview reinitialises when restarted, then the
    // painter of `input.effect` runs.
    void tick(const PreviewInput& input, PreviewFrame& frame);
    // Called when the effect changes: the next tick reinitialises.
    void restart();

  private:
    std::unique_ptr<PreviewEngine> engine_;
};

// The process-wide preview of the main window.
Preview& preview();

// The timer's periods: the first tick after the window opens, then every tick.
inline constexpr int kPreviewFirstDelayMs = 100;
inline constexpr int kPreviewPeriodMs = 50;
inline constexpr int kPreviewTimerId = 1052;

}  // namespace tavrinex::lighting
