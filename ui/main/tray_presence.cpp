#include "ui/main/tray_presence.h"

#include <QMetaObject>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "platform/launcher.h"
#include "platform/prompts.h"
#include "ui/controls/base_dialog.h"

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

TrayPresence::TrayPresence(TrayPresenceHost& host) : host_(host) {
    connect(&tray_, &CTrayIcon::commandChosen, this, [this](int command) {
        switch (command) {
            case CTrayIcon::kCommandOpen:
                openWindow();
                break;
            case CTrayIcon::kCommandAbout:
                host_.showAbout();
                break;
            case CTrayIcon::kCommandExit:
                host_.exitApplication();
                break;
            default:
                break;
        }
    });
    tray_.setMenuPreparation([](QMenu& menu) {
        const int language = GetLanguageIndex();
        const char* keys[] = {"MENU_11", "MENU_22", "MENU_33"};
        const QList<QAction*> actions = menu.actions();
        for (int i = 0; i < 3 && i < actions.size(); ++i) {
            actions[i]->setText(QString::fromStdString(GetText(keys[i], language)));
        }
    });
}

void TrayPresence::start() {
    tray_.create(QString::fromStdString(GetText("KEYBOARD_TRAY_DESC", GetLanguageIndex())),
                 device::kIconNoKeyboard);
    host_.trayCreated();
    ready_.store(true);
    host_.shownWindow().hide();
}

void TrayPresence::applyLanguage(int languageIndex) {
    tray_.setTip(QString::fromStdString(GetText("KEYBOARD_TRAY_DESC", languageIndex)));
    tray_.prepareMenu();
}

void TrayPresence::openWindow() {
    if (appShared().lastDeviceCount.load() == 0) {
        host_.prompts().showMessage({GetText("MAIN_NO_DEVICE_PROMPT", GetLanguageIndex()), "",
                                     platform::MessageButtons::Ok, 0, false});
        return;
    }
    showWindow();
}

void TrayPresence::showWindow() {
    QWidget& window = host_.shownWindow();
    // An application window now: it gets a taskbar button.
    window.setWindowFlag(Qt::Tool, false);
    window.showNormal();
    window.raise();
    window.activateWindow();
}

void TrayPresence::openOnRequest() {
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
        host_.prompts().showMessage({"The current version is too low!", "Version update",
                                     platform::MessageButtons::OkCancel, 0, false});
    if (answer != platform::PromptAnswer::Ok) {
        CBaseDialog::endProcess(0);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::filesystem::path package = appPaths().helpFolder / upgradePackageName();
    if (!platform::startProgram(package.string(), {"In the upgrade"}, appPaths().helpFolder) &&
        !platform::openWithDesktop(package.string())) {
        std::fprintf(stderr, "tavrinex: cannot start the upgrade package %s\n", package.c_str());
    }
}

void TrayPresence::hideSoon() {
    QMetaObject::invokeMethod(
        this, [this] { host_.shownWindow().hide(); }, Qt::QueuedConnection);
}

void TrayPresence::setConnectionIcon(int icon) {
    connectionIcon_.store(icon);
    QMetaObject::invokeMethod(
        this, [this, icon] { tray_.setTrayIcon(0, icon); }, Qt::QueuedConnection);
}

void TrayPresence::setStateIcon(int icon) {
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

}  // namespace tavrinex::ui
