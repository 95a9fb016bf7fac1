/*
 * Answers the lighting panel's requests by forwarding them to the main window, which keeps all the
 * state.
 */
#include "ui/main/window_panel_host.h"

#include "model/key_button_marks.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {

QWidget* WindowPanelHost::control(int controlId) const {
    return window_.control(controlId);
}

CPngButton* WindowPanelHost::imageButton(int controlId) const {
    return window_.button(controlId);
}

const LayoutFile& WindowPanelHost::layout() const {
    return window_.layout();
}

std::filesystem::path WindowPanelHost::skinFolder() const {
    return window_.skinFolder();
}

int WindowPanelHost::selectProfile(int profile) {
    return window_.selectProfile(profile);
}

void WindowPanelHost::restoreKeyCaptions() {
    // Goes to the model directly, not through the window.
    model::refreshKeyButtons();
}

platform::Prompts* WindowPanelHost::prompts() {
    // The address of a reference, so the panel gets a non-null pointer here.
    return &window_.prompts();
}

}  // namespace tavrinex::ui
