// The window's commands: help, about, closing the editors, and the exit
// sequence.
#include <QApplication>
#include <QThread>
#include <QTimer>

#include <mutex>

#include "app/app_shared.h"
#include "app/help_page.h"
#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/image_file.h"
#include "platform/diagnostics.h"
#include "platform/launcher.h"
#include "platform/text_format.h"
#include "ui/main/about_dialog.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {
namespace {

// How often an exit asked for during a write looks whether it has ended.
constexpr int kExitRetryMs = 20;

}  // namespace

void CTavrinexDlg::showMessageText(const std::string& text) {
    const auto show = [this, text] {
        prompts_.showMessage({text, "", platform::MessageButtons::Ok, 0, false});
    };
    if (QThread::currentThread() == thread()) {
        show();
    } else {
        QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
    }
}

void CTavrinexDlg::openHelp() {
    openAddress(helpPagePath().string());
}

void CTavrinexDlg::openAddress(const std::string& target) {
    if (platform::openWithDesktop(target)) {
        return;
    }
    prompts_.showMessage(
        {platform::formatText(GetText("BROWSER_OPEN_FAILED", GetLanguageIndex()), target), "",
         platform::MessageButtons::Ok, 0, false});
}

void CTavrinexDlg::showAbout() {
    if (about_) {
        return;  // one at a time
    }
    about_ = new CAboutDlg(link_, this);
    about_->setOpener([this](const std::string& target) { openAddress(target); });
    about_->applyLanguage(GetLanguageIndex());
    about_->show();
}

void CTavrinexDlg::closeEditorsHere() {
    if (about_) {
        about_->close();
    }
    if (changedKeys_) {
        changedKeys_->close();
    }
    if (profileManager_ != nullptr) {
        profileManager_->closeIfOpen();
    }
    if (keyEditor_ != nullptr) {
        keyEditor_->cancelIfOpen();
    }
    if (QWidget* effects = control(id::kEffectList)) {
        effects->setFocus();
    }
    if (CPngButton* first = button(id::kProfile1)) {
        first->setFocus();
    }
}

bool CTavrinexDlg::settlePendingChangesBeforeExit() {
    if (!changesPending()) {
        return true;
    }
    // Cancel is the default: Enter neither writes nor drops anything.
    switch (prompts_.showMessage({GetText("EXIT_PENDING_PROMPT", GetLanguageIndex()), "",
                                  platform::MessageButtons::YesNoCancel, 2, true})) {
        case platform::PromptAnswer::Yes:
            onApply();
            // A failed write was told and the changes stay: no exit.
            return !changesPending();
        case platform::PromptAnswer::No:
            return true;  // the exit discards the working image
        default:
            return false;
    }
}

void CTavrinexDlg::exitWithoutQuestions(int signal) {
    if (profileBar_.writing()) {
        // The write in hand ends first and says how it went.
        QTimer::singleShot(kExitRetryMs, this, [this, signal] { exitWithoutQuestions(signal); });
        return;
    }
    if (changesPending()) {
        platform::diagnose("window: signal " + std::to_string(signal) +
                           " ends the program; the changes not yet applied are dropped");
    }
    setChangesPending(false);
    exitApplication();
}

void CTavrinexDlg::exitApplication() {
    if (profileBar_.writing()) {
        // An exit asked for while the keyboard is written (the window still
        // answers) follows once the write has ended and its outcome was
        // told: a failed one keeps the changes pending and the exit asks.
        QTimer::singleShot(kExitRetryMs, this, [this] { exitApplication(); });
        return;
    }
    if (!settlePendingChangesBeforeExit()) {
        return;
    }
    hide();
    if (about_) {
        about_->close();
    }
    if (changedKeys_) {
        changedKeys_->close();
    }
    if (profileManager_ != nullptr) {
        profileManager_->closeIfOpen();
    }
    if (keyEditor_ != nullptr) {
        keyEditor_->cancelIfOpen();
    }
    appShared().namedEvents.clear();
    appShared().instanceLock.reset();
    tray_.trayIcon().remove();
    {
        const model::LockedImage image = model::workingImage();
        model::DiscardWorkingImage();
    }
    { *model::snapshotImage() = model::ConfigImage{}; }
    emit exitRequested();
}

bool CTavrinexDlg::deviceWorkRunning() const {
    return (attachWorker_ && !attachWorker_->idle()) ||
           (consumerCodes_ && !consumerCodes_->idle()) || profileBar_.deviceBusy();
}

void CTavrinexDlg::waitForDeviceWork() {
    while (deviceWorkRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
}

}  // namespace tavrinex::ui
