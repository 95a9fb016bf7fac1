#pragma once
// The profile bar: the three onboard profiles, Apply with its busy indicator, restore defaults, the
// report rate and backup.

#include <QObject>
#include <QTimer>

#include "ui/main/profile_bar_host.h"

namespace tavrinex::ui {

class ProfileBar : public QObject {
    Q_OBJECT

  public:
    explicit ProfileBar(ProfileBarHost& host);

    // Connects the bar's buttons, once the window has built them.
    void connectButtons();

    // 1 when the profile was selected, 0 when refused.
    int selectProfile(int profile);
    void onProfileButton(int profile);
    void onApply();
    void onRestoreDefaults();
    void onReportRate(int value);
    void updateProfileCaption();
    void markActiveProfile();
    void showBackupMenu();
    void runMenuCommand(int command);
    // A keyboard arrived: reloads its configuration and shows its profile,
    // lighting and report rate.
    void onKeyboardArrived();

    // Apply is enabled while changes wait.
    void setChangesPending(bool pending);
    bool changesPending() const { return changesPending_; }
    int busyFrame() const { return busyFrame_; }

  private:
    void showBusy(bool on);
    void showBusyFrame();

    ProfileBarHost& host_;
    bool changesPending_ = false;
    bool askingProfileQuestion_ = false;
    int busyFrame_ = 0;
    QTimer busyTimer_;  // the busy indicator's frames
};

}  // namespace tavrinex::ui
