#pragma once
// The configuration between the keyboard and the configuration image.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/write_journal.h"
#include "device/command_set.h"
#include "model/config_image.h"
#include "model/configuration_outcome.h"

namespace tavrinex::model {

// Reads the key tables of the three profiles and the macro area from the
// keyboard and writes them as an image file. Every read must succeed and
// the macro area must be whole (see macroAreaConsistent); otherwise no file
// is written, so a file already there (the scratch file: the last state
// read or applied) stays as it was.
ConfigurationOutcome ReadImageFromKeyboard(const std::filesystem::path& file);

// Replaces the working image with the keyboard's configuration (through the
// scratch file); refreshes the key buttons; unless `keepPending`, clears
// the pending changes. When it cannot be read the person is told and the
// working image is empty. When the keyboard's macro area is damaged (an
// interrupted write) the person is asked whether to write the last saved
// configuration (the scratch file) back; otherwise the image is empty.
ConfigurationOutcome ReloadFromKeyboard(bool keepPending);

// ReloadFromKeyboard in two halves, so that the keyboard is read off the
// window thread. The first reads the keyboard into the scratch file and
// the file back into an image of its own; it touches neither the working
// image nor the window, so any thread may run it. The second, on the
// window thread, makes that image the working image, or asks about
// damaged macros, and tells the person as ReloadFromKeyboard does.
struct KeyboardRead {
    ConfigurationOutcome outcome;
    ConfigImage image;  // the scratch file read back (when the read succeeded)
};
[[nodiscard]] KeyboardRead ReadKeyboardConfiguration();
ConfigurationOutcome InstallKeyboardRead(KeyboardRead read, bool keepPending);

// Packs the working image into the snapshot and writes it to the keyboard:
// all three profiles, or only the active one. Caller holds the working lock.
ConfigurationOutcome MakeSnapshotAndWrite(bool allProfiles);

// MakeSnapshotAndWrite in parts, so that the keyboard is written off the
// window thread: the window thread packs the snapshot and prepares what is
// sent (telling the person when the macros do not fit at all), any thread
// sends it, and the window thread tells the person what followed.
struct PreparedWrite {
    // Set when nothing may be sent: the macros do not fit the keyboard.
    ConfigurationOutcome refused;
    bool names = true;  // the macro names fit beside the macros
    std::vector<std::uint8_t> area;
    std::vector<int> profiles;
    std::vector<device::KeyTable> tables;  // one for each of `profiles`
    // The snapshot in its profile file form: the journal's copy of it.
    std::vector<std::uint8_t> image;
    // When set, the write is recorded there before it begins (`origin` says
    // what it is) and marked ended once every step has succeeded; a write
    // cut off leaves the record for the next start to find.
    app::WriteJournal* journal = nullptr;
    app::JournalEntry origin;
};
// Packs the working image into the snapshot. Caller holds the working lock.
void MakeSnapshot();
// Encodes the snapshot for all three profiles, or only the active one.
[[nodiscard]] PreparedWrite PrepareWrite(bool allProfiles);
// The same for the profiles named (each 0-2).
[[nodiscard]] PreparedWrite PrepareWriteOf(const std::vector<int>& profiles);

// The write a journal holds as unfinished, made ready to be sent again:
// its copy becomes the working image and the snapshot, encoded for the
// profiles it wrote, recorded in the same journal under the same entry.
// Caller holds the working lock.
enum class RewriteState { Ready, NothingUnfinished, CopyUnusable };
struct PreparedRewrite {
    RewriteState state = RewriteState::NothingUnfinished;
    app::JournalEntry entry;
    PreparedWrite write;
};
[[nodiscard]] PreparedRewrite PrepareRewrite(app::WriteJournal& journal);
// Sends a prepared write between the opening and closing commands of a
// write sequence; touches no image, so any thread may run it.
[[nodiscard]] ConfigurationOutcome PerformWrite(const PreparedWrite& write);
// After the write: says when the macros went without their names.
void TellWriteDone(const PreparedWrite& write, const ConfigurationOutcome& outcome);

// Writes the snapshot image to the keyboard: the macro area (with names
// when they fit) and the key tables, between the opening and closing
// commands of a write sequence. The first step that fails is the outcome;
// nothing after it is written, except that an opened sequence is closed.
ConfigurationOutcome writeConfiguration(bool allProfiles);

// Tells the person, in a message box, that writing failed and at which
// step (nothing for a full macro memory, which has its own message).
void showWriteFailure(const ConfigurationOutcome& outcome);

}  // namespace tavrinex::model
