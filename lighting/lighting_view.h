#pragma once
// What the lighting code needs of the lighting panel and the key buttons.
// The main window implements it; tests implement it to watch the lighting.

#include <string>

#include "device/command_result.h"
#include "lighting/colour.h"

namespace tavrinex::lighting {

class LightingView {
  public:
    virtual ~LightingView() = default;

    // The effect list box.
    virtual void clearEffectList() = 0;
    virtual void addEffectName(const std::string& name) = 0;
    virtual void setEffectSelection(int position) = 0;  // −1: none

    // The colour a key button shows.
    virtual void showKeyColour(int controlId, Colour colour) = 0;

    // The user mode list of the shown profile.
    virtual void clearUserModeList() = 0;
    virtual void insertUserModeName(int index, const std::string& name) = 0;
    virtual void setUserModeSelection(int index) = 0;

    // The controls that show the effect's settings (sliders, direction,
    // effect colour, multi-colour, colour choice, report rate) and those of
    // the user mode (brush and base colour, tool) take the state's values.
    virtual void showEffectSettings() = 0;
    virtual void showUserModeSettings() = 0;

    // A lighting change did not reach the keyboard (`result` of the first
    // command that failed); the controls still show what was sent.
    virtual void showWriteFailure(device::CommandResult /*result*/) {}
};

// The process-wide view; null until the window sets it (the lighting code
// then shows nothing).
LightingView*& lightingView();

}  // namespace tavrinex::lighting
