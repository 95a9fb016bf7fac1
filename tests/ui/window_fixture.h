#pragma once
// What every window test on the virtual keyboard sets up: the program's
// start-up (paths, the HID service library bound on the virtual keyboard,
// the settings store) once, and a fresh process state, keyboard and main
// window before each test.

#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/attach_worker.h"
#include "device/hidserv_binding.h"
#include "model/model_ui.h"
#include "platform/key_store.h"
#include "platform/paths.h"
#include "platform/scripted_prompts.h"
#include "support/process_state.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"

namespace tavrinex::testing {

// The program's paths, as it sets them at start-up from where it lies.
inline void useProgramPaths() {
    appPaths() = buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
}

// Binds the library with the virtual backend and opens the settings store
// as the program does at start-up. Null when the library does not bind or
// lacks the virtual keyboard's controls.
inline std::unique_ptr<VirtualKeyboardAccess> startOnVirtualKeyboard() {
    qputenv("HIDSERV_BACKEND", "virtual");
    useProgramPaths();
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

// Ends the library's event subscriptions of the last window. A fresh start
// has none, and once resetProcessState() has cleared their unit ids the next
// window could no longer replace them: each event would arrive twice.
inline void endWindowSubscriptions() {
    const device::HidServLibrary* library = device::hidServ();
    if (library == nullptr) {
        return;
    }
    AppShared& shared = appShared();
    library->DeleteRequestFromUnitId(shared.controlUnitId.load());
    library->DeleteRequestFromUnitId(shared.consumerUnitId.load());
}

// Whether the process counts its window as opened before the test starts.
enum class WindowOpened : bool { Never, Once };

// The process as a fresh start has it (the settings store stays open) with
// the program's paths, and the keyboard as delivered and attached; the
// process has seen no device yet and knows no profile.
inline void resetForWindowTest(VirtualKeyboardAccess& keyboard,
                               WindowOpened opened = WindowOpened::Once) {
    endWindowSubscriptions();
    resetProcessState();  // clears the paths, so they are set after it
    useProgramPaths();
    // A fresh keyboard has no write of an earlier test left unfinished.
    std::error_code ignored;
    std::filesystem::remove_all(platform::stateHome() / "tavrinex" / "journal", ignored);
    keyboard.reset();
    appShared().openedOnce.store(opened == WindowOpened::Once);
}

// Prompts that fail the test on any prompt it did not script.
inline std::unique_ptr<platform::ScriptedPrompts> strictPrompts() {
    auto prompts = std::make_unique<platform::ScriptedPrompts>();
    prompts->setFailureHandler([](const std::string& what) { QFAIL(what.c_str()); });
    return prompts;
}

// The main window on the virtual keyboard, made afresh for each test. A
// test class derives from it after QObject, binds the keyboard in
// initTestCase(), calls openWindow() and startWindow() from init() (with
// its own steps around them) and closeWindow() from cleanup().
class MainWindowFixture {
  protected:
    std::unique_ptr<VirtualKeyboardAccess> keyboard_;
    std::unique_ptr<platform::ScriptedPrompts> prompts_;
    std::unique_ptr<ui::CTavrinexDlg> window_;

    // A fresh process and keyboard, strict prompts and a main window on
    // them, wired as the core's prompts and window. The window is not yet
    // initialised, so the test can give it its editors first.
    void openWindow() {
        resetForWindowTest(*keyboard_);
        prompts_ = strictPrompts();
        window_ = std::make_unique<ui::CTavrinexDlg>(*prompts_);
        // A desktop with a tray, unless the test says otherwise.
        window_->setTrayAvailability([] { return true; });
        model::modelUi() = {prompts_.get(), window_.get(), window_.get()};
    }

    // The window's initialisation with `editor` as its key editor, waited
    // for until the window has read the attached keyboard.
    void startWindow(ui::KeyEditor* editor) {
        window_->setKeyEditor(editor);
        QVERIFY(window_->initDialog());
        QTRY_VERIFY(window_->trayReady());
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
        window_->waitForDeviceWork();
    }

    // Unwires and closes the window and its prompts (the test first
    // detaches whatever it gave the window).
    void closeWindow() {
        model::modelUi() = {};
        window_.reset();
        prompts_.reset();
    }

    // Cancels the key editor the test gave the window, if it is open,
    // detaches and deletes it, then closes the window.
    template <class Editor>
    void closeWindowAndEditor(std::unique_ptr<Editor>& editor) {
        if (editor) {
            editor->cancelIfOpen();
        }
        if (window_) {
            window_->setKeyEditor(nullptr);
        }
        editor.reset();
        closeWindow();
    }
};

}  // namespace tavrinex::testing
