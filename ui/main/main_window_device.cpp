// What the keyboard and the attach worker tell the window.
#include <QMetaObject>
#include <QThread>

#include "app/app_shared.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {

void CTavrinexDlg::consumerCode(std::uint16_t code) {
    if (consumerCodes_) {
        consumerCodes_->handle(code);
    }
}

void CTavrinexDlg::deviceCountChanged(std::uint32_t count) {
    if (attachWorker_) {
        attachWorker_->deviceCountChanged(count);
    }
}

void CTavrinexDlg::showBank(int bank) {
    QMetaObject::invokeMethod(
        this, [this, bank] { keyboardMap_.showBank(bank); }, Qt::QueuedConnection);
}

void CTavrinexDlg::profileChanged() {
    calls_.runAndWait([this] { profileBar_.onKeyboardArrived(); });
}

void CTavrinexDlg::closeEditors() {
    calls_.runAndWait([this] { closeEditorsHere(); });
}

void CTavrinexDlg::requestOpen() {
    calls_.post([this] { tray_.openOnRequest(); });
}

void CTavrinexDlg::requestExit() {
    calls_.post([this] { exitApplication(); });
}

void CTavrinexDlg::bankLedChanged() {
    calls_.runAndWait([this] { keyboardMap_.remarkGKeys(); });
}

void CTavrinexDlg::reloadLightingSoon() {
    if (QThread::currentThread() == thread()) {
        lightingReloadTimer_.start(0);
    } else {
        QMetaObject::invokeMethod(
            this, [this] { lightingReloadTimer_.start(0); }, Qt::QueuedConnection);
    }
}

}  // namespace tavrinex::ui
