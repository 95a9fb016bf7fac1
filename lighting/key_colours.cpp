/*
 * Puts the colour table on the key buttons and carries edits of keys, colours and tool into the
 * shared LightingState, the buttons, the keyboard and the user colour file. A painted key goes
 * through SendKeyColour, which updates table and keyboard together, while a new base colour is put
 * into the table here and then sent as a batch. The base flags tie the two together: painting sets
 * or clears them, and a base colour change follows them to find its keys.
 */
#include "lighting/key_colours.h"

#include <utility>
#include <vector>

#include "lighting/effect_list.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_view.h"
#include "lighting/user_colour_file.h"

namespace tavrinex::lighting {

void ShowKeyColours() {
    LightingView* view = lightingView();
    if (view == nullptr) {
        return;
    }
    const LightingState& state = lightingState();
    for (const LightingButton& button : lightingButtons()) {
        view->showKeyColour(button.controlId,
                            state.keyColours.colourAt(state.profileIndex(), button.led));
    }
}

void ClearKeyColours() {
    LightingView* view = lightingView();
    if (view == nullptr) {
        return;
    }
    for (const LightingButton& button : lightingButtons()) {
        view->showKeyColour(button.controlId, kBlack);
    }
}

bool PaintKey(int controlId) {
    LightingState& state = lightingState();
    if (!state.panelOpen || state.effect != kPerKeyEffect ||
        !state.effectList.offers(kPerKeyEffect)) {
        return false;
    }
    // The index addresses both lightingButtons() and baseColourFlags, so an id that belongs to no
    // lighting button has to stop here.
    const int index = lightingButtonIndex(controlId);
    if (index < 0) {
        return false;
    }
    const int led = lightingButtons()[static_cast<std::size_t>(index)].led;
    if (!KeyColourTable::holds(led)) {
        return false;
    }
    const bool base = state.tool == 1;
    const Colour colour = base ? state.baseColour : state.brushColour;
    const int profile = state.profileIndex();
    state.setBaseColourFlag(index, profile, base);
    if (LightingView* view = lightingView()) {
        view->showKeyColour(controlId, colour);
    }
    // SendKeyColour also stores the colour in the key colour table, which is why the table is not
    // set here.
    SendKeyColour(led, colour);
    WriteKeyEntry(profile, state.selectedUserMode, led, colour, base);
    return true;
}

void ChangeBrushColour(Colour colour) {
    LightingState& state = lightingState();
    state.brushColour = colour & 0xFFFFFF;
    WriteModeSettings(state.profileIndex(), state.selectedUserMode);
}

void ChangeBaseColour(Colour colour) {
    LightingState& state = lightingState();
    colour &= 0xFFFFFF;
    // Compared after masking, so 0xFF102030 counts as equal to a stored 0x102030 and causes no
    // writes.
    if (colour == state.baseColour) {
        return;
    }
    state.baseColour = colour;
    const int profile = state.profileIndex();
    WriteModeSettings(profile, state.selectedUserMode);

    LightingView* view = lightingView();
    std::vector<std::pair<int, KeyEntry>> entries;
    std::vector<int> leds;
    const auto& buttons = lightingButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const int led = buttons[i].led;
        if (state.baseColourFlag(static_cast<int>(i), profile) != 1 ||
            !KeyColourTable::holds(led)) {
            continue;
        }
        // SendKeyColours only reads the table, so without this step it would send the old colours
        // again.
        state.keyColours.setColour(profile, led, colour);
        if (view != nullptr) {
            view->showKeyColour(buttons[i].controlId, colour);
        }
        entries.emplace_back(led, KeyEntry{colour, true});
        leds.push_back(led);
    }
    // The repainted keys alone go to the keyboard: its other colours may be
    // ones this computer does not know.
    static_cast<void>(SendKeyColours(profile, leds));
    // One write of the file for every repainted key.
    WriteKeyEntries(profile, state.selectedUserMode, entries);
}

void ChangeTool(int tool) {
    LightingState& state = lightingState();
    // Any value other than 1 selects the brush: 7 is stored as 0.
    state.tool = tool == 1 ? 1 : 0;
    WriteModeSettings(state.profileIndex(), state.selectedUserMode);
}

void RecomputeBaseColourFlags() {
    LightingState& state = lightingState();
    const auto& buttons = lightingButtons();
    for (int profile = 0; profile < kProfileCount; ++profile) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // A key without a light reads black, so a black base colour would otherwise mark it as
            // base-coloured.
            if (!KeyColourTable::holds(buttons[i].led)) {
                continue;
            }
            state.setBaseColourFlag(
                static_cast<int>(i), profile,
                state.keyColours.colourAt(profile, buttons[i].led) == state.baseColour);
        }
    }
}

}  // namespace tavrinex::lighting
