#pragma once
// What every window test on the virtual keyboard sets up: the program's
// start-up (paths, the HID service library bound on the virtual keyboard,
// the settings store) once, and a fresh keyboard and process state before
// each test.

#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/hidserv_binding.h"
#include "platform/key_store.h"
#include "platform/scripted_prompts.h"
#include "virtual_keyboard_access.h"

namespace tavrinex::testing {

// Binds the library with the virtual backend and opens the settings store
// as the program does at start-up. Null when the library does not bind or
// lacks the virtual keyboard's controls.
inline std::unique_ptr<VirtualKeyboardAccess> startOnVirtualKeyboard() {
    qputenv("HIDSERV_BACKEND", "virtual");
    appPaths() = buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
    if (device::bindHidServ(device::hidServLibraryPath(TAVRINEX_BIN_DIR)).result !=
        device::BindResult::Bound) {
        return nullptr;
    }
    auto keyboard = std::make_unique<VirtualKeyboardAccess>();
    if (!keyboard->complete()) {
        return nullptr;
    }
    openSettingsKey(std::make_shared<platform::KeyStore>(platform::defaultKeyStoreFile()));
    return keyboard;
}

// The keyboard as delivered and attached; the process has seen no device
// yet, its window counts as opened once, and no profile is known.
inline void resetForWindowTest(VirtualKeyboardAccess& keyboard) {
    keyboard.reset();
    AppShared& shared = appShared();
    shared.lastDeviceCount.store(0);
    shared.openedOnce.store(true);
    shared.currentProfile.store(-1);
}

// Prompts that fail the test on any prompt it did not script.
inline std::unique_ptr<platform::ScriptedPrompts> strictPrompts() {
    auto prompts = std::make_unique<platform::ScriptedPrompts>();
    prompts->setFailureHandler([](const std::string& what) { QFAIL(what.c_str()); });
    return prompts;
}

}  // namespace tavrinex::testing
