// The window's state: the tray, opening and hiding, the firmware check,
// help, about, and the exit sequence.
#include <QApplication>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "model/config_image.h"
#include "model/image_file.h"
#include "platform/launcher.h"
#include "ui/main/about_dialog.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {
namespace {

// The firmware upgrade package in the help folder: a setting, with the
// shipped package's name as default.
std::string upgradePackageName() {
    std::string name =
        "Upgrade-QT40Z17B-1-Brellic-7310-D-US-UK-BR-Global-Vornex-X-QWRSTU-V0101-20241015(release)"
        ".exe";
    if (const auto& key = appShared().settingsKey) {
        std::string value;
        if (key->readString("UpgradePackage", value) == platform::ValueStatus::Ok &&
            !value.empty()) {
            name = value;
        }
    }
    return name;
}

}  // namespace

void CTavrinexDlg::onInit() {
    tray_.create(QString::fromStdString(GetText("KEYBOARD_TRAY_DESC", GetLanguageIndex())),
                 device::kIconNoKeyboard);
    updateProfileCaption();
    trayReady_.store(true);
    hide();
}

void CTavrinexDlg::openWindow() {
    if (appShared().lastDeviceCount.load() == 0) {
        prompts_.showMessage({GetText("MAIN_NO_DEVICE_PROMPT", GetLanguageIndex()), "",
                              platform::MessageButtons::Ok, 0, false});
        return;
    }
    // An application window now: it gets a taskbar button.
    setWindowFlag(Qt::Tool, false);
    showNormal();
    raise();
    activateWindow();
}

void CTavrinexDlg::onOpenMessage() {
    openWindow();
    device::SettingsBlock block{};
    unsigned version = 0;
    if (device::ReadSettingsBlock(block) == device::CommandResult::Ok) {
        version = block[device::kSettingsFirmwareVersion] |
                  block[device::kSettingsFirmwareVersion + 1] << 8;
    }
    if (version == 0 || version > 0x0100) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const platform::PromptAnswer answer =
        prompts_.showMessage({"The current version is too low!", "Version update",
                              platform::MessageButtons::OkCancel, 0, false});
    if (answer != platform::PromptAnswer::Ok) {
        endProcess(0);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::filesystem::path package = appPaths().helpFolder / upgradePackageName();
    if (!platform::startProgram(package.string(), {"In the upgrade"}, appPaths().helpFolder) &&
        !platform::openWithDesktop(package.string())) {
        std::fprintf(stderr, "tavrinex: cannot start the upgrade package %s\n", package.c_str());
    }
}

void CTavrinexDlg::hideWindow() {
    QMetaObject::invokeMethod(
        this, [this] { hide(); }, Qt::QueuedConnection);
}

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

void CTavrinexDlg::setConnectionIcon(int icon) {
    connectionIcon_.store(icon);
    QMetaObject::invokeMethod(
        this, [this, icon] { tray_.setTrayIcon(0, icon); }, Qt::QueuedConnection);
}

void CTavrinexDlg::setTrayIcon(int icon) {
    QMetaObject::invokeMethod(
        this,
        [this, icon] {
            if (icon == device::kIconKeyboardState) {
                tray_.setTrayIcon(1, 0);
            } else {
                tray_.setTrayIcon(0, 0);
            }
        },
        Qt::QueuedConnection);
}

void CTavrinexDlg::openHelp() {
    platform::openWithDesktop((appPaths().helpFolder / "index.html").string());
}

void CTavrinexDlg::showAbout() {
    if (about_) {
        return;  // one at a time
    }
    about_ = new CAboutDlg(link_, this);
    about_->applyLanguage(GetLanguageIndex());
    about_->show();
}

void CTavrinexDlg::closeEditors() {
    if (about_) {
        about_->close();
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

void CTavrinexDlg::exitApplication() {
    hide();
    if (about_) {
        about_->close();
    }
    if (profileManager_ != nullptr) {
        profileManager_->closeIfOpen();
    }
    if (keyEditor_ != nullptr) {
        keyEditor_->cancelIfOpen();
    }
    appShared().namedEvents.clear();
    appShared().instanceLock.reset();
    tray_.remove();
    {
        const model::LockedImage image = model::workingImage();
        model::DiscardWorkingImage();
    }
    { *model::snapshotImage() = model::ConfigImage{}; }
    emit exitRequested();
}

void CTavrinexDlg::waitForDeviceWork() {
    while ((attachWorker_ && !attachWorker_->idle()) ||
           (consumerCodes_ && !consumerCodes_->idle())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
}

}  // namespace tavrinex::ui
