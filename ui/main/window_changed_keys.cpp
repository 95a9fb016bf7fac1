// The main window's list of the shown profile's changed keys (the window's
// menu, "Changed keys…"): it follows every change of what the keys do and
// opens the key editor on the key a person clicks.
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {

void CTavrinexDlg::showChangedKeys() {
    if (changedKeys_) {
        changedKeys_->raise();
        changedKeys_->activateWindow();
        return;
    }
    changedKeys_ = new ChangedKeysDialog(
        [this](std::uint16_t slot) { return keyboardMap_.buttonForSlot(slot) >= 0; }, this);
    changedKeys_->setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &CTavrinexDlg::keyFunctionsChanged, changedKeys_, &ChangedKeysDialog::refresh);
    connect(changedKeys_, &ChangedKeysDialog::keyChosen, this,
            [this](std::uint16_t slot) { keyboardMap_.openKeyEditorOnSlot(slot); });
    changedKeys_->refresh();
    changedKeys_->show();
}

}  // namespace tavrinex::ui
