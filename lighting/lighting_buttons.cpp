/*
 * Joins the separate key tables of the model into one button list and finds a button's place in it
 * by control id. That place is also the index of the base colour flags in the lighting state, so
 * the order matters beyond this list.
 */
#include "lighting/lighting_buttons.h"

#include <cstdint>

namespace tavrinex::lighting {
namespace {

// The three sources must add up to kLightingButtonCount, 106 + 9 + 1 = 116, as the index is not
// checked while filling. All G-key buttons get the same LED.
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
    // Every button id lies in 1000–1255: one table look-up per call, as the
    // preview asks for each painted cell.
    constexpr int kFirstId = 1000;
    constexpr int kIdCount = 256;
    static const std::array<std::int16_t, kIdCount> indexes = [] {
        std::array<std::int16_t, kIdCount> table{};
        // −1 marks a free slot, since 0 is the index of the first button.
        table.fill(-1);
        const auto& buttons = lightingButtons();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const int slot = buttons[i].controlId - kFirstId;
            if (slot >= 0 && slot < kIdCount) {
                table[static_cast<std::size_t>(slot)] = static_cast<std::int16_t>(i);
            }
        }
        return table;
    }();
    const int slot = controlId - kFirstId;
    if (slot >= 0 && slot < kIdCount) {
        return indexes[static_cast<std::size_t>(slot)];
    }
    // Ids outside the table's range are searched one by one, so the range affects speed and not
    // the result.
    const auto& buttons = lightingButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].controlId == controlId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace tavrinex::lighting
