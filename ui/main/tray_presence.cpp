/*
 * Ties the tray icon and its menu to the window supplied by the host, and shows or hides that
 * window. Menu choices arrive as a signal and end in openWindow() or in a host call. The setters
 * meant for any thread queue their work to this object's thread, while atomics hold what other
 * threads may read at once. start() has to run before ready() reports true.
 */
#include "ui/main/tray_presence.h"

#include <QMetaObject>
#include <QWidget>

#include <cstdio>
#include <string_view>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "platform/prompts.h"
#include "platform/text_format.h"

namespace tavrinex::ui {
namespace {

// The firmware the keyboard reports in its settings block (0 when it cannot
// be read: then nothing is said).
unsigned firmwareVersion() {
    device::SettingsBlock block{};
    if (device::ReadSettingsBlock(block) != device::CommandResult::Ok) {
        return 0;
    }
    const unsigned low = block[device::kSettingsFirmwareVersion];
    const unsigned high = block[device::kSettingsFirmwareVersion + 1];
    // Low byte first: bytes 0x00 and 0x01 give 0x0100, which openOnRequest() still counts as too
    // old.
    return low | high << 8;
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
        // Texts are matched to actions by position, so the keys must stay in the menu's order; a
        // shorter menu just ends the loop early.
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
    // The preparation looks up the current language itself and not `languageIndex`, so the new
    // language must already be in force here.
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
    // Changing a window flag makes Qt hide the widget, so it has to be shown again after that.
    window.showNormal();
    window.raise();
    window.activateWindow();
}

void TrayPresence::openOnRequest() {
    openWindow();
    // Said once per attachment, not at every second start: the version
    // does not change while the keyboard stays plugged in.
    if (appShared().lastDeviceCount.load() == 0 || firmwareTold_.exchange(true)) {
        // With no device the test stops before the exchange, leaving the flag clear for the next
        // attachment.
        return;
    }
    const unsigned version = firmwareVersion();
    if (version == 0 || version > kLastOldFirmware) {
        return;
    }
    // The vendor's updater is a Windows program: nothing is started here,
    // the person is told how to update.
    const int language = GetLanguageIndex();
    char shown[8];
    // A 16-bit version takes five characters and the terminator, such as "V0100", so it fits in
    // the buffer.
    std::snprintf(shown, sizeof shown, "V%04X", version);
    (void)host_.prompts().showMessage(
        {platform::formatText(GetText("FIRMWARE_TOO_OLD", language), std::string_view(shown)),
         GetText("FIRMWARE_TOO_OLD_TITLE", language), platform::MessageButtons::Ok, 0, false});
}

void TrayPresence::hideSoon() {
    QMetaObject::invokeMethod(
        this, [this] { host_.shownWindow().hide(); }, Qt::QueuedConnection);
}

void TrayPresence::setConnectionIcon(int icon) {
    // Stored before queueing, so connectionIcon() gives the new value even while the picture still
    // waits for the event loop.
    connectionIcon_.store(icon);
    if (icon == device::kIconNoKeyboard) {
        firmwareTold_.store(false);  // the next keyboard is another attachment
    }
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
                // Any other number only ends the special state: the remembered connection icon
                // returns, and `icon` itself is not shown.
                tray_.setTrayIcon(0, 0);
            }
        },
        Qt::QueuedConnection);
}

}  // namespace tavrinex::ui
