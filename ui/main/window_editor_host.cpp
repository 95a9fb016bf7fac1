// The main window as the editors' host: each call goes to the window's own
// handler.
#include <QRect>
#include <QScreen>

#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {

QScreen* CTavrinexDlg::hostScreen() const {
    return screen();
}

QRect CTavrinexDlg::keyButtonArea(int buttonId) const {
    const QWidget* clicked = control(buttonId);
    if (clicked == nullptr) {
        return {};
    }
    return QRect(clicked->mapToGlobal(QPoint(0, 0)), clicked->size());
}

void CTavrinexDlg::markChangesPending(bool pending) {
    setChangesPending(pending);
}

void CTavrinexDlg::showHelp() {
    openHelp();
}

void CTavrinexDlg::showActiveProfile(int profile) {
    markActiveProfile();
    onProfileButton(profile);
}

void CTavrinexDlg::refreshProfileCaption() {
    updateProfileCaption();
}

}  // namespace tavrinex::ui
