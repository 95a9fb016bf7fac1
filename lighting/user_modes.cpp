/*
 * Moves user modes between the profile's colour file, the shared lighting state, the panel and the
 * keyboard. loadModeColours does the common part, filling the key colour table and base flags from
 * the file's selected mode; LoadUserMode adds the settings, and ApplyUserMode then sends the
 * table. The selected mode is taken from the file each time, so a switch has to be written there
 * before it is loaded. The view may be absent, in which case the state is still updated.
 */
#include "lighting/user_modes.h"

#include <numeric>
#include <vector>

#include "app/language_texts.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_view.h"
#include "lighting/user_colour_file.h"
#include "platform/private_profile.h"

namespace tavrinex::lighting {

// A file holding the English default name, for example, is shown with the current language's name
// for that mode, while an edited name matches no default and is returned unchanged.
std::string userModeDisplayName(int profile, int mode) {
    const std::string stored = ReadModeName(profile, mode);
    const std::string key = "UserMode" + std::to_string(mode);
    // Empty and "#Error" texts are failed lookups here and never count as a default name, even if
    // the file holds the same text.
    const auto names = [&stored](const std::string& text) {
        return !text.empty() && text != "#Error" && text == stored;
    };
    bool isDefault = names(
        platform::iniReadString(userColourTemplate(), "MODENAME", std::to_string(mode), "", 256));
    // All shipped languages are compared, because the stored default may be in another language
    // than the one now shown.
    for (int language = 0; language < kShippedLanguageCount && !isDefault; ++language) {
        isDefault = names(GetLightText(key, language));
    }
    const std::string shown = GetLightText(key, GetLanguageIndex());
    return isDefault && !shown.empty() && shown != "#Error" ? shown : stored;
}

void RefillUserModeList() {
    const LightingState& state = lightingState();
    const int profile = state.profileIndex();
    LightingView* view = lightingView();
    if (view == nullptr) {
        return;
    }
    view->clearUserModeList();
    for (int mode = 0; mode < kUserModeCount; ++mode) {
        view->insertUserModeName(mode, userModeDisplayName(profile, mode));
    }
    view->setUserModeSelection(ReadPresentMode(profile));
}

namespace {

// The colours and base flags of `profile`'s selected mode into the table and
// onto the buttons; the mode's index.
int loadModeColours(int profile) {
    LightingState& state = lightingState();
    const int mode = ReadPresentMode(profile);
    const auto& buttons = lightingButtons();
    // The 106 key buttons, then Fn; the G keys' shared LED is only painted.
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // Fn lies beyond the main key buttons, so it is recognised by its LED and not by its
        // position.
        const bool fn = buttons[i].led == model::kFnLed;
        if (i >= kMainKeyButtonCount && !fn) {
            continue;
        }
        const KeyEntry entry = ReadKeyEntry(profile, mode, buttons[i].led);
        // The flag below is kept by button index and the colour by LED, so a button whose LED the
        // table does not hold still gets its flag.
        if (KeyColourTable::holds(buttons[i].led)) {
            state.keyColours.setColour(profile, buttons[i].led, entry.colour);
        }
        state.setBaseColourFlag(static_cast<int>(i), profile, entry.baseColoured);
    }
    return mode;
}

}  // namespace

void LoadUserMode() {
    LightingState& state = lightingState();
    const int profile = state.profileIndex();
    const int mode = loadModeColours(profile);
    state.selectedUserMode = mode;
    ReadModeSettings(profile, mode);
}

void ApplyUserMode() {
    LoadUserMode();
    SendKeyColourTable();
}

void SelectUserMode(int mode) {
    if (mode < 0 || mode >= kUserModeCount) {
        return;
    }
    LightingState& state = lightingState();
    // Compared before the write below, after which the file would always agree with the new mode.
    const bool chosen = mode != ReadPresentMode(state.profileIndex());
    state.selectedUserMode = mode;
    if (chosen) {
        // Must come before ApplyUserMode, which reads the mode to load back from the file.
        WritePresentMode(state.profileIndex(), mode);
        ApplyUserMode();
    } else {
        LoadUserMode();
    }
    if (LightingView* view = lightingView()) {
        view->showUserModeSettings();
    }
    ShowKeyColours();
}

void KeepKeyboardColours() {
    static_cast<void>(lightingState().colourMemory.noteAnswered());
}

void SendComputerColours() {
    LightingState& state = lightingState();
    // Every LED index from 0 to kLedCount - 1, so LEDs without a button are sent too.
    std::vector<int> leds(kLedCount);
    std::iota(leds.begin(), leds.end(), 0);
    bool sent = true;
    for (int profile = 0; profile < kProfileCount; ++profile) {
        loadModeColours(profile);
        // The call stands before `&& sent` so that a failure for one profile does not skip the
        // others.
        sent = SendKeyColours(profile, leds) && sent;
    }
    // A write that failed was told; the question stays for another try.
    if (sent) {
        static_cast<void>(state.colourMemory.noteAnswered());
    }
    // The loop filled only colours and flags; this brings the shown profile's selected mode and
    // settings into the state as well.
    LoadUserMode();
    if (LightingView* view = lightingView()) {
        view->showUserModeSettings();
    }
    ShowKeyColours();
}

// The mode comes from the state, not from the file, so a mode must have been loaded first.
void RenameUserMode(std::string_view name) {
    const LightingState& state = lightingState();
    WriteModeName(state.profileIndex(), state.selectedUserMode, name);
}

}  // namespace tavrinex::lighting
