/*
 * Opens a keyboard for a command and moves whole configurations between it and the model's working
 * image. A session either takes the instance lock and binds the HID library itself, or runs where
 * both are already in place; both ways end in the same read, which fills the keyboard count, the
 * journal and the settings block that later calls use. Writes travel as a prepared write that
 * points into the session's journal. Failures are told on stderr and come back as exit codes, so a
 * caller can return them directly.
 */
#include "cli/keyboard_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "cli/access_report.h"
#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/session_notes.h"
#include "cli/terminal_text.h"
#include "device/device_events.h"
#include "device/hidserv_binding.h"
#include "device/keyboard_access.h"
#include "device/transport.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/key_function.h"
#include "model/model_ui.h"
#include "platform/key_store.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/stale_files.h"
#include "platform/text_format.h"

namespace tavrinex::cli {

// The default button is an index in the order the button set is named. For YesNoCancel, 0 answers
// Yes, 1 answers No and anything else Cancel; in the two-button sets every index but 0 means the
// second button.
platform::PromptAnswer StderrPrompts::showMessage(const platform::MessageRequest& request) {
    printErr("tavrinexctl: " + terminalSafe(request.text) + "\n");
    switch (request.buttons) {
        case platform::MessageButtons::Ok:
            return platform::PromptAnswer::Ok;
        case platform::MessageButtons::OkCancel:
            return request.defaultButton == 0 ? platform::PromptAnswer::Ok
                                              : platform::PromptAnswer::Cancel;
        case platform::MessageButtons::YesNo:
            return request.defaultButton == 0 ? platform::PromptAnswer::Yes
                                              : platform::PromptAnswer::No;
        case platform::MessageButtons::YesNoCancel:
            if (request.defaultButton == 0) {
                return platform::PromptAnswer::Yes;
            }
            return request.defaultButton == 1 ? platform::PromptAnswer::No
                                              : platform::PromptAnswer::Cancel;
    }
    // Reached only by a value outside the listed button sets; it is answered with Cancel, so
    // nothing is agreed to.
    return platform::PromptAnswer::Cancel;
}

void setUpProcess(StderrPrompts& prompts) {
    // This assignment replaces the whole paths object, so the per-user folder has to be filled in
    // after it, not before.
    appPaths() = buildAppPaths(platform::executablePath());
    appPaths().perUserFolder = platform::perUserDataFolder();
    openSettingsKey(std::make_shared<platform::KeyStore>(platform::defaultKeyStoreFile()));
    // The model keeps a bare pointer, so the prompts object must outlive every later model call
    // that may show a message.
    model::modelUi().prompts = &prompts;
    platform::removeStaleLeftovers();
    platform::tightenPrivateFolders();
}

int keyboardFailure(const std::string& what, device::CommandResult result) {
    return keyboardFailure(what, device::resultCode(result));
}

int keyboardFailure(const std::string& what, int result) {
    // A keyboard that is gone by now was pulled out while the command ran.
    // The library's count decides, not the result alone: the transport's
    // "no keyboard" (0) also covers a failed wait, and callers pass 0 for
    // failures of whole sequences.
    if (device::AttachedKeyboardCount() <= 0) {
        printErr(
            "tavrinexctl: " + terminalSafe(platform::cutForMessage(what, platform::kMessageLimit)) +
            ": the keyboard was disconnected\n");
        return kExitNoKeyboard;
    }
    // The number is printed as it was passed, for diagnosis only; it does not influence the exit
    // code.
    printErr(
        "tavrinexctl: " + terminalSafe(platform::cutForMessage(what, platform::kMessageLimit)) +
        ": the keyboard refused or did not answer (result " + std::to_string(result) + ")\n");
    return kExitKeyboard;
}

// The two macro steps return without counting keyboards. Any other step goes through
// keyboardFailure, so a keyboard pulled out midway yields kExitNoKeyboard instead of
// kExitKeyboard.
int configurationFailure(const model::ConfigurationOutcome& outcome) {
    if (outcome.step == model::ConfigurationStep::MacroAreaDamaged) {
        printErr(macroAreaDamagedText());
        return kExitKeyboard;
    }
    if (outcome.step == model::ConfigurationStep::MacroCapacity) {
        return kExitKeyboard;  // the model has said why
    }
    return keyboardFailure(model::describeConfigurationStep(outcome), outcome.result);
}

int usageFailure(const std::string& message) {
    // Cutting comes before escaping, so the cut cannot split an escape sequence; the printed line
    // may therefore be longer than the limit.
    printErr("tavrinexctl: " +
             terminalSafe(platform::cutForMessage(message, platform::kMessageLimit)) + "\n");
    return kExitUsage;
}

KeyboardSession::~KeyboardSession() {
    // A session opened with openResident never sets bound_, so it leaves the running program's
    // library alone. The lock member is destroyed only after this body, so the library ends first.
    if (bound_) {
        if (const device::HidServLibrary* library = device::hidServ()) {
            library->End();
        }
    }
}

int KeyboardSession::open(bool virtualKeyboard, bool json, OpenReads reads) {
    // Has to happen before the library is bound below. The last argument replaces an inherited
    // value; without the option, whatever the environment holds is left as it is.
    if (virtualKeyboard) {
        ::setenv("HIDSERV_BACKEND", "virtual", 1);
    }
    // The lock comes before the binding, so a process that loses the race returns without having
    // touched the keyboard.
    lock_ = platform::acquireInstanceLock();
    if (lock_.state == platform::InstanceLockState::HeldByOther) {
        printErr(
            "tavrinexctl: Tavrinex is running (its window or another tavrinexctl) and cannot be "
            "reached on the session bus; close it first, so that two programs do not talk to "
            "the keyboard at once\n");
        return kExitBusy;
    }
    if (lock_.state == platform::InstanceLockState::Unavailable) {
        printErr("tavrinexctl: no private runtime folder for the instance lock\n");
        return kExitBusy;
    }
    const device::BindOutcome bound =
        device::bindHidServ(device::hidServLibraryPath(appPaths().executableFolder));
    if (bound.result != device::BindResult::Bound) {
        printErr("tavrinexctl: cannot use the HID service library: " + bound.detail + "\n");
        return kExitNoKeyboard;
    }
    // Set only after a successful binding: on the earlier returns the destructor must not end a
    // library this session did not bind.
    bound_ = true;
    device::SubscribeControl();
    return readKeyboard(virtualKeyboard, json, reads);
}

int KeyboardSession::openResident(bool json, OpenReads reads) {
    // The running program has bound the library and holds the lock; its
    // keyboard is the one it shows.
    const char* backend = std::getenv("HIDSERV_BACKEND");
    // The null check has to come first, as a string_view cannot be built from a null pointer. The
    // flag only selects the wording used when no keyboard is found.
    return readKeyboard(backend != nullptr && std::string_view(backend) == "virtual", json, reads);
}

app::WriteJournal& KeyboardSession::journal() {
    // Covers a call made before readKeyboard has set the journal. Once created, the same object is
    // handed out, so a pointer to it stays usable as long as the session lives.
    if (!journal_) {
        journal_ = app::WriteJournal::forThisKeyboard();
    }
    return *journal_;
}

int KeyboardSession::readKeyboard(bool virtualKeyboard, bool json, OpenReads reads) {
    keyboards_ = device::AttachedKeyboardCount();
    // The backend is chosen and the keyboard counted by now: the journal is
    // this keyboard's.
    journal_ = app::WriteJournal::forThisKeyboard(device::attachedKeyboardName());
    if (keyboards_ <= 0) {
        // A keyboard whose nodes this user may not open is not counted; the
        // library tells which node it could not open.
        if (const std::optional<device::KeyboardAccessProblem> problem =
                device::keyboardAccessProblem()) {
            return reportNoAccess(*problem, json);
        }
        printErr(virtualKeyboard ? "tavrinexctl: no keyboard attached (the virtual keyboard is "
                                   "unplugged)\n"
                 : device::libraryTellsAccessProblems()
                     ? "tavrinexctl: no keyboard attached\n"
                     : "tavrinexctl: no keyboard this user can use: none is plugged in, or this "
                       "user may not open it\n");
        return kExitNoKeyboard;
    }
    // As on the keyboard's arrival: its own factory table places the keys,
    // and the settings block gives the macro capacity and active profile.
    if (reads == OpenReads::SettingsAndFactoryTable) {
        device::KeyTable defaults{};
        if (const device::CommandResult result = device::ReadDefaultKeyTable(defaults);
            result != device::CommandResult::Ok) {
            return keyboardFailure("reading the factory key table", result);
        }
        model::setDefaultKeyTable(defaults);
    }
    if (const device::CommandResult result = device::ReadSettingsBlock(settings_);
        result != device::CommandResult::Ok) {
        return keyboardFailure("reading the settings block", result);
    }
    // The block stores the capacity as a count of macro units: an entry of 3 is stored here as
    // three times kMacroUnit.
    appShared().macroAreaCapacity.store(
        static_cast<std::uint32_t>(settings_[device::kSettingsMacroCapacity]) * device::kMacroUnit);
    // A keyboard that names no profile 0-2 can still be told which one to
    // use; the commands that need the active profile say so themselves.
    // The block just read answers: no second read for the profile.
    if (device::CurrentProfileFrom(settings_) < 0) {
        printErr("tavrinexctl: the keyboard names no valid active profile (" +
                 std::to_string(settings_[device::kSettingsActiveProfile]) +
                 "); choose one with \"tavrinexctl profile 0|1|2\"\n");
    }
    return kExitOk;
}

// The configuration takes a detour through a file: the keyboard is read into it, and the working
// image is then loaded from it like any saved image. The old working image is dropped only once
// the keyboard has been read completely.
int loadWorkingImageFromKeyboard() {
    const std::optional<std::filesystem::path> folder = platform::runtimeFolder();
    if (!folder) {
        return usageFailure("no private runtime folder for a temporary file");
    }
    // The process id in the name keeps two processes from using the same temporary file.
    const std::filesystem::path file =
        *folder / ("tavrinexctl-" + std::to_string(::getpid()) + ".fwc");
    const model::ConfigurationOutcome read = model::ReadImageFromKeyboard(file);
    int loaded = 0;
    if (read.ok()) {
        // Held across both calls, so that no other holder of the working image gets in between the
        // discarding and the loading. It is let go at the end of this block, before the file is
        // removed.
        const model::LockedImage held = model::workingImage();
        model::DiscardWorkingImage();
        loaded = model::LoadImageFile(file);
    }
    // Removal comes before either result is examined, so the failure returns below leave no copy
    // behind. Its own error is dropped, as it must not hide the outcome of the read.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    if (!read.ok()) {
        return configurationFailure(read);
    }
    if (loaded != 1) {
        return keyboardFailure("loading the configuration read from the keyboard", 0);
    }
    return kExitOk;
}

int writeWorkingImageToKeyboard(KeyboardSession& session, std::string what, std::string source) {
    // Held until the function returns, so the snapshot, the prepared write and the sending all
    // belong to the same state of the image.
    const model::LockedImage held = model::workingImage();
    model::MakeSnapshot();
    model::PreparedWrite write = model::PrepareWrite(true);
    // The write only borrows the journal from the session, which must therefore stay alive until
    // sending is finished.
    write.journal = &session.journal();
    write.origin.what = std::move(what);
    write.origin.source = std::move(source);
    return sendPreparedWrite(write);
}

int sendPreparedWrite(const model::PreparedWrite& write) {
    const model::ConfigurationOutcome written = model::PerformWrite(write);
    // Told for failed writes as well as successful ones, so this has to stay ahead of the early
    // return.
    model::TellWriteDone(write, written);
    if (!written.ok()) {
        return configurationFailure(written);
    }
    return kExitOk;
}

}  // namespace tavrinex::cli
