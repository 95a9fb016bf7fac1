/*
 * Keeps the window connection in one static object, created on first use, and sends messages
 * through its prompts.
 */
#include "model/model_ui.h"

namespace tavrinex::model {

ModelUi& modelUi() {
    static ModelUi ui;
    return ui;
}

void showTextMessage(const std::string& text, bool topmost) {
    if (platform::Prompts* prompts = modelUi().prompts) {
        prompts->showMessage({text, "", platform::MessageButtons::Ok, 0, topmost});
    }
}

}  // namespace tavrinex::model
