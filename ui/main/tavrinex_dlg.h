#pragma once
// The main window: the on-screen keyboard, the profile bar, the lighting
// panel and the window buttons, built from the skin in Skins/Main.ini. It
// lives in the tray, is shown on request, and is where the keyboard's
// notifications and the attach worker's calls end up. It builds the skin
// and owns the parts that live on it (profile bar, keyboard map, tray
// presence, lighting panel), each behind its own small host interface.

#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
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
#include "ui/main/bus_service_host.h"
#include "ui/main/changed_keys_dialog.h"
#include "ui/main/keyboard_absence.h"
#include "ui/main/keyboard_map.h"
#include "ui/main/language_menu.h"
#include "ui/main/main_skin_faces.h"
#include "ui/main/main_skin_images.h"
#include "ui/main/main_window_ids.h"
#include "ui/main/profile_bar.h"
#include "ui/main/tray_presence.h"
#include "ui/main/window_thread_calls.h"
#include "ui/prompts/qt_translations.h"

namespace tavrinex::ui {

class LightingPanel;

class CTavrinexDlg : public CBaseDialog,
                     public device::AttachWindow,
                     public device::ConsumerWindow,
                     public device::DeviceNotifications,
                     public model::KeyButtonView,
                     public model::PendingChanges,
                     public EditorHost,
                     public BusServiceHost,
                     private ProfileBarHost,
                     private KeyboardMapHost,
                     private TrayPresenceHost {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 102;

    // `prompts` shows every message box of the window (the Qt dialogs in
    // the program, a script in tests).
    CTavrinexDlg(platform::Prompts& prompts, QWidget* parent = nullptr);
    ~CTavrinexDlg() override;

    // Shown for the first time, the window reads its buttons' pictures.
    void setVisible(bool visible) override;

    // The parts on the window.
    ProfileBar& profileBar() { return profileBar_; }
    KeyboardMap& keyboardMap() { return keyboardMap_; }
    TrayPresence& trayPresence() { return tray_; }
    CTrayIcon& trayIcon() { return tray_.trayIcon(); }
    // The lighting panel, once the window has built its controls.
    LightingPanel* lightingPanel() const { return lightingPanel_.get(); }

    CPngButton* button(int controlId) const override { return controlAs<CPngButton>(controlId); }
    QWidget* control(int controlId) const override { return CBaseDialog::control(controlId); }
    std::filesystem::path skinFolder() const override { return CBaseDialog::skinFolder(); }
    platform::Prompts& prompts() override { return prompts_; }
    void setKeyEditor(KeyEditor* editor) { keyEditor_ = editor; }
    void setProfileManager(ProfileManager* manager) { profileManager_ = manager; }

    // The window's own commands.
    // Every text of the window, its dialogs and Qt's own texts in the
    // language of `languageIndex`: the one place a language change goes
    // through.
    void applyLanguage(int languageIndex);
    // A language chosen in the window (nothing: as the desktop) is kept for
    // the next start, and every text follows at once. A choice that cannot
    // be kept is told, and nothing changes.
    void chooseLanguage(LanguageChoice choice);
    // The globe button's menu: the language entries.
    void showLanguageMenu();
    void openWindow() { tray_.openWindow(); }
    // Ends the program as Exit does, asking nothing: nobody is there to
    // answer (a logout, a kill). Changes not yet applied stay unapplied.
    void exitWithoutQuestions(int signal);
    // Whether a tray exists to hide the window into (tests choose).
    void setTrayAvailability(std::function<bool()> available) {
        trayAvailable_ = std::move(available);
    }
    // The panel shown while no keyboard can be used.
    const KeyboardAbsence& keyboardAbsence() const { return *absence_; }
    void exitApplication() override;
    // Queues the exit sequence; returns at once (from any thread).
    void requestExit();
    void showAbout() override;
    void openHelp();
    // Opens a web address or the help page in the desktop's browser; says
    // so in a message when none can be started.
    void openAddress(const std::string& target);
    CAboutDlg* aboutDialog() const { return about_; }
    // The list of the shown profile's changed keys, one at a time
    // (window_changed_keys.cpp); null while it is not open.
    void showChangedKeys() override;
    ChangedKeysDialog* changedKeysDialog() const { return changedKeys_; }
    // Opens the lighting panel on effect `code` (pictures of the window).
    void showLightingEffect(int code);
    // Whether the lighting preview's timer runs.
    bool previewTimerActive() const { return previewTimer_.isActive(); }

    // What the editors and the lighting panel ask of the profile bar and
    // the key map.
    int selectProfile(int profile) { return profileBar_.selectProfile(profile); }
    void onProfileButton(int profile) { profileBar_.onProfileButton(profile); }
    void onApply() { profileBar_.onApply(); }
    void updateProfileCaption() { profileBar_.updateProfileCaption(); }
    void markActiveProfile() { profileBar_.markActiveProfile(); }
    bool changesPending() const { return profileBar_.changesPending(); }
    int openKeyEditor(int controlId) { return keyboardMap_.openKeyEditor(controlId); }
    void togglePage() { keyboardMap_.togglePage(); }
    void applyPage() { keyboardMap_.applyPage(); }

    // device::AttachWindow (from the attach worker's thread; on the window
    // thread the calls run at once)
    void profileChanged() override;
    void closeEditors() override;
    void requestOpen() override;
    bool trayReady() const override { return tray_.ready(); }
    // Into the tray when the keyboard goes; without a tray the window stays
    // and says that the keyboard is gone.
    void hideWindow() override {
        calls_.post([this] {
            if (trayAvailable_()) {
                hide();
            }
            showKeyboardState();
        });
    }
    void setConnectionIcon(int icon) override { tray_.setConnectionIcon(icon); }
    void showMessageText(const std::string& text) override;
    // device::ConsumerWindow (from the library's threads)
    void showBank(int bank) override;
    void bankLedChanged() override;
    void reloadLightingSoon() override;
    void setTrayIcon(int icon) override { tray_.setStateIcon(icon); }
    int connectionIcon() const override { return tray_.connectionIcon(); }
    // device::DeviceNotifications (from the library's threads)
    void consumerCode(std::uint16_t code) override;
    void deviceCountChanged(std::uint32_t count) override;
    // model::KeyButtonView, model::PendingChanges
    void setAssigned(int buttonId, bool assigned) override;
    void setTooltip(int buttonId, const std::string& text) override;
    void setFunctionLabel(int buttonId, const std::string& keyName,
                          const model::KeyFunctionLabel& label) override {
        keyboardMap_.setFunctionLabel(buttonId, keyName, label);
    }
    void keyFunctionsShown() override { emit keyFunctionsChanged(); }
    void setChangesPending(bool pending) override { profileBar_.setChangesPending(pending); }
    // EditorHost (window_editor_host.cpp)
    QScreen* hostScreen() const override;
    QRect keyButtonArea(int buttonId) const override;
    void markChangesPending(bool pending) override;
    void showHelp() override;
    void showActiveProfile(int profile) override;
    void refreshProfileCaption() override;
    model::BackgroundWork* backgroundWork() override { return &profileBar_; }

    // BusServiceHost (window_bus_host.cpp)
    std::string busyReason(bool changing) const override;
    bool readingOrWriting() const override;
    void showKeyboardChanged() override;

    // Waits until the attach worker and the tray-icon changes are idle.
    void waitForDeviceWork();
    // Whether keyboard work is still under way: the attach worker, the
    // tray-icon changes, or a read or write of the configuration.
    bool deviceWorkRunning() const;

  signals:
    // The window wants the process to end (exit command, "KILL").
    void exitRequested();
    // What the window shows changed: the keyboard's active profile, the G
    // key bank, whether a keyboard can be used.
    void activeProfileShown(int profile);
    void bankShown(int bank);
    void keyboardPresenceShown(bool present);
    // The key buttons were described again: what the keys do may have
    // changed (an edit, a profile or bank switch, a restore).
    void keyFunctionsChanged();

  protected:
    bool onInitDialog() override;
    // On a screen of another skin scale the window reads its pictures again.
    void skinScaleChanged(int scale) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override {}  // Esc never closes the window
    void closeEvent(QCloseEvent* event) override;
    // The lighting preview runs only while the window is on screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // ProfileBarHost, KeyboardMapHost, TrayPresenceHost
    QWidget* menuParent() override { return this; }
    void addWindowMenuEntries(QMenu& menu) override;
    KeyEditor* keyEditor() const override { return keyEditor_; }
    ProfileManager* profileManager() const override { return profileManager_; }
    void refreshLighting() override;
    void closeLighting() override;
    const MainSkinImages& skinImages() const override { return skin_; }
    void paintKey(int controlId) override;
    void pointPageArrows(bool pageOne) override;
    QWidget& shownWindow() override { return *this; }
    void trayCreated() override { profileBar_.updateProfileCaption(); }

    // applyLanguage's part outside the skin (window_language.cpp): Qt's own
    // texts, the title, the globe's tooltip and, on a change, the tray, the
    // profile caption, the key tooltips and the notice of a missing keyboard.
    void applyOwnLanguage(int languageIndex);
    void initialiseDevice();
    void loadSkinImages();
    void decodeSkinImages();
    // The key legends of language `languageIndex` on the keyboard, at once
    // when the window is on screen.
    void showKeyLegends(int languageIndex);
    // Reads the chosen set of state pictures now if the window shows
    // (otherwise when it next shows) and redraws it.
    void showChosenFaces();
    void placeButtons();
    void placeOtherControls();
    void connectButtons();
    void setUpTimers();
    void closeEditorsHere();
    // The keyboard went (editors close, pending changes are kept aside) and
    // came back (the window reopens, kept changes are offered).
    void keyboardWent();
    void keyboardReturned();
    // Without a usable keyboard the window says why (no keyboard, or one
    // this user may not open); with one, it shows the keyboard.
    void showKeyboardState();
    // Out of sight: into the tray, or minimised when there is no tray to
    // come back from.
    void putAway();
    // Before the program ends with changes not yet applied: Apply, Discard
    // or Cancel. True when the exit may go on.
    bool settlePendingChangesBeforeExit();
    void reloadLighting();
    void onPreviewTimer();
    void coupleOverlappingButtons();
    void setPreviewRunning(bool running);

    platform::Prompts& prompts_;
    QtTranslations qtTranslations_;  // Qt's own texts in the window's language
    int shownLanguage_ = -1;         // the language index applied last (−1: none yet)
    WindowThreadCalls calls_;
    QTimer previewTimer_;         // the lighting panel's live preview
    QTimer lightingReloadTimer_;  // reads the lighting again once it changed on the keyboard
    KeyboardAbsence* absence_ = nullptr;
    std::function<bool()> trayAvailable_;
    KeyEditor* keyEditor_ = nullptr;
    ProfileManager* profileManager_ = nullptr;
    QPointer<CAboutDlg> about_;
    QPointer<ChangedKeysDialog> changedKeys_;
    MainSkinImages skin_;
    MainSkinFaces faces_{skin_, *this};  // what skin_'s pictures show
    std::string link_;
    bool reopenOnReturn_ = false;  // the window was on screen when the keyboard went
    int shownPresence_ = -1;       // whether a usable keyboard was last shown (−1: not yet)
    TrayPresence tray_{static_cast<TrayPresenceHost&>(*this)};
    ProfileBar profileBar_{static_cast<ProfileBarHost&>(*this)};
    KeyboardMap keyboardMap_{static_cast<KeyboardMapHost&>(*this)};
    std::unique_ptr<LightingPanel> lightingPanel_;
    std::unique_ptr<platform::InstanceListener> listener_;
    std::unique_ptr<device::ConsumerCodes> consumerCodes_;
    std::unique_ptr<device::AttachWorker> attachWorker_;  // last: stops first
};

}  // namespace tavrinex::ui
