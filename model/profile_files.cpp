#include "model/profile_files.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/configuration_outcome.h"
#include "model/image_file.h"
#include "model/image_file_check.h"
#include "model/key_button_marks.h"
#include "model/model_ui.h"
#include "platform/file_target.h"
#include "platform/paths.h"
#include "platform/text_format.h"

namespace tavrinex::model {

namespace {

// Backups live where the person keeps their files, not in the program's
// hidden data folder.
std::string initialBackupName() {
    return (platform::homeFolder() / "*.fwc").string();
}

}  // namespace

std::string profileFileFilter(int language) {
    return GetText("PROFILE_FILE_FILTER", language) + " (*.fwc)|*.fwc|" +
           GetText("ALL_FILES_FILTER", language) + " (*.*)|*.*||";
}

void BackupProfiles(BackgroundWork* background) {
    platform::Prompts* prompts = modelUi().prompts;
    if (prompts == nullptr) {
        return;
    }
    const int language = GetLanguageIndex();
    const auto file =
        prompts->chooseFile({true, "fwc", initialBackupName(), profileFileFilter(language), true,
                             false, GetText("BACKUP_DIALOG_TITLE", language)});
    if (!file) {
        return;
    }
    if (const platform::FileCheck target = platform::checkReplaceableFile(*file);
        target.problem == platform::FileProblem::NotRegular) {
        showTextMessage(
            platform::formatText(GetText("PROFILE_FILE_NOT_REGULAR", language), file->string()));
        return;
    }
    // A missing folder, no permission, a full disk: the backup does not
    // exist, and the person must know it.
    std::vector<std::uint8_t> bytes;
    {
        const LockedImage image = workingImage();
        bytes = workingImageBytes();
    }
    bool saved = false;
    runWork(background, [&] { saved = writeImageBytes(*file, bytes).ok(); });
    showTextMessage(platform::formatText(
        GetText(saved ? "BACKUP_DONE" : "PROFILE_SAVE_FAILED", language), file->string()));
}

void RestoreProfiles(BackgroundWork* background) {
    platform::Prompts* prompts = modelUi().prompts;
    if (prompts == nullptr) {
        return;
    }
    const int language = GetLanguageIndex();
    const auto file =
        prompts->chooseFile({false, "fwc", initialBackupName(), profileFileFilter(language), false,
                             false, GetText("RESTORE_DIALOG_TITLE", language)});
    if (!file) {
        return;
    }
    // The file is read and checked once; what was checked is what is loaded.
    const ImageFileRead read = readImageFileTelling(*file);
    if (!read.ok()) {
        showTextMessage(GetText("MAIN_PROMPT_INPORT", language));
        return;
    }
    // All three profiles on the keyboard are replaced: the person says so
    // first (No is the default).
    if (prompts->showMessage(
            {platform::formatText(GetText("RESTORE_CONFIRM", language), file->string()), "",
             platform::MessageButtons::YesNo, 1, false}) != platform::PromptAnswer::Yes) {
        return;
    }
    const std::filesystem::path scratchFile = scratchFilePath();
    std::optional<std::vector<std::uint8_t>> scratch;
    PreparedWrite write;
    {
        const LockedImage image = workingImage();
        DiscardWorkingImage();
        (void)loadImageBytes(read.bytes, *image);
        // The scratch file follows the restored image when there is one.
        std::error_code error;
        if (std::filesystem::exists(scratchFile, error)) {
            scratch = workingImageBytes();
        }
        MakeSnapshot();
        write = PrepareWrite(true);
        write.journal = background != nullptr ? background->writeJournal() : nullptr;
        write.origin.what = "restore";
        write.origin.source = file->string();
        refreshKeyButtons();
    }
    ConfigurationOutcome written;
    runWork(background, [&] {
        if (scratch) {
            (void)writeImageBytes(scratchFile, *scratch);
        }
        written = PerformWrite(write);
    });
    TellWriteDone(write, written);
    // What could not be written stays pending, so Apply can write it again.
    if (PendingChanges* pending = modelUi().pending) {
        pending->setChangesPending(!written.ok());
    }
    if (written.ok()) {
        showTextMessage(platform::formatText(GetText("RESTORE_DONE", language), file->string()));
    } else if (written.step != ConfigurationStep::MacroCapacity) {  // that one said why itself
        showTextMessage(platform::formatText(GetText("RESTORE_WRITE_FAILED", language),
                                             configurationStepText(written, language)),
                        true);
    }
}

}  // namespace tavrinex::model
