// What the session-bus interface asks of the window.
#include <QApplication>

#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {

std::string CTavrinexDlg::busyReason(bool changing) const {
    // A read or write of the whole configuration runs off the window thread:
    // a call beside it would interleave its reports with that one's.
    if (profileBar_.deviceBusy()) {
        return "it is reading or writing the keyboard's configuration; try again when it is done";
    }
    // A dialog or editor works on the same images as a call and may hold
    // parts of them while it waits for the person: nothing runs beside it.
    if (keyEditor_ != nullptr && keyEditor_->openCount() > 0) {
        return "its key editor is open; close it (OK or Cancel), then try again";
    }
    if (QApplication::activeModalWidget() != nullptr) {
        return "one of its dialogs is open and waits for an answer; answer or close it, then "
               "try again";
    }
    if (!changing) {
        return {};
    }
    // A change from the bus writes from what the keyboard holds: a change
    // waiting in the window would be lost, or written unasked.
    if (changesPending()) {
        return "its window holds key settings not yet applied; apply or discard them there, "
               "then try again";
    }
    if (profileManager_ != nullptr && profileManager_->listChanged()) {
        return "its profile manager holds changes not yet applied; apply or discard them there, "
               "then try again";
    }
    if (profileBar_.holdsChanges()) {
        return "it keeps changes from before the keyboard was unplugged, to be offered when it "
               "returns";
    }
    return {};
}

bool CTavrinexDlg::readingOrWriting() const {
    return profileBar_.deviceBusy();
}

void CTavrinexDlg::showKeyboardChanged() {
    // Once the caller has its answer: the window reads the whole
    // configuration again, which takes longer than most calls.
    QMetaObject::invokeMethod(
        this, [this] { profileBar_.onKeyboardArrived(); }, Qt::QueuedConnection);
}

}  // namespace tavrinex::ui
