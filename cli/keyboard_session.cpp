#include "cli/keyboard_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "cli/cli_values.h"
#include "device/device_events.h"
#include "device/hidserv_binding.h"
#include "device/transport.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/key_function.h"
#include "model/model_ui.h"
#include "platform/key_store.h"
#include "platform/paths.h"
#include "platform/stale_files.h"

namespace tavrinex::cli {

platform::PromptAnswer StderrPrompts::showMessage(const platform::MessageRequest& request) {
    std::fprintf(stderr, "tavrinexctl: %s\n", request.text.c_str());
    switch (request.buttons) {
        case platform::MessageButtons::Ok:
            return platform::PromptAnswer::Ok;
        case platform::MessageButtons::OkCancel:
            return request.defaultButton == 0 ? platform::PromptAnswer::Ok
                                              : platform::PromptAnswer::Cancel;
        case platform::MessageButtons::YesNo:
            return request.defaultButton == 0 ? platform::PromptAnswer::Yes
                                              : platform::PromptAnswer::No;
    }
    return platform::PromptAnswer::Cancel;
}

void setUpProcess(StderrPrompts& prompts) {
    appPaths() = buildAppPaths(platform::executablePath());
    appPaths().perUserFolder = platform::perUserDataFolder();
    openSettingsKey(std::make_shared<platform::KeyStore>(platform::defaultKeyStoreFile()));
    model::modelUi().prompts = &prompts;
    platform::removeStaleLeftovers();
}

int keyboardFailure(const std::string& what, int result) {
    std::fprintf(stderr, "tavrinexctl: %s: the keyboard refused or did not answer (result %d)\n",
                 what.c_str(), result);
    return kExitKeyboard;
}

int usageFailure(const std::string& message) {
    std::fprintf(stderr, "tavrinexctl: %s\n", message.c_str());
    return kExitUsage;
}

int KeyboardSession::open(bool virtualKeyboard) {
    if (virtualKeyboard) {
        ::setenv("HIDSERV_BACKEND", "virtual", 1);
    }
    lock_ = platform::acquireInstanceLock();
    if (lock_.state == platform::InstanceLockState::HeldByOther) {
        std::fprintf(stderr,
                     "tavrinexctl: Tavrinex is running (its window or another tavrinexctl); "
                     "close it first, so that two programs do not talk to the keyboard at "
                     "once\n");
        return kExitBusy;
    }
    if (lock_.state == platform::InstanceLockState::Unavailable) {
        std::fprintf(stderr, "tavrinexctl: no private runtime folder for the instance lock\n");
        return kExitBusy;
    }
    const device::BindOutcome bound =
        device::bindHidServ(device::hidServLibraryPath(appPaths().executableFolder));
    if (bound.result != device::BindResult::Bound) {
        std::fprintf(stderr, "tavrinexctl: cannot use the HID service library: %s\n",
                     bound.detail.c_str());
        return kExitNoKeyboard;
    }
    device::SubscribeControl();
    keyboards_ = device::AttachedKeyboardCount();
    if (keyboards_ <= 0) {
        std::fprintf(stderr, "tavrinexctl: no keyboard attached%s\n",
                     virtualKeyboard ? " (the virtual keyboard is unplugged)" : "");
        return kExitNoKeyboard;
    }
    // As on the keyboard's arrival: its own factory table places the keys,
    // and the settings block gives the macro capacity and active profile.
    device::KeyTable defaults{};
    if (const int result = device::ReadDefaultKeyTable(defaults); result != 1) {
        return keyboardFailure("reading the factory key table", result);
    }
    model::setDefaultKeyTable(defaults);
    if (const int result = device::ReadSettingsBlock(settings_); result != 1) {
        return keyboardFailure("reading the settings block", result);
    }
    appShared().macroAreaCapacity.store(
        static_cast<std::uint32_t>(settings_[device::kSettingsMacroCapacity]) * device::kMacroUnit);
    if (device::GetCurrentProfile() < 0) {
        return keyboardFailure("reading the active profile", -1);
    }
    return kExitOk;
}

int loadWorkingImageFromKeyboard() {
    const std::optional<std::filesystem::path> folder = platform::runtimeFolder();
    if (!folder) {
        return usageFailure("no private runtime folder for a temporary file");
    }
    const std::filesystem::path file =
        *folder / ("tavrinexctl-" + std::to_string(::getpid()) + ".fwc");
    const int read = model::ReadImageFromKeyboard(file);
    int loaded = 0;
    if (read == 1) {
        std::lock_guard lock(model::workingImageLock());
        model::DiscardWorkingImage();
        loaded = model::LoadImageFile(file);
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (loaded != 1) {
        return keyboardFailure("reading the configuration", read);
    }
    return kExitOk;
}

int writeWorkingImageToKeyboard() {
    std::lock_guard lock(model::workingImageLock());
    const int result = model::MakeSnapshotAndWrite(true);
    if (result != 1) {
        return keyboardFailure("writing the configuration", result);
    }
    return kExitOk;
}

}  // namespace tavrinex::cli
