#include "lighting/preview.h"

#include <random>
#include <utility>

#include "lighting/fade_layer.h"
#include "lighting/lighting_buttons.h"
#include "lighting/lighting_state.h"
#include "lighting/preview_painters.h"
#include "lighting/preview_scripts.h"
#include "model/key_tables.h"

namespace tavrinex::lighting {

namespace {

static_assert(kPreviewButtonCount == kLightingButtonCount);

std::array<int, kPreviewButtonCount> buildButtonIds() {
    std::array<int, kPreviewButtonCount> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = lightingButtons()[i].controlId;
    }
    return ids;
}

// A uniform hue 0–254 from a generator seeded once.
class RandomHues {
  public:
    RandomHues() : generator_(std::random_device{}()) {}
    std::uint8_t operator()() { return static_cast<std::uint8_t>(distribution_(generator_)); }

  private:
    std::minstd_rand generator_;
    std::uniform_int_distribution<int> distribution_{0, 254};
};

}  // namespace

const std::array<int, kPreviewButtonCount>& previewButtonIds() {
    static const std::array<int, kPreviewButtonCount> ids = buildButtonIds();
    return ids;
}

int previewButtonIndex(int controlId) {
    return lightingButtonIndex(controlId);
}

PreviewInput previewInputOf(const LightingState& state) {
    return {state.panelOpen, state.effect, state.direction, state.multiColour,
            state.effectColour};
}

std::optional<Colour> PreviewFrame::colourOf(int controlId) const {
    const int index = previewButtonIndex(controlId);
    if (index < 0 || !painted[static_cast<std::size_t>(index)]) {
        return std::nullopt;
    }
    return colours[static_cast<std::size_t>(index)];
}

HueSource defaultHueSource() {
    return RandomHues{};
}

// Everything the preview keeps between ticks. Layer A belongs to code 16,
// B to code 13, C to code 14, D to codes 10 and 15.
class PreviewEngine {
  public:
    explicit PreviewEngine(HueSource hues) : hues_(std::move(hues)) { seedCentreRipple(layerB_); }

    void tick(const PreviewInput& input, PreviewFrame& frame) {
        frame.unchanged = true;
        frame.painted.reset();
        frame.colours.fill(kBlack);
        // A hue source that called back into the preview finds it busy.
        if (!input.panelOpen || running_) {
            return;
        }
        running_ = true;
        if (!initialised_) {
            initialise();
        }
        frame.unchanged = !paint(input, frame);
        running_ = false;
    }

    void restart() { initialised_ = false; }

  private:
    // A restart starts the typing script, the twinkle's and the rain's layer
    // and the corner ripple afresh; the phases, the pick counter and the
    // layers of the centre ripple and the typing keep running.
    void initialise() {
        script_ = ScriptState{};
        layerA_.clearKeys();
        layerD_.clearKeys();
        seedRain(layerD_);
        seedCornerRipple(layerA_);
        initialised_ = true;
    }

    // Paints the frame for the effect; false when the buttons keep what they
    // show.
    bool paint(const PreviewInput& input, PreviewFrame& frame) {
        switch (input.effect) {
            case 1:
                paintColumnWave(phases_.columnWave, input, frame);
                break;
            case 2:
                paintColumnPulse(phases_.columnPulse, input, frame);
                break;
            case 3:
                paintSpiralWave(phases_.spiralWave, input, frame);
                break;
            case 4:
                paintWheel(phases_.wheel, input, frame);
                break;
            case 5:
                paintBreath(phases_.breath, input, frame);
                break;
            case 6:
                paintStillColumns(input, frame);
                break;
            case 10:
                runTwinkle(twinkleCounter_, layerD_, input, hues_, frame);
                break;
            case 11:
                colourCycle_.paint(frame);
                break;
            case 12:
                paintRowWheel(phases_.rows, input, frame);
                break;
            case 13:
                runCentreRipple(layerB_, input, hues_, frame);
                break;
            case 14:
                runTyping(script_, layerC_, input, hues_, frame);
                break;
            case 15:
                runRain(script_, layerD_, input, hues_, frame);
                break;
            case 16:
                runCornerRipple(layerA_, input, hues_, frame);
                break;
            case 18:
                paintRings(phases_.rings, input, frame);
                break;
            case 20:
                // The panel shows the per-key colours itself.
                return false;
            default:
                // 7, 8, 9, 17 and any effect without an animation.
                paintAllBlack(frame);
                break;
        }
        return true;
    }

    HueSource hues_;
    bool initialised_ = false;
    bool running_ = false;
    PainterPhases phases_;
    ColourCycle colourCycle_;
    int twinkleCounter_ = 0;
    ScriptState script_;
    FadeLayer layerA_;
    FadeLayer layerB_;
    FadeLayer layerC_;
    FadeLayer layerD_;
};

Preview::Preview(HueSource hues) : engine_(std::make_unique<PreviewEngine>(std::move(hues))) {}

Preview::~Preview() = default;

void Preview::tick(const PreviewInput& input, PreviewFrame& frame) {
    engine_->tick(input, frame);
}

void Preview::restart() {
    engine_->restart();
}

Preview& preview() {
    static Preview instance;
    return instance;
}

}  // namespace tavrinex::lighting
