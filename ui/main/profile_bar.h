#pragma once
// The profile bar: the three onboard profiles, Apply with its busy indicator, restore defaults, the
// report rate and backup.

#include <QObject>
#include <QTimer>

#include <memory>

#include "device/ordered_worker.h"
#include "model/configuration_io.h"
#include "model/model_ui.h"
#include "platform/autostart.h"
#include "ui/main/profile_bar_host.h"

namespace tavrinex::model {
struct ConfigImage;
}

namespace tavrinex::ui {

class ProfileBar : public QObject, public model::BackgroundWork {
    Q_OBJECT

  public:
    explicit ProfileBar(ProfileBarHost& host);
    ~ProfileBar() override;

    // Connects the bar's buttons, once the window has built them.
    void connectButtons();

    // 1 when the profile was selected, 0 when refused.
    int selectProfile(int profile);
    void onProfileButton(int profile);
    // Writes the pending changes to the keyboard off the window thread and
    // returns once the outcome was taken in (the window answers meanwhile).
    void onApply();
    void onRestoreDefaults();
    void onReportRate(int value);
    void updateProfileCaption();
    void markActiveProfile();
    void showBackupMenu();
    // Starts the program at login (hidden in the tray) or not, telling the
    // person when the choice cannot be written.
    void switchStartAtLogin(const platform::AutostartFolders& folders, bool on);
    void runMenuCommand(int command);
    // A keyboard arrived: reloads its configuration and shows its profile,
    // lighting and report rate.
    void onKeyboardArrived();
    // As onKeyboardArrived with the configuration already read off the
    // window thread.
    void takeKeyboardRead(model::KeyboardRead read);
    // While the configuration is read or written off the window thread the
    // busy indicator runs, and Apply, the profile buttons, restore defaults,
    // the report rate and the backup menu are ignored: none may start a
    // second operation on the keyboard meanwhile.
    void setDeviceBusy(bool busy);
    bool deviceBusy() const { return deviceBusy_ || writing_; }
    // Work handed to run (Apply, backup, restore) runs.
    bool writing() const { return writing_; }
    // Runs `work` (device traffic, file writes) on the bar's own ordered
    // thread while the window keeps answering, busy as for a read; returns
    // once it has run. On another thread, or inside another such run, it
    // runs right there.
    void run(const std::function<void()>& work) override;
    app::WriteJournal* writeJournal() override { return &journal_; }
    // After an arrival: a write to the keyboard that never ended (cut off by
    // an unplug, a refused report or the program's end) is named, and
    // written again when the person says Yes. Nothing when there is none.
    void offerUnfinishedWrite();
    // Waits until the work handed to run has ended (any thread but the
    // window's: the work never waits for the window).
    void waitForBackgroundWork() { worker_.waitIdle(); }
    // The keyboard went: changes not yet applied are kept aside, because the
    // next arrival reads the keyboard afresh.
    void holdPendingChanges();
    // After an arrival: the kept changes are offered again (Yes applies
    // them, No drops them), or dropped with the reason when the keyboard
    // came back on another profile. Nothing when none were kept.
    void offerHeldChanges();
    bool holdsChanges() const { return held_ != nullptr; }

    // Apply is enabled while changes wait.
    void setChangesPending(bool pending);
    bool changesPending() const { return changesPending_; }
    int busyFrame() const { return busyFrame_; }

  signals:
    // The keyboard's active profile, as the bar now marks it, changed.
    void activeProfileMarked(int profile);
    // Work handed to run ended (queued from the bar's thread).
    void backgroundWorkEnded();

  private:
    void showBusy(bool on);
    void showBusyFrame();
    // Shows the lighting of the active profile again after a refused switch.
    void showActiveLighting();

    ProfileBarHost& host_;
    bool changesPending_ = false;
    bool deviceBusy_ = false;  // a read after attach runs
    bool writing_ = false;     // work handed to run runs
    bool changedDuringWrite_ = false;
    bool askingProfileQuestion_ = false;
    int activeProfile_ = -1;                    // the keyboard's active profile as last shown
    std::unique_ptr<model::ConfigImage> held_;  // changes kept over an unplug
    // The keyboard's write journal (its backend is chosen before the window).
    app::WriteJournal journal_ = app::WriteJournal::forThisKeyboard();
    int heldProfile_ = -1;
    int busyFrame_ = 0;
    QTimer busyTimer_;  // the busy indicator's frames
    // Last: it ends (finishing the work in hand) before the rest goes.
    device::OrderedWorker worker_;
};

}  // namespace tavrinex::ui
