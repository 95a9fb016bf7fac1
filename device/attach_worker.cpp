#include "device/attach_worker.h"

#include <chrono>
#include <utility>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"

namespace tavrinex::device {

AttachWorker::AttachWorker(AttachWindow& window, DefaultKeyTableRead defaultKeyTableRead)
    : window_(window), defaultKeyTableRead_(std::move(defaultKeyTableRead)) {}

void AttachWorker::deviceCountChanged(std::uint32_t count) {
    worker_.queue([this, count] { handle(count); });
}

void AttachWorker::handle(std::uint32_t count) {
    AppShared& shared = appShared();
    const std::uint32_t last = shared.lastDeviceCount.load();
    if (count == last) {
        return;
    }
    if (count != 0) {
        KeyTable defaults{};
        if (ReadDefaultKeyTable(defaults) == CommandResult::Ok) {
            defaultKeyTableRead_(defaults);
        } else {
            window_.showMessageText(GetText("MAIN_DEFAULT_MATRIX_PROMPT", GetLanguageIndex()));
        }
        SettingsBlock settings{};
        if (ReadSettingsBlock(settings) == CommandResult::Ok) {
            shared.macroAreaCapacity.store(
                static_cast<std::uint32_t>(settings[kSettingsMacroCapacity]) * kMacroUnit);
        }
        window_.profileChanged();
    } else {
        shared.currentProfile.store(-1);
        window_.closeEditors();
        window_.hideWindow();
    }
    // The window is ready once its tray icon exists; it says so through
    // windowReady(), which wakes this wait at once. The slow recheck only
    // serves a window that sets its flag without saying so.
    if (!worker_.waitUntil([this] { return window_.trayReady(); }, std::chrono::seconds(1))) {
        return;
    }
    window_.setConnectionIcon(count != 0 ? kIconKeyboard : kIconNoKeyboard);
    shared.lastDeviceCount.store(count);
    if (!shared.openedOnce.load()) {
        if (count != 0) {
            window_.requestOpen();
        }
        shared.openedOnce.store(true);
    }
}

}  // namespace tavrinex::device
