#include "ui/main/profile_bar.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "device/keyboard_access.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/user_modes.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/key_button_marks.h"
#include "model/profile_files.h"
#include "platform/autostart.h"
#include "platform/diagnostics.h"
#include "platform/paths.h"
#include "platform/prompts.h"
#include "platform/text_format.h"
#include "ui/controls/placement.h"
#include "ui/controls/skin_picture.h"
#include "ui/controls/skin_scale.h"
#include "ui/editors/editor_interfaces.h"
#include "ui/main/main_window_ids.h"

namespace tavrinex::ui {
namespace {

constexpr int kReportRateIds[] = {1147, 1168, 1169, 1170};
constexpr int kCommandRestore = 32776;
constexpr int kCommandBackup = 32777;

}  // namespace

ProfileBar::ProfileBar(ProfileBarHost& host) : host_(host) {
    connect(&busyTimer_, &QTimer::timeout, this, [this] { showBusyFrame(); });
}

ProfileBar::~ProfileBar() = default;

void ProfileBar::connectButtons() {
    for (int p = 0; p < 3; ++p) {
        if (CPngButton* b = host_.button(id::kProfile1 + p)) {
            connect(b, &QAbstractButton::clicked, this, [this, p] { onProfileButton(p); });
        }
    }
    if (CPngButton* apply = host_.button(id::kApply)) {
        connect(apply, &QAbstractButton::clicked, this, [this] { onApply(); });
    }
    if (CPngButton* defaults = host_.button(id::kRestoreDefaults)) {
        connect(defaults, &QAbstractButton::clicked, this, [this] { onRestoreDefaults(); });
    }
    for (int v = 0; v < 4; ++v) {
        if (CPngButton* b = host_.button(kReportRateIds[v])) {
            connect(b, &QAbstractButton::clicked, this, [this, v] { onReportRate(v); });
        }
    }
    if (CPngButton* menu = host_.button(id::kMenu)) {
        connect(menu, &QAbstractButton::clicked, this, [this] { showBackupMenu(); });
    }
    if (CPngButton* manager = host_.button(id::kProfileManager)) {
        connect(manager, &QAbstractButton::clicked, this, [this] {
            if (ProfileManager* manager = host_.profileManager()) {
                manager->runModal();
            }
        });
    }
}

int ProfileBar::selectProfile(int profile) {
    if (deviceBusy()) {
        return 0;
    }
    if (profile >= 3) {
        profile = 0;
    }
    const int language = GetLanguageIndex();
    if (host_.keyEditor() != nullptr && host_.keyEditor()->openCount() > 0) {
        host_.prompts().showMessage({GetText("PROFILE_SEELCT_PROMPT2", language), "",
                                     platform::MessageButtons::Ok, 0, false});
        return 0;
    }
    const bool listChanged =
        host_.profileManager() != nullptr && host_.profileManager()->listChanged();
    if ((listChanged || changesPending_) && !askingProfileQuestion_) {
        askingProfileQuestion_ = true;
        // Cancel is the default: Enter neither writes nor drops anything.
        const platform::PromptAnswer answer =
            host_.prompts().showMessage({GetText("PROFILE_SELECT_PROMPT", language), "",
                                         platform::MessageButtons::YesNoCancel, 2, false});
        askingProfileQuestion_ = false;
        if (answer != platform::PromptAnswer::Yes && answer != platform::PromptAnswer::No) {
            return 0;  // the switch is called off; the changes stay pending
        }
        if (answer == platform::PromptAnswer::Yes) {
            onApply();
            if (changesPending_) {
                // The write failed and the person was told. After a switch,
                // Apply writes the other profile: the change would be lost.
                return 0;
            }
        } else {
            setChangesPending(false);
            if (device::GetCurrentProfile() >= 0) {
                const model::LockedImage image = model::workingImage();
                model::DiscardWorkingImage();
                model::LoadImageFile(model::scratchFilePath());
            }
        }
        device::SetCurrentProfile(profile);
    } else {
        device::SetCurrentProfile(profile);
        if (ProfileManager* manager = host_.profileManager()) {
            manager->markActiveRow(profile);
        }
    }
    activeProfile_ = profile;
    {
        const model::LockedImage image = model::workingImage();
        model::refreshKeyButtons();
    }
    updateProfileCaption();
    return 1;
}

void ProfileBar::onProfileButton(int profile) {
    if (deviceBusy()) {
        return;
    }
    lighting::LightingState& state = lighting::lightingState();
    state.shownProfile = profile;
    lighting::LoadLighting();
    if (state.effectList.offers(lighting::kPerKeyEffect)) {
        // Showing another profile sends nothing: each profile keeps its own
        // colours on the keyboard.
        lighting::RefillUserModeList();
        lighting::LoadUserMode();
    }
    host_.refreshLighting();
    if (state.panelOpen) {
        host_.closeLighting();
    }
    if (device::GetCurrentProfile() == profile) {
        return;
    }
    if (selectProfile(profile) == 0) {
        showActiveLighting();
        return;
    }
    for (int p = 0; p < 3; ++p) {
        if (CPngButton* b = host_.button(id::kProfile1 + p)) {
            b->setChecked(p == profile, true);
        }
    }
    for (const model::KeyButton& key : model::keyButtonTable()) {
        if (CPngButton* b = host_.button(key.controlId)) {
            b->redraw();
        }
    }
}

void ProfileBar::showActiveLighting() {
    const int active = device::GetCurrentProfile();
    lighting::LightingState& state = lighting::lightingState();
    if (active < 0 || active > 2 || state.shownProfile == active) {
        return;
    }
    state.shownProfile = active;
    lighting::LoadLighting();
    host_.refreshLighting();
}

void ProfileBar::updateProfileCaption() {
    const int language = GetLanguageIndex();
    const std::string caption = device::GetCurrentProfile() < 0
                                    ? GetText("DEFAULT_PROFILE_NAME", language)
                                    : model::scratchFilePath().filename().string();
    if (CPngButton* manager = host_.button(id::kProfileManager)) {
        manager->setText(QString::fromStdString(caption));
        std::string tip = GetText("PROFILE_TIP", language);
        tip.append(caption);
        manager->setTooltip(QString::fromStdString(tip), true);
    }
}

void ProfileBar::showBusyFrame() {
    if (auto* busy = dynamic_cast<SkinPicture*>(host_.control(1177))) {
        const std::string file = "jdt" + std::to_string(busyFrame_ + 1) + ".bmp";
        const QPixmap frame = QPixmap::fromImage(
            loadSkinPicture(host_.skinFolder() / file, skinScaleFor(busy->devicePixelRatioF())));
        busy->setPictures(frame, frame);
    }
    busyFrame_ = (busyFrame_ + 1) % 10;
}

void ProfileBar::showBusy(bool on) {
    QWidget* busy = host_.control(1177);
    if (on) {
        if (busy != nullptr) {
            busy->show();
        }
        showBusyFrame();
        busyTimer_.start(50);
    } else {
        busyTimer_.stop();
        if (busy != nullptr) {
            busy->hide();
        }
    }
}

void ProfileBar::onApply() {
    if (deviceBusy()) {
        return;
    }
    showBusy(true);
    QCoreApplication::processEvents();
    if (changesPending_) {
        // The window thread packs what is written; the keyboard and the
        // scratch file are written on the bar's thread meanwhile.
        const std::filesystem::path scratch = model::scratchFilePath();
        model::PreparedWrite write;
        std::vector<std::uint8_t> scratchBytes;
        {
            const model::LockedImage image = model::workingImage();
            model::MakeSnapshot();
            write = model::PrepareWrite(false);
            write.journal = &journal_;
            write.origin.what = "apply";
            write.origin.source = "profile " + std::to_string(device::GetCurrentProfile());
            scratchBytes = model::workingImageBytes();
        }
        changedDuringWrite_ = false;
        model::ConfigurationOutcome written;
        bool saved = true;
        run([&] {
            written = model::PerformWrite(write);
            // The scratch file is what the keyboard holds (a discard reads
            // it back): it follows only a write that succeeded, and is made
            // when it is missing (a first read that failed left none).
            if (written.ok()) {
                saved = model::writeImageBytes(scratch, scratchBytes).ok();
            }
        });
        model::TellWriteDone(write, written);
        // Whether the changes still wait depends on the keyboard alone, and
        // on a change made while it was written.
        setChangesPending(!written.ok() || changedDuringWrite_);
        // A failed write keeps the changes pending and says which step failed.
        model::showWriteFailure(written);
        if (!saved) {
            host_.prompts().showMessage(
                {platform::formatText(GetText("PROFILE_SAVE_FAILED", GetLanguageIndex()),
                                      scratch.string()),
                 "", platform::MessageButtons::Ok, 0, false});
        }
    }
    // The indicator stays a moment, so that an Apply with nothing to write
    // still shows it was done.
    QTimer::singleShot(100, this, [this] { showBusy(deviceBusy()); });
}

void ProfileBar::run(const std::function<void()>& work) {
    if (QThread::currentThread() != thread() || writing_) {
        work();
        return;
    }
    writing_ = true;
    showBusy(true);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    QEventLoop loop;
    connect(this, &ProfileBar::backgroundWorkEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker_.queue([this, &work, ended] {
        work();
        ended->store(true);
        emit backgroundWorkEnded();
    });
    // The window answers meanwhile; the busy state refuses a second
    // operation on the keyboard.
    loop.exec();
    if (!ended->load()) {
        // The program is quitting (every event loop was told to end): the
        // work in hand still ends, and its outcome is still taken in.
        platform::diagnose(
            "window: the program ends while the keyboard is written; "
            "waiting for the write to end");
    }
    // Also waits out the job's last step (the signal), before the loop goes.
    worker_.waitIdle();
    writing_ = false;
    // Whoever handed the work over, the indicator goes a moment after it.
    QTimer::singleShot(100, this, [this] { showBusy(deviceBusy()); });
}

void ProfileBar::offerUnfinishedWrite() {
    if (deviceBusy()) {
        return;
    }
    const std::optional<app::JournalEntry> entry = journal_.unfinished();
    if (!entry) {
        return;
    }
    const int language = GetLanguageIndex();
    const bool restore = entry->what == "restore";
    const std::string question = platform::formatText(
        GetText(restore ? "WRITE_UNFINISHED_RESTORE" : "WRITE_UNFINISHED_CHANGE", language),
        restore ? entry->source : app::describeJournalEntry(*entry));
    if (host_.prompts().showMessage({question, "", platform::MessageButtons::YesNo, 0, false}) !=
        platform::PromptAnswer::Yes) {
        return;  // asked again at the next arrival
    }
    const std::filesystem::path scratch = model::scratchFilePath();
    model::PreparedRewrite rewrite;
    std::vector<std::uint8_t> scratchBytes;
    {
        const model::LockedImage image = model::workingImage();
        rewrite = model::PrepareRewrite(journal_);
        if (rewrite.state == model::RewriteState::Ready) {
            scratchBytes = model::workingImageBytes();
            model::refreshKeyButtons();
        }
    }
    if (rewrite.state == model::RewriteState::CopyUnusable) {
        host_.prompts().showMessage({platform::formatText(GetText("WRITE_AGAIN_NO_COPY", language),
                                                          journal_.copyFile().string()),
                                     "", platform::MessageButtons::Ok, 0, false});
        return;
    }
    if (rewrite.state != model::RewriteState::Ready) {
        return;
    }
    model::ConfigurationOutcome written;
    run([&] {
        written = model::PerformWrite(rewrite.write);
        if (written.ok()) {
            (void)model::writeImageBytes(scratch, scratchBytes);
        }
    });
    model::TellWriteDone(rewrite.write, written);
    // The working image is what was to be written: until it is on the
    // keyboard, Apply can write it again.
    setChangesPending(!written.ok());
    if (written.ok()) {
        host_.prompts().showMessage(
            {GetText("WRITE_AGAIN_DONE", language), "", platform::MessageButtons::Ok, 0, false});
    } else {
        model::showWriteFailure(written);
    }
}

void ProfileBar::onRestoreDefaults() {
    if (deviceBusy()) {
        return;
    }
    const platform::PromptAnswer answer =
        host_.prompts().showMessage({GetText("MAIN_PROMPT_DEFAULT", GetLanguageIndex()), "",
                                     platform::MessageButtons::YesNo, 1, false});
    if (answer != platform::PromptAnswer::Yes) {
        return;
    }
    model::resetProfileKeyFunctions();
    if (lighting::lightingState().panelOpen) {
        lighting::RestoreLightingDefaults();
    }
    onApply();
}

void ProfileBar::onReportRate(int value) {
    if (deviceBusy()) {
        return;
    }
    for (int v = 0; v < 4; ++v) {
        if (CPngButton* b = host_.button(kReportRateIds[v])) {
            b->setChecked(v == value, true);
        }
    }
    lighting::SetReportRate(value);
}

void ProfileBar::showBackupMenu() {
    if (deviceBusy()) {
        return;
    }
    QMenu menu(host_.menuParent());
    const int language = GetLanguageIndex();
    QAction* restore = menu.addAction(QString::fromStdString(GetText("MENU_1", language)));
    QAction* backup = menu.addAction(QString::fromStdString(GetText("MENU_2", language)));
    menu.addSeparator();
    QAction* changedKeys =
        menu.addAction(QString::fromStdString(GetText("MENU_CHANGED_KEYS", language)));
    menu.addSeparator();
    // Starting at login (hidden in the tray), switched for this user alone.
    const platform::AutostartFolders folders = platform::autostartFolders();
    QAction* atLogin =
        menu.addAction(QString::fromStdString(GetText("MENU_START_AT_LOGIN", language)));
    atLogin->setCheckable(true);
    atLogin->setChecked(platform::autostartEnabled(folders));
    menu.addSeparator();
    host_.addWindowMenuEntries(menu);
    QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == restore) {
        runMenuCommand(kCommandRestore);
    } else if (chosen == backup) {
        runMenuCommand(kCommandBackup);
    } else if (chosen == changedKeys) {
        host_.showChangedKeys();
    } else if (chosen == atLogin) {
        switchStartAtLogin(folders, atLogin->isChecked());
    }
}

void ProfileBar::switchStartAtLogin(const platform::AutostartFolders& folders, bool on) {
    if (!platform::setAutostart(folders, on, platform::executablePath())) {
        const std::string file = (folders.user / platform::kAutostartEntryName).string();
        host_.prompts().showMessage(
            {platform::formatText(GetText("START_AT_LOGIN_FAILED", GetLanguageIndex()), file), "",
             platform::MessageButtons::Ok, 0, false});
    }
}

void ProfileBar::runMenuCommand(int command) {
    if (deviceBusy()) {
        return;
    }
    // The files and the keyboard are written off the window thread.
    if (command == kCommandBackup) {
        model::BackupProfiles(this);
    } else if (command == kCommandRestore) {
        model::RestoreProfiles(this);
    }
    showBusy(deviceBusy());
}

void ProfileBar::markActiveProfile() {
    const int profile = device::GetCurrentProfile();
    if (profile < 0 || profile > 2) {
        return;
    }
    for (int p = 0; p < 3; ++p) {
        if (CPngButton* b = host_.button(id::kProfile1 + p)) {
            b->setChecked(p == profile, true);
        }
    }
    const bool changed = activeProfile_ != profile;
    activeProfile_ = profile;
    lighting::lightingState().shownProfile = profile;
    if (changed) {
        emit activeProfileMarked(profile);
    }
}

void ProfileBar::setDeviceBusy(bool busy) {
    deviceBusy_ = busy;
    showBusy(deviceBusy());
}

void ProfileBar::onKeyboardArrived() {
    takeKeyboardRead(model::ReadKeyboardConfiguration());
}

void ProfileBar::takeKeyboardRead(model::KeyboardRead read) {
    if (!writing_) {
        // The keyboard in hand has its own journal, now that it can be named.
        journal_ = app::WriteJournal::forThisKeyboard(device::attachedKeyboardName());
    }
    // A failed or damaged read is told to the person by the install itself.
    (void)model::InstallKeyboardRead(std::move(read), false);
    markActiveProfile();
    lighting::LoadLightingAfterAttach();
    host_.refreshLighting();
    const lighting::LightingState& state = lighting::lightingState();
    for (int v = 0; v < 4; ++v) {
        if (CPngButton* b = host_.button(kReportRateIds[v])) {
            b->setChecked(v == state.reportRate, true);
        }
    }
    if (state.effectList.offers(lighting::kPerKeyEffect)) {
        lighting::RecomputeBaseColourFlags();
    }
    updateProfileCaption();
}

void ProfileBar::holdPendingChanges() {
    if (!changesPending_) {
        return;  // anything kept from an earlier unplug stays kept
    }
    const model::LockedImage image = model::workingImage();
    held_ = std::make_unique<model::ConfigImage>(*image);
    heldProfile_ = activeProfile_;
}

void ProfileBar::offerHeldChanges() {
    if (held_ == nullptr) {
        return;
    }
    std::unique_ptr<model::ConfigImage> held = std::move(held_);
    const int language = GetLanguageIndex();
    // Apply writes the active profile only: on another profile the changes
    // would land on the wrong one, so they are dropped and the person told.
    if (heldProfile_ < 0 || heldProfile_ != device::GetCurrentProfile()) {
        host_.prompts().showMessage({GetText("KEYBOARD_BACK_OTHER_PROFILE", language), "",
                                     platform::MessageButtons::Ok, 0, false});
        return;
    }
    const platform::PromptAnswer answer =
        host_.prompts().showMessage({GetText("KEYBOARD_BACK_PENDING", language), "",
                                     platform::MessageButtons::YesNo, 0, false});
    if (answer != platform::PromptAnswer::Yes) {
        return;  // the keyboard's own configuration, just read, stays
    }
    {
        const model::LockedImage image = model::workingImage();
        *image = std::move(*held);
        model::refreshKeyButtons();
    }
    setChangesPending(true);
    onApply();  // a failed write says so and keeps them pending
}

void ProfileBar::setChangesPending(bool pending) {
    if (pending && writing_) {
        changedDuringWrite_ = true;  // not in what is being written
    }
    changesPending_ = pending;
    if (CPngButton* apply = host_.button(id::kApply)) {
        apply->setEnabled(pending);
    }
}

}  // namespace tavrinex::ui
