#pragma once
// The key buttons of the main window that show lighting colours: the 106
// key buttons, the nine G-key buttons and the Fn button, each with its LED.

#include <array>
#include <cstddef>

#include "model/key_tables.h"

namespace tavrinex::lighting {

struct LightingButton {
    int controlId;
    model::LedIndex led;  // model::kNoLed for the key without a light
};

inline constexpr std::size_t kLightingButtonCount = 116;
inline constexpr std::size_t kMainKeyButtonCount = 106;

// The 106 key buttons in key-button table order, then G1–G9, then Fn.
const std::array<LightingButton, kLightingButtonCount>& lightingButtons();
// Index of a button in lightingButtons(); −1 for any other id.
int lightingButtonIndex(int controlId);

}  // namespace tavrinex::lighting
