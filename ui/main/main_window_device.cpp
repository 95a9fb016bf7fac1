// What the keyboard and the attach worker tell the window.
#include <QMetaObject>
#include <QThread>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/transport.h"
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
    // Also when only the reason changed (a keyboard this user may not open
    // came or went): the count is the same then.
    QMetaObject::invokeMethod(
        this, [this] { showKeyboardState(); }, Qt::QueuedConnection);
}

void CTavrinexDlg::showBank(int bank) {
    QMetaObject::invokeMethod(
        this,
        [this, bank] {
            keyboardMap_.showBank(bank);
            emit bankShown(bank);
        },
        Qt::QueuedConnection);
}

void CTavrinexDlg::profileChanged() {
    if (QThread::currentThread() == thread()) {
        profileBar_.onKeyboardArrived();
    } else {
        // The keyboard is read here, off the window thread, which meanwhile
        // answers and shows it is busy; what was read is taken in there.
        calls_.runAndWait([this] { profileBar_.setDeviceBusy(true); });
        // A write handed off before (Apply, restore) ends first: the
        // keyboard sees the operations in the order they were asked for.
        profileBar_.waitForBackgroundWork();
        model::KeyboardRead read = model::ReadKeyboardConfiguration();
        calls_.runAndWait([this, &read] {
            profileBar_.takeKeyboardRead(std::move(read));
            profileBar_.setDeviceBusy(false);
        });
    }
    // The window comes back, and kept changes are offered, once the worker
    // is free again: a question must not hold up the keyboard's arrival.
    calls_.post([this] { keyboardReturned(); });
}

void CTavrinexDlg::closeEditors() {
    calls_.runAndWait([this] { keyboardWent(); });
}

void CTavrinexDlg::keyboardWent() {
    // A window on screen comes back with the keyboard, so that the person
    // sees what became of the work in it.
    reopenOnReturn_ = reopenOnReturn_ || isVisible();
    const bool editing = keyEditor_ != nullptr && keyEditor_->openCount() > 0;
    const bool pending = changesPending();
    profileBar_.holdPendingChanges();
    closeEditorsHere();
    // Into the tray, before the message below, which must not hide with it;
    // without a tray the window stays and says that the keyboard is gone.
    if (trayAvailable_()) {
        hide();
    }
    showKeyboardState();
    if (!editing && !pending) {
        return;
    }
    const int language = GetLanguageIndex();
    std::string text;
    if (editing) {
        text = GetText("KEYBOARD_GONE_EDITOR", language);
    }
    if (pending) {
        text += (text.empty() ? "" : "\n\n") + GetText("KEYBOARD_GONE_PENDING", language);
    }
    // Told once this call has returned: the worker does not wait for it.
    calls_.post([this, text] {
        prompts_.showMessage({text, "", platform::MessageButtons::Ok, 0, false});
    });
}

void CTavrinexDlg::keyboardReturned() {
    showKeyboardState();
    if (device::AttachedKeyboardCount() <= 0) {
        return;  // gone again before this ran
    }
    if (reopenOnReturn_ || profileBar_.holdsChanges()) {
        reopenOnReturn_ = false;
        tray_.showWindow();
    }
    profileBar_.offerHeldChanges();
    profileBar_.offerUnfinishedWrite();
}

void CTavrinexDlg::requestOpen() {
    calls_.post([this] {
        // Without a tray, a message box alone would leave nothing on screen
        // once answered: the window itself says there is no keyboard.
        if (device::AttachedKeyboardCount() <= 0 && !trayAvailable_()) {
            showKeyboardState();
            tray_.showWindow();
            return;
        }
        tray_.openOnRequest();
    });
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
