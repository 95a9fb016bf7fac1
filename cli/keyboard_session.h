#pragma once
// The tool's link to the keyboard: the instance lock, the HID service
// library, and what a command needs read before anything else (the
// settings block, and the factory key table for the commands that decode
// or build key tables).

#include <cstdint>
#include <optional>
#include <string>

#include "app/write_journal.h"
#include "device/command_set.h"
#include "model/configuration_io.h"
#include "model/configuration_outcome.h"
#include "platform/instance_lock.h"
#include "platform/prompts.h"

namespace tavrinex::cli {

// Message boxes of the model go to stderr; questions take their default
// answer; nothing chooses files or colours.
class StderrPrompts : public platform::Prompts {
  public:
    platform::PromptAnswer showMessage(const platform::MessageRequest& request) override;
    std::optional<std::filesystem::path> chooseFile(const platform::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return std::nullopt; }
};

// Paths, settings and language of the tool, as the utility sets them up.
void setUpProcess(StderrPrompts& prompts);

// What a command reads when it opens the keyboard: the settings block
// always (macro capacity, active profile, offered effects), the factory
// key table only where key tables are decoded or built.
enum class OpenReads { Settings, SettingsAndFactoryTable };

class KeyboardSession {
  public:
    KeyboardSession() = default;
    // Ends the library the session bound: its threads stop before the
    // process ends, so that no callback meets a tool half torn down.
    ~KeyboardSession();
    KeyboardSession(const KeyboardSession&) = delete;
    KeyboardSession& operator=(const KeyboardSession&) = delete;

    // Takes the lock, binds the library (the virtual keyboard when asked)
    // and reads what `reads` names, the settings block once (it also fills
    // the active-profile cache). Returns an exit code: kExitOk when the
    // keyboard is ready, kExitNoAccess when it is plugged in but this user
    // may not open it (told on stderr, and with `json` as an error document
    // on stdout).
    int open(bool virtualKeyboard, bool json, OpenReads reads);
    // The same inside the running program, which has the library bound and
    // holds the lock: only the keyboard's presence and the reads.
    int openResident(bool json, OpenReads reads);

    const device::SettingsBlock& settings() const { return settings_; }
    // The active profile 0-2 from the cache or the settings block read at
    // open, without another read; −1 when the keyboard names none.
    int activeProfile() const { return device::CurrentProfileFrom(settings_); }
    int keyboardCount() const { return keyboards_; }
    // The write journal of the keyboard opened (set once it is open).
    app::WriteJournal& journal();

  private:
    int readKeyboard(bool virtualKeyboard, bool json, OpenReads reads);

    platform::InstanceLock lock_;
    bool bound_ = false;  // by this session (not the running program's binding)
    device::SettingsBlock settings_{};
    int keyboards_ = 0;
    std::optional<app::WriteJournal> journal_;
};

// "the keyboard refused or did not answer (result N)" on stderr and
// kExitKeyboard; when no keyboard is attached any more (the transport then
// reports 0, "no keyboard"), "the keyboard was disconnected" and
// kExitNoKeyboard. Control characters in `what` are escaped.
int keyboardFailure(const std::string& what, device::CommandResult result);
// The same with a number that is no device result: the active profile the
// keyboard was left with, or −1 when it is unknown.
int keyboardFailure(const std::string& what, int value);
// The step that failed reading or writing the whole configuration, on
// stderr; kExitKeyboard.
int configurationFailure(const model::ConfigurationOutcome& outcome);
// Message on stderr, control characters escaped; kExitUsage.
int usageFailure(const std::string& message);

// Reads the configuration of all three profiles into the working image.
// Returns an exit code.
int loadWorkingImageFromKeyboard();
// Writes the working image to the keyboard, all three profiles, as Apply
// does, recorded in the session's journal as the write `what` (from
// `source`: a file, or the change in words). Returns an exit code.
int writeWorkingImageToKeyboard(KeyboardSession& session, std::string what, std::string source);
// Sends a prepared write and tells how it went; an exit code.
int sendPreparedWrite(const model::PreparedWrite& write);

}  // namespace tavrinex::cli
