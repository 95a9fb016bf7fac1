#pragma once
// The main window: the on-screen keyboard, the profile bar, the lighting
// panel and the window buttons, built from the skin in Skins/Main.ini. It
// lives in the tray, is shown on request, and is where the keyboard's
// notifications and the attach worker's messages end up.

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/attach_worker.h"
#include "device/consumer_codes.h"
#include "device/device_events.h"
#include "model/model_ui.h"
#include "platform/instance_control.h"
#include "platform/prompts.h"
#include "ui/controls/base_dialog.h"
#include "ui/controls/png_button.h"
#include "ui/editors/editor_host.h"
#include "ui/editors/editor_interfaces.h"
#include "ui/main/about_dialog.h"
#include "ui/main/tray_icon.h"
#include "ui/main/window_messages_qt.h"

namespace tavrinex::ui {

class LightingPanel;

// Control ids of the main window.
namespace id {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kProfileManager = 1005;
inline constexpr int kApply = 1006;
inline constexpr int kMacro = 1007;
inline constexpr int kLink = 1121;
inline constexpr int kHelp = 1122;
inline constexpr int kMinimize = 1123;
inline constexpr int kClose = 1124;
inline constexpr int kLockCaps = 1125;
inline constexpr int kLockNum = 1126;
inline constexpr int kLockScroll = 1127;
inline constexpr int kBankIndicator = 1128;
inline constexpr int kPageIndicator = 1129;
inline constexpr int kPage1 = 1130;
inline constexpr int kPage2 = 1131;
inline constexpr int kLeftArrow = 1132;
inline constexpr int kRightArrow = 1133;
inline constexpr int kVersion = 1134;
inline constexpr int kProfile1 = 1135;
inline constexpr int kRestoreDefaults = 1138;
inline constexpr int kMenu = 1139;
inline constexpr int kEffectList = 1146;
inline constexpr int kReportRate1 = 1147;
inline constexpr int kFn = 1174;
inline constexpr int kWeb = 1219;
inline constexpr int kFacebook = 1220;
inline constexpr int kTwitter = 1221;
}  // namespace id

class CTavrinexDlg : public CBaseDialog,
                     public device::AttachWindow,
                     public device::ConsumerWindow,
                     public device::DeviceNotifications,
                     public model::KeyButtonView,
                     public model::PendingChanges,
                     public EditorHost {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 102;
    static constexpr int kTimerBusy = 1050;
    static constexpr int kTimerPreview = 1052;

    // `prompts` shows every message box of the window (the Qt dialogs in
    // the program, a script in tests).
    CTavrinexDlg(platform::Prompts& prompts, QWidget* parent = nullptr);
    ~CTavrinexDlg() override;

    WindowMessages& messages() { return messages_; }
    CTrayIcon& trayIcon() { return tray_; }
    CPngButton* button(int controlId) const { return controlAs<CPngButton>(controlId); }
    platform::Prompts& prompts() { return prompts_; }

    // Handlers of the window's messages and buttons.
    void applyLanguage(int languageIndex);
    void openWindow();
    void onOpenMessage();
    void exitApplication();
    void closeEditors();
    void showAbout();
    void openHelp();
    bool changesPending() const { return changesPending_; }
    CAboutDlg* aboutDialog() const { return about_; }
    // The lighting panel, once the window has built its controls.
    LightingPanel* lightingPanel() const { return lightingPanel_.get(); }

    // The key map.
    void setKeyEditor(KeyEditor* editor) { keyEditor_ = editor; }
    void setProfileManager(ProfileManager* manager) { profileManager_ = manager; }
    void onKeyButton(int controlId);
    // The key editor's result, or −1 when the id belongs to no key.
    int openKeyEditor(int controlId);
    void togglePage();
    void applyPage();
    // The profile bar.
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
    // Opens the lighting panel on effect `code` (pictures of the window).
    void showLightingEffect(int code);
    int busyFrame() const { return busyFrame_; }

    // device::AttachWindow (from the attach worker's thread)
    bool trayReady() const override { return trayReady_.load(); }
    void hideWindow() override;
    void setConnectionIcon(int icon) override;
    void showMessageText(const std::string& text) override;
    // device::ConsumerWindow (from the library's threads)
    void showBank(int bank) override;
    void startTimer(int id, int periodMs) override;
    void setTrayIcon(int icon) override;
    int connectionIcon() const override { return connectionIcon_.load(); }
    // device::DeviceNotifications (from the library's threads)
    void consumerCode(std::uint16_t code) override;
    void deviceCountChanged(std::uint32_t count) override;
    // model::KeyButtonView, model::PendingChanges
    void setAssigned(int buttonId, bool assigned) override;
    void setTooltip(int buttonId, const std::string& text) override;
    void setChangesPending(bool pending) override;
    // EditorHost (window_editor_host.cpp)
    QScreen* hostScreen() const override;
    QRect keyButtonArea(int buttonId) const override;
    void markChangesPending(bool pending) override;
    void showHelp() override;
    void showActiveProfile(int profile) override;
    void refreshProfileCaption() override;

    // Waits until the attach worker and the tray-icon changes are idle.
    void waitForDeviceWork();

  signals:
    // The window wants the process to end (exit command, "KILL").
    void exitRequested();

  protected:
    bool onInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}  // Esc never closes the window
    void closeEvent(QCloseEvent* event) override;
    // The lighting preview runs only while the window is on screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void initialiseDevice();
    void loadSkinImages();
    void placeButtons();
    void placeOtherControls();
    void connectButtons();
    void registerMessages();
    void onInit();
    void onProfileMessage();
    void onTimer(int id);
    void remarkGKeys();
    void connectKeyMap();
    void refreshLighting();
    void closeLighting();
    void connectProfileBar();
    void showBusy(bool on);
    void showBusyFrame();
    void coupleOverlappingButtons();
    void showBankHere(int bank);
    void setPreviewRunning(bool running);

    platform::Prompts& prompts_;
    WindowMessages messages_;
    CTrayIcon tray_;
    std::atomic<bool> trayReady_{false};
    std::atomic<int> connectionIcon_{device::kIconNoKeyboard};
    bool changesPending_ = false;
    int startupHideCount_ = 2;
    KeyEditor* keyEditor_ = nullptr;
    ProfileManager* profileManager_ = nullptr;
    bool askingProfileQuestion_ = false;
    int busyFrame_ = 0;
    QPointer<CAboutDlg> about_;
    struct SkinImages {
        SkinImage normal, over, down, disable;
        SkinImage normal2, over2, down2, disable2;
        SkinImage arrow;
    } skin_;
    std::vector<std::future<void>> skinLoaders_;
    std::atomic<bool> skinLoadCancelled_{false};
    std::string link_;
    std::unique_ptr<LightingPanel> lightingPanel_;
    std::unique_ptr<platform::InstanceListener> listener_;
    std::unique_ptr<device::ConsumerCodes> consumerCodes_;
    std::unique_ptr<device::AttachWorker> attachWorker_;  // last: stops first
};

}  // namespace tavrinex::ui
