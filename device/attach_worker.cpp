#include "device/attach_worker.h"

#include <chrono>
#include <thread>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"

namespace tavrinex::device {

AttachWorker::AttachWorker(AttachWindow& window, MessageTarget& target,
                           DefaultKeyTableRead defaultKeyTableRead)
    : window_(window), target_(target), defaultKeyTableRead_(std::move(defaultKeyTableRead)) {}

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
        target_.sendMessage(kMessageProfile, kTagProfile, 0);
    } else {
        shared.currentProfile.store(-1);
        target_.sendMessage(kMessageCloseEditors, 0, 0);
        window_.hideWindow();
    }
    // The window is ready once its tray icon exists.
    while (!window_.trayReady()) {
        if (!worker_.sleepUnlessStopping(std::chrono::milliseconds(50))) {
            return;
        }
    }
    window_.setConnectionIcon(count != 0 ? kIconKeyboard : kIconNoKeyboard);
    shared.lastDeviceCount.store(count);
    if (!shared.openedOnce.load()) {
        if (count != 0) {
            target_.postMessage(kMessageOpen, kTagOpen, 0);
        }
        shared.openedOnce.store(true);
    }
}

}  // namespace tavrinex::device
