#include "lighting/lighting_buttons.h"

namespace tavrinex::lighting {
namespace {

std::array<LightingButton, kLightingButtonCount> buildButtons() {
    std::array<LightingButton, kLightingButtonCount> buttons{};
    std::size_t i = 0;
    for (const model::KeyButton& button : model::keyButtonTable()) {
        buttons[i++] = {button.controlId, button.led};
    }
    for (int id : model::gKeyButtonTable()) {
        buttons[i++] = {id, model::kGKeyLed};
    }
    buttons[i] = {model::kFnButtonId, model::kFnLed};
    return buttons;
}

}  // namespace

const std::array<LightingButton, kLightingButtonCount>& lightingButtons() {
    static const std::array<LightingButton, kLightingButtonCount> buttons = buildButtons();
    return buttons;
}

int lightingButtonIndex(int controlId) {
    const auto& buttons = lightingButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].controlId == controlId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace tavrinex::lighting
