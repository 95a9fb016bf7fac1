#include "model/profile_files.h"

#include <mutex>

#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/key_button_marks.h"
#include "model/model_ui.h"
#include "platform/file_target.h"
#include "platform/text_format.h"

namespace tavrinex::model {

namespace {

constexpr char kFilter[] = "(*.fwc)|*.fwc|(*.*)|*.*||";

}  // namespace

void BackupProfiles() {
    platform::Prompts* prompts = modelUi().prompts;
    if (prompts == nullptr) {
        return;
    }
    const auto file = prompts->chooseFile({true, "fwc", "*.fwc", kFilter, true, false});
    if (!file) {
        return;
    }
    if (const platform::FileCheck target = platform::checkReplaceableFile(*file); !target.ok()) {
        showTextMessage(platform::formatText(
            GetText("PROFILE_FILE_NOT_REGULAR", GetLanguageIndex()), file->string()));
        return;
    }
    std::lock_guard lock(workingImageLock());
    SaveImageFile(*file, false);
}

void RestoreProfiles() {
    platform::Prompts* prompts = modelUi().prompts;
    if (prompts == nullptr) {
        return;
    }
    const auto file = prompts->chooseFile({false, "fwc", "*.fwc", kFilter, false, false});
    if (!file) {
        return;
    }
    if (ValidateImageFile(*file) <= 0) {
        showTextMessage(GetText("MAIN_PROMPT_INPORT", GetLanguageIndex()));
        return;
    }
    ConfigurationOutcome written;
    {
        std::lock_guard lock(workingImageLock());
        DiscardWorkingImage();
        LoadImageFile(*file);
        SaveScratchFile(false);
        written = MakeSnapshotAndWrite(true);
        refreshKeyButtons();
    }
    // What could not be written stays pending, so Apply can write it again.
    if (PendingChanges* pending = modelUi().pending) {
        pending->setChangesPending(!written.ok());
    }
    showWriteFailure(written);
}

}  // namespace tavrinex::model
