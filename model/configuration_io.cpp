/*
 * Carries the configuration between keyboard, image files and the working image. A read gathers
 * key tables and macros into an image file and loads that file into a separate image, which
 * InstallKeyboardRead then puts in place of the working one. A write goes the other way in stages:
 * MakeSnapshot copies the working image, PrepareWriteOf encodes the snapshot into self-contained
 * data, and PerformWrite sends that data without needing the images. Code that needs both images
 * locks the working one first. Outcomes name the step that failed, and later code chooses its
 * messages by that step.
 */
#include "model/configuration_io.h"

#include <algorithm>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "device/transport.h"
#include "model/config_image.h"
#include "model/image_file.h"
#include "model/key_button_marks.h"
#include "model/key_table_codec.h"
#include "model/little_endian.h"
#include "model/macro_area.h"
#include "model/macro_area_check.h"
#include "model/macro_list.h"
#include "model/model_ui.h"
#include "model/profile_files.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/text_format.h"

namespace tavrinex::model {

namespace {

// Enough of the macro area to see its magic at offset 0 and its size field at offset 2 before the
// rest is read.
constexpr std::size_t kMacroAreaHead = 16;

}  // namespace

// The file is written last, after every table and the macros have been read and checked, so a
// failed read leaves an existing file as it was.
ConfigurationOutcome ReadImageFromKeyboard(const std::filesystem::path& file) {
    // A negative profile ends the read before any table is requested.
    if (device::GetCurrentProfile() < 0) {
        return {device::CommandResult::NoDevice, ConfigurationStep::ActiveProfile};
    }
    std::array<device::KeyTable, 3> tables{};
    for (int profile = 0; profile < 3; ++profile) {
        if (const device::CommandResult result =
                device::ReadKeyTableBlock(tables[static_cast<std::size_t>(profile)], profile);
            result != device::CommandResult::Ok) {
            return {result, ConfigurationStep::ReadKeyTable, profile};
        }
    }
    std::vector<MacroRecord> macros;
    std::array<std::uint8_t, kMacroAreaHead> head{};
    if (const device::CommandResult result = device::ReadMacroArea(head);
        result != device::CommandResult::Ok) {
        return {result, ConfigurationStep::ReadMacroArea};
    }
    // An area without the magic is no error: the macro list stays empty and the key tables are
    // still used.
    if (getU16(head, 0) == kMacroAreaMagic) {
        // The area's own size field says how much to read; the keyboard's
        // capacity bounds it when known.
        std::size_t size = std::max<std::size_t>(getU16(head, 2), kMacroAreaHead);
        // A capacity of 0 means it is not known. With a size field of 4096 and a capacity of 2048,
        // 2048 bytes are read; a size field of 5 is raised to the 16 bytes of the head.
        if (const std::uint32_t capacity = appShared().macroAreaCapacity.load(); capacity > 0) {
            size = std::min<std::size_t>(size, std::max<std::size_t>(capacity, kMacroAreaHead));
        }
        // The area is read again from its start, because the check and the decoder work on one
        // buffer that includes the head.
        std::vector<std::uint8_t> area(size);
        if (const device::CommandResult result = device::ReadMacroArea(area);
            result != device::CommandResult::Ok) {
            return {result, ConfigurationStep::ReadMacroArea};
        }
        // Checked before decoding. The separate step lets InstallKeyboardRead tell damaged macros
        // from a failed read and offer the last saved state.
        if (!macroAreaConsistent(area)) {
            return {device::CommandResult::NoDevice, ConfigurationStep::MacroAreaDamaged};
        }
        macros = decodeMacroArea(area);
    }
    ConfigImage image;
    buildEmptyHeaderBlock(image);
    // buildEmptyHeaderBlock puts G-key codes into profile 0. Clearing the records leaves only what
    // the keyboard's own tables decode to.
    image.records.fill(KeyFunctionRecord{});
    const KeyTable defaults = defaultKeyTable();
    for (int profile = 0; profile < 3; ++profile) {
        decodeKeyTable(tables[static_cast<std::size_t>(profile)], defaults,
                       image.profileBlock(profile));
    }
    image.macros = std::move(macros);
    const std::vector<std::uint8_t> bytes = serializeImageFile(image);
    if (!platform::writeFileAtomically(
            file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        return {device::CommandResult::NoDevice, ConfigurationStep::WriteFile};
    }
    return {};
}

namespace {

// The keyboard's macros are damaged: with the person's yes, the last saved
// configuration (the scratch file) goes back to the keyboard and becomes the
// working image. Caller holds the working lock. True when it was written.
bool offerLastSavedState(const std::filesystem::path& scratch) {
    // Without prompts nobody can agree, so this counts as a no.
    platform::Prompts* prompts = modelUi().prompts;
    const int language = GetLanguageIndex();
    if (prompts == nullptr) {
        return false;
    }
    const platform::PromptAnswer answer = prompts->showMessage(
        {GetText("CONFIG_MACROS_DAMAGED", language), "", platform::MessageButtons::YesNo, 0, true});
    if (answer != platform::PromptAnswer::Yes) {
        return false;
    }
    std::filesystem::path source = scratch;
    // The scratch file is used without a further question when it validates; the file dialog
    // appears only when it does not.
    if (ValidateImageFile(source) <= 0) {
        // No saved state on this computer: a backup file instead.
        const auto chosen = prompts->chooseFile(
            {false, "fwc", (platform::homeFolder() / "*.fwc").string(), profileFileFilter(language),
             false, false, GetText("RESTORE_DIALOG_TITLE", language)});
        if (!chosen) {
            return false;
        }
        if (ValidateImageFile(*chosen) <= 0) {
            showTextMessage(GetText("MAIN_PROMPT_INPORT", language));
            return false;
        }
        source = *chosen;
    }
    // Reached only with a validated source, so declining above leaves the working image untouched.
    // If a later step fails, the caller discards the image again.
    DiscardWorkingImage();
    if (LoadImageFile(source) != 1) {
        return false;
    }
    // All three profiles are written, since the restored file replaces the whole configuration.
    // MakeSnapshot takes the working lock once more, which the re-entrant lock allows.
    const ConfigurationOutcome written = MakeSnapshotAndWrite(true);
    if (!written.ok()) {
        showWriteFailure(written);
        return false;
    }
    return true;
}

}  // namespace

// Reading and installing are separate steps, so that a caller can do the keyboard traffic first
// and replace the working image afterwards.
ConfigurationOutcome ReloadFromKeyboard(bool keepPending) {
    return InstallKeyboardRead(ReadKeyboardConfiguration(), keepPending);
}

KeyboardRead ReadKeyboardConfiguration() {
    (void)platform::createPrivateFolders(perUserFolder());  // a failure shows in the write
    KeyboardRead read;
    read.outcome = ReadImageFromKeyboard(scratchFilePath());
    if (read.outcome.ok()) {
        // Read back as LoadImageFile would into a discarded working image.
        const std::optional<std::string> content = platform::readWholeFile(scratchFilePath());
        const std::span<const std::uint8_t> bytes =
            content
                ? std::span(reinterpret_cast<const std::uint8_t*>(content->data()), content->size())
                : std::span<const std::uint8_t>();
        (void)loadImageBytes(bytes, read.image);
    }
    return read;
}

// Returns the outcome of the read even when the saved state was restored, so a caller still learns
// that the macros were damaged.
ConfigurationOutcome InstallKeyboardRead(KeyboardRead keyboard, bool keepPending) {
    const ConfigurationOutcome read = keyboard.outcome;
    bool restored = false;
    {
        // One lock covers the offer and the replacement, so no other thread can change the working
        // image between them. It ends with this block, before the read failure message below.
        const LockedImage working = workingImage();
        if (read.step == ConfigurationStep::MacroAreaDamaged) {
            restored = offerLastSavedState(scratchFilePath());
        }
        if (!restored) {
            // The discard comes first and the kept members are taken from the working image after
            // it, because the move assignment then overwrites every member.
            DiscardWorkingImage();
            if (read.ok()) {
                // What the discard keeps stays: the packed strings and the
                // recorder's mark.
                keyboard.image.blob = std::move(working->blob);
                keyboard.image.recording = working->recording;
                *working = std::move(keyboard.image);
            } else {
                // After a failed read the working image becomes an empty one rather than keeping
                // contents that may not match the keyboard.
                BuildEmptyImage(nullptr);
            }
        }
        refreshKeyButtons();
    }
    // Damaged macros already had their own question, and with no keyboard attached a failed read
    // is not reported.
    if (!read.ok() && read.step != ConfigurationStep::MacroAreaDamaged &&
        device::AttachedKeyboardCount() > 0) {
        showTextMessage(GetText("CONFIG_READ_FAILED", GetLanguageIndex()), true);
    }
    // A restored state has just been written to the keyboard, so the pending mark is cleared then
    // even if the caller asked to keep it.
    if (!keepPending || restored) {
        if (PendingChanges* pending = modelUi().pending) {
            pending->setChangesPending(false);
        }
    }
    return read;
}

// Takes the working lock before the snapshot lock, the order every thread holding both must follow
// to avoid a deadlock.
void MakeSnapshot() {
    const LockedImage working = workingImage();
    const LockedImage packed = snapshotImage();
    ConfigImage& source = *working;
    // The header is built in the working image itself, so this call can change the source and not
    // only the snapshot.
    if (!source.hasHeader) {
        buildEmptyHeaderBlock(source);
    }
    ConfigImage& snapshot = *packed;
    // Packing must precede the copy of the records: it sets the records' values to the offsets of
    // their strings in the blob, and the snapshot needs those offsets.
    snapshot.blob = packStrings(source);
    snapshot.head = source.head;
    snapshot.records = source.records;
    snapshot.macros = source.macros;
    snapshot.stringBytes = static_cast<std::uint32_t>(snapshot.blob.size());
    snapshot.hasHeader = true;
    // Done last, because the sizes and the checksum depend on the macro count and blob size set
    // above. Only the first 32 bytes of the head change; the device identity after them stays as
    // copied.
    updateFileHeader(
        std::span<std::uint8_t, kFileHeaderSize>(snapshot.head.data(), kFileHeaderSize),
        snapshot.macros.size(), snapshot.stringBytes);
}

ConfigurationOutcome MakeSnapshotAndWrite(bool allProfiles) {
    MakeSnapshot();
    return writeConfiguration(allProfiles);
}

// When only the current profile is wanted and none can be told, the list stays empty; the prepared
// write then carries the macro area but no key table.
PreparedWrite PrepareWrite(bool allProfiles) {
    std::vector<int> profiles;
    if (allProfiles) {
        profiles = {0, 1, 2};
    } else if (const int current = device::GetCurrentProfile(); current >= 0 && current <= 2) {
        profiles = {current};
    }
    return PrepareWriteOf(profiles);
}

// Works from the snapshot as it stands, so MakeSnapshot must have run after the last edit that
// should be sent.
PreparedWrite PrepareWriteOf(const std::vector<int>& profiles) {
    const LockedImage packed = snapshotImage();
    ConfigImage& snapshot = *packed;
    const MacroAreaSizes sizes = macroAreaSize(snapshot.macros);
    const std::size_t capacity = appShared().macroAreaCapacity.load();
    PreparedWrite write;
    // If the area takes 900 bytes with names and 700 without, a capacity of 800 drops the names
    // and one of 600 refuses the write. An unknown capacity, 0, refuses any area that needs space.
    if (capacity < sizes.withoutNames) {
        showTextMessage(GetText("EXTRA_MACRO_TOO_LONG", GetLanguageIndex()), true);
        write.refused = {device::CommandResult::NoDevice, ConfigurationStep::MacroCapacity};
        return write;
    }
    write.names = capacity >= sizes.withNames;
    write.area.resize(write.names ? sizes.withNames : sizes.withoutNames);
    encodeMacroArea(snapshot.macros, write.area, write.names);

    for (const int profile : profiles) {
        if (profile >= 0 && profile <= 2) {
            write.profiles.push_back(profile);
        }
    }
    const KeyTable defaults = defaultKeyTable();
    // One table for each accepted profile in the same order, so that tables[i] belongs to
    // profiles[i] when PerformWrite sends them.
    for (int profile : write.profiles) {
        write.tables.push_back(
            buildKeyTable(snapshot.profileBlock(profile), defaults, &macroIndexFromId));
    }
    // Serialized under the same lock as the tables, so the copy given to the journal matches what
    // is sent.
    write.image = serializeImageFile(snapshot);
    return write;
}

PreparedRewrite PrepareRewrite(app::WriteJournal& journal) {
    PreparedRewrite rewrite;
    std::optional<app::JournalEntry> entry = journal.unfinished();
    if (!entry) {
        return rewrite;
    }
    // A copy, because the entry itself is moved into the write's origin further down.
    rewrite.entry = *entry;
    // Set before the checks, so that each early return below reports the copy as unusable.
    rewrite.state = RewriteState::CopyUnusable;
    // Validated before the working image is discarded; an unusable copy thus costs no current
    // edits.
    if (ValidateImageFile(journal.copyFile()) <= 0) {
        return rewrite;
    }
    // Held until the return, so no other thread can edit the image between loading the copy and
    // packing it.
    const LockedImage working = workingImage();
    DiscardWorkingImage();
    if (LoadImageFile(journal.copyFile()) != 1) {
        return rewrite;
    }
    MakeSnapshot();
    rewrite.write = PrepareWriteOf(entry->profiles);
    // Only the pointer is kept, so the journal must outlive the prepared write.
    rewrite.write.journal = &journal;
    rewrite.write.origin = std::move(*entry);
    rewrite.state = RewriteState::Ready;
    return rewrite;
}

// Sends prepared data only and reads neither image, so edits made meanwhile do not alter what is
// sent.
ConfigurationOutcome PerformWrite(const PreparedWrite& write) {
    if (!write.refused.ok()) {
        return write.refused;
    }
    if (write.journal != nullptr) {
        app::JournalEntry entry = write.origin;
        // The entry records the profiles actually being written, after PrepareWriteOf dropped any
        // outside 0 to 2.
        entry.profiles = write.profiles;
        // A journal that cannot be written costs the record, not the write.
        (void)write.journal->begin(std::move(entry), write.image);
    }
    // Every step counts: the first that fails is the outcome and nothing
    // after it is sent, but an opened sequence is always closed.
    if (const device::CommandResult begun = device::BeginDeviceWrite();
        begun != device::CommandResult::Ok) {
        // Returns without EndDeviceWrite because no sequence was opened. A journal entry begun
        // above stays unfinished.
        return {begun, ConfigurationStep::BeginWrite};
    }
    ConfigurationOutcome outcome;
    if (const device::CommandResult result = device::WriteMacroArea(write.area);
        result != device::CommandResult::Ok) {
        outcome = {result, ConfigurationStep::WriteMacroArea};
    }
    // The test of the outcome also keeps every key table from being sent when the macro area
    // failed.
    for (std::size_t i = 0; outcome.ok() && i < write.profiles.size(); ++i) {
        if (const device::CommandResult result =
                device::WriteKeyTableBlock(write.tables[i], write.profiles[i]);
            result != device::CommandResult::Ok) {
            outcome = {result, ConfigurationStep::WriteKeyTable, write.profiles[i]};
        }
    }
    // Runs whatever happened before, but its own failure becomes the outcome only if no earlier
    // step failed; otherwise the first cause would be lost.
    if (const device::CommandResult ended = device::EndDeviceWrite();
        ended != device::CommandResult::Ok && outcome.ok()) {
        outcome = {ended, ConfigurationStep::EndWrite};
    }
    // Only a write that went through ends its record; any other leaves it
    // for the next start, which offers to write it again.
    if (write.journal != nullptr && outcome.ok()) {
        (void)write.journal->end();
    }
    return outcome;
}

// Tells that the macros went over without their names because the area was too small for them;
// other outcomes pass silently.
void TellWriteDone(const PreparedWrite& write, const ConfigurationOutcome& outcome) {
    if (outcome.ok() && !write.names) {
        showTextMessage(GetText("EXTRA_PROFILE_SPACE_TIGHT", GetLanguageIndex()), true);
    }
}

ConfigurationOutcome writeConfiguration(bool allProfiles) {
    const PreparedWrite write = PrepareWrite(allProfiles);
    // PrepareWriteOf has already shown the reason for a refusal, so it is only passed on.
    if (!write.refused.ok()) {
        return write.refused;
    }
    const ConfigurationOutcome outcome = PerformWrite(write);
    TellWriteDone(write, outcome);
    return outcome;
}

// MacroCapacity is left out because PrepareWriteOf showed its own message, and the person would
// otherwise be told twice.
void showWriteFailure(const ConfigurationOutcome& outcome) {
    if (outcome.ok() || outcome.step == ConfigurationStep::MacroCapacity) {
        return;
    }
    const int language = GetLanguageIndex();
    showTextMessage(platform::formatText(GetText("CONFIG_WRITE_FAILED", language),
                                         configurationStepText(outcome, language)),
                    true);
}

}  // namespace tavrinex::model
