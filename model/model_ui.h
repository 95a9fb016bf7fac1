#pragma once
// What the configuration model needs of the main window. The window
// implements these; tests implement them to watch the model.

#include <functional>
#include <string>

#include "app/write_journal.h"
#include "model/key_function_label.h"
#include "platform/prompts.h"

namespace tavrinex::model {

// The on-screen key buttons: whether a key carries a function other than
// its default (the assigned mark) and the tooltip that says which.
class KeyButtonView {
  public:
    virtual ~KeyButtonView() = default;
    virtual void setAssigned(int buttonId, bool assigned) = 0;
    virtual void setTooltip(int buttonId, const std::string& text) = 0;
    // The label of the key's function for the button's face, with the key's
    // own short name; an empty label when the key does its own.
    virtual void setFunctionLabel(int /*buttonId*/, const std::string& /*keyName*/,
                                  const KeyFunctionLabel& /*label*/) {}
    // The keys' descriptions were set again (the key map's refresh ended).
    virtual void keyFunctionsShown() {}
};

// The one pending-changes flag of the key configuration, mirrored by the
// Apply button.
class PendingChanges {
  public:
    virtual ~PendingChanges() = default;
    virtual void setChangesPending(bool pending) = 0;
};

// Runs device traffic and file writes off the window thread: `work` runs on
// another thread while the caller's thread keeps answering, and run returns
// once it has. `work` touches no image the window uses; what it produces is
// read by the caller after run returns.
class BackgroundWork {
  public:
    virtual ~BackgroundWork() = default;
    virtual void run(const std::function<void()>& work) = 0;
    // The journal the writes handed over are recorded in; none by default.
    virtual app::WriteJournal* writeJournal() { return nullptr; }
};

// Runs `work` through `background`, or right here without one.
inline void runWork(BackgroundWork* background, const std::function<void()>& work) {
    if (background != nullptr) {
        background->run(work);
    } else {
        work();
    }
}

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
