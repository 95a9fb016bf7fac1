#pragma once
// What the configuration model needs of the main window. The window
// implements these; tests implement them to watch the model.

#include <string>

#include "platform/prompts.h"

namespace tavrinex::model {

// The on-screen key buttons: whether a key carries a function other than
// its default (the assigned mark) and the tooltip that says which.
class KeyButtonView {
  public:
    virtual ~KeyButtonView() = default;
    virtual void setAssigned(int buttonId, bool assigned) = 0;
    virtual void setTooltip(int buttonId, const std::string& text) = 0;
};

// The one pending-changes flag of the key configuration, mirrored by the
// Apply button.
class PendingChanges {
  public:
    virtual ~PendingChanges() = default;
    virtual void setChangesPending(bool pending) = 0;
};

struct ModelUi {
    platform::Prompts* prompts = nullptr;
    KeyButtonView* keyButtons = nullptr;
    PendingChanges* pending = nullptr;
};

// The process-wide connection to the window (all null until it is set;
// the model then shows nothing and marks nothing).
ModelUi& modelUi();

// Shows a language text in a message box with OK (nothing without prompts).
void showTextMessage(const std::string& text, bool topmost = false);

}  // namespace tavrinex::model
