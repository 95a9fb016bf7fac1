#include "ui/main/tavrinex_app.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/window_messages.h"
#include "model/model_ui.h"
#include "platform/instance_control.h"
#include "platform/instance_lock.h"
#include "platform/key_store.h"
#include "platform/paths.h"
#include "platform/stale_files.h"
#include "ui/editors/composite_dialog.h"
#include "ui/editors/profile_dialog.h"
#include "ui/main/tavrinex_dlg.h"
#include "ui/prompts/qt_prompts.h"

namespace tavrinex::ui {
namespace {

// Opens an editor for a picture of it: the key editor on key A on one of
// its pages (the macro page with a short recorded macro), or the profile
// manager. Returns what to picture.
QWidget* openEditorForPicture(const QString& which, Tavrinex_DlgComposite& keyEditor,
                              CTavrinex_DlgProfile& profileManager) {
    if (which == QLatin1String("profile")) {
        profileManager.open();
        return &profileManager;
    }
    KeyEditorRequest request;
    request.slot = 0x1E;
    request.buttonId = 1058;
    keyEditor.open(request);
    if (which == QLatin1String("macro")) {
        keyEditor.onPageButton(composite::kMacroPage);
        keyEditor.onAddMacro();
        keyEditor.onRecord();
        for (const KeyStroke& stroke :
             {KeyStroke{0x01D, 0x11, true}, KeyStroke{0x02E, 0x43, true},
              KeyStroke{0x02E, 0x43, false}, KeyStroke{0x01D, 0x11, false}}) {
            keyEditor.recordKey(stroke);
        }
        keyEditor.onRecord();
    } else if (which == QLatin1String("media")) {
        keyEditor.onPageButton(composite::kMediaPage);
    } else if (which == QLatin1String("function")) {
        keyEditor.onPageButton(composite::kFunctionPage);
    } else {
        keyEditor.captureKey(KeyStroke{0x11D, 0xA3, true});
    }
    return &keyEditor;
}

// How long a start waits for the instance lock's holder to let go or to
// take its message (a command-line tool may be finishing a write, a window
// may not yet listen).
constexpr std::chrono::milliseconds kInstancePatience{5000};

// Why the lock's holder could not be reached.
std::string instanceProblem(const platform::InstanceClaimResult& claim) {
    if (claim.outcome == platform::InstanceClaim::Unavailable) {
        return "there is no private runtime folder for the instance lock (check "
               "XDG_RUNTIME_DIR)";
    }
    std::string who = "another Tavrinex program";
    if (claim.holder != 0) {
        who += " (process " + std::to_string(claim.holder) + ")";
    }
    return who +
           " is using the keyboard and does not answer: the command-line tool, or a window "
           "that hangs";
}

}  // namespace

int CTavrinexApp::run(const std::vector<std::string>& arguments) {
    AppShared& shared = appShared();
    appPaths() = buildAppPaths(platform::executablePath());
    appPaths().perUserFolder = platform::perUserDataFolder();
    openSettingsKey(std::make_shared<platform::KeyStore>(platform::defaultKeyStoreFile()));

    // One instance per user, and only the holder of the instance lock talks
    // to the keyboard: "/Kill" ends the running one, a second start shows it.
    shared.openedOnce.store(false);
    const platform::InstanceSwitches switches = platform::parseInstanceSwitches(
        std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()));
    platform::InstanceClaimResult claim;
    if (switches.kill) {
        claim = platform::claimInstance(kMessageKill, kTagKill, kInstancePatience);
        if (claim.outcome == platform::InstanceClaim::Delivered) {
            return 0;
        }
        if (claim.outcome != platform::InstanceClaim::Acquired) {
            // Said where it was asked: "/Kill" runs from scripts and terminals.
            std::fprintf(stderr, "tavrinex: /Kill: %s; nothing was closed\n",
                         instanceProblem(claim).c_str());
            return 1;
        }
        // None runs: the switch is ignored and this process starts.
    }
    if (switches.start) {
        shared.openedOnce.store(true);
    }
    if (claim.outcome != platform::InstanceClaim::Acquired) {
        claim = platform::claimInstance(kMessageOpen, kTagOpen, kInstancePatience);
        if (claim.outcome == platform::InstanceClaim::Delivered) {
            return 0;
        }
        if (claim.outcome != platform::InstanceClaim::Acquired) {
            // A window program that ends must not end unseen.
            const std::string problem = "Tavrinex cannot start: " + instanceProblem(claim) + ".";
            std::fprintf(stderr, "tavrinex: %s\n", problem.c_str());
            QtPrompts prompts;
            (void)prompts.showMessage({problem + " Try again when it has finished.", "Tavrinex"});
            return 1;
        }
    }
    shared.instanceLock = claim.lock.handle;
    platform::removeStaleLeftovers();
    platform::startCompanion(appPaths().daemon);

    QApplication::setQuitOnLastWindowClosed(false);
    QtPrompts prompts;
    CTavrinexDlg window(prompts);
    prompts.setParent(&window);
    model::modelUi() = {&prompts, &window, &window};
    // The key editor lives as long as the window and serves every opening.
    Tavrinex_DlgComposite keyEditor(window, prompts, &window);
    window.setKeyEditor(&keyEditor);
    CTavrinex_DlgProfile profileManager(window, prompts, &window);
    window.setProfileManager(&profileManager);
    QObject::connect(&window, &CTavrinexDlg::exitRequested, qApp, &QApplication::quit);
    window.initDialog();

    // Only "OPEN" and "KILL" from this user's own processes reach the window.
    auto listener =
        platform::InstanceListener::start([&window](std::uint32_t message, std::uint32_t wParam) {
            switch (instanceRequestFrom(message, wParam)) {
                case InstanceRequest::Open:
                    window.requestOpen();
                    break;
                case InstanceRequest::Exit:
                    window.requestExit();
                    break;
                case InstanceRequest::None:
                    break;
            }
        });
    // TAVRINEX_SCREENSHOT=<file>: once the window shows, save a picture of
    // it and end (for machines without a display).
    const QString screenshot = qEnvironmentVariable("TAVRINEX_SCREENSHOT");
    QTimer screenshotTimer;
    int waited = 0;
    // TAVRINEX_SCREENSHOT_EFFECT=<code>: the picture shows the lighting
    // panel open on that effect.
    const int shownEffect = qEnvironmentVariableIntValue("TAVRINEX_SCREENSHOT_EFFECT");
    bool panelShown = shownEffect == 0;
    // TAVRINEX_SCREENSHOT_EDITOR=key|macro|media|function|profile: the
    // picture shows that editor, opened over the window.
    const QString shownEditor = qEnvironmentVariable("TAVRINEX_SCREENSHOT_EDITOR");
    bool editorShown = shownEditor.isEmpty();
    QWidget* pictured = &window;
    if (!screenshot.isEmpty()) {
        QObject::connect(&screenshotTimer, &QTimer::timeout, &window, [&] {
            if (!panelShown && window.isVisible()) {
                panelShown = true;
                window.showLightingEffect(shownEffect);
                waited = 0;
            }
            if (!editorShown && window.isVisible() && waited >= 500) {
                editorShown = true;
                pictured = openEditorForPicture(shownEditor, keyEditor, profileManager);
                waited = 0;
            }
            waited += 100;
            if ((window.isVisible() && editorShown && waited >= 1500) || waited >= 20000) {
                screenshotTimer.stop();
                pictured->grab().save(screenshot);
                window.exitApplication();
            }
        });
        screenshotTimer.start(100);
    }
    // TAVRINEX_EXIT_WHEN_READY=1: end as soon as the window is ready (the
    // start-up benchmark measures start to ready).
    QTimer readyTimer;
    if (qEnvironmentVariableIntValue("TAVRINEX_EXIT_WHEN_READY") == 1) {
        QObject::connect(&readyTimer, &QTimer::timeout, &window, [&] {
            if (window.trayReady()) {
                readyTimer.stop();
                window.exitApplication();
            }
        });
        readyTimer.start(1);
    }
    const int code = QApplication::exec();
    listener.reset();
    window.setKeyEditor(nullptr);
    window.setProfileManager(nullptr);
    model::modelUi() = {};
    shared.instanceLock.reset();
    shared.namedEvents.clear();
    return code;
}

}  // namespace tavrinex::ui
