#include "ui/main/tavrinex_app.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "app/language_texts.h"
#include "app/startup.h"
#include "app/window_messages.h"
#include "model/model_ui.h"
#include "model/profile_files.h"
#include "platform/instance_control.h"
#include "ui/controls/field_style.h"
#include "ui/editors/composite_dialog.h"
#include "ui/editors/profile_dialog.h"
#include "ui/main/bus_service.h"
#include "ui/main/exit_signals.h"
#include "ui/main/key_editor_factory.h"
#include "ui/main/lazy_key_editor.h"
#include "ui/main/startup_marks.h"
#include "ui/main/tavrinex_dlg.h"
#include "ui/prompts/qt_prompts.h"
#include "ui/prompts/qt_translations.h"

namespace tavrinex::ui {
namespace {

// Opens a dialog for a picture of it (as the person would meet it, and
// left without a choice): a question of the program, its file dialog, the
// colour dialog. They are modal: each opens from the event loop, and the
// picture is taken of the modal window then on screen.
bool openModalForPicture(const QString& which, CTavrinexDlg& window, QtPrompts& prompts) {
    std::function<void()> open;
    if (which == QLatin1String("message")) {
        open = [&window] { window.profileBar().onRestoreDefaults(); };
    } else if (which == QLatin1String("file")) {
        open = [&window] { model::BackupProfiles(&window.profileBar()); };
    } else if (which == QLatin1String("colour")) {
        open = [&prompts] { (void)prompts.chooseColour(0x0080FF); };
    } else {
        return false;
    }
    QTimer::singleShot(0, &window, open);
    return true;
}

// Opens an editor for a picture of it: the key editor on key A on one of
// its pages (the macro page with a short recorded macro), the profile
// manager or the about window. Returns what to picture.
QWidget* openEditorForPicture(const QString& which, CTavrinexDlg& window,
                              Tavrinex_DlgComposite& keyEditor,
                              CTavrinex_DlgProfile& profileManager) {
    if (which == QLatin1String("about")) {
        window.showAbout();
        return window.aboutDialog();
    }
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

}  // namespace

int CTavrinexApp::run(const std::vector<std::string>& arguments) {
    const StartupResult started = startProcess(arguments);
    switch (started.decision) {
        case StartDecision::AnsweredByRunningInstance:
            return 0;
        case StartDecision::Refused:
            std::fprintf(stderr, "tavrinex: %s\n", started.problem.c_str());
            if (!started.prompt.empty()) {
                // The box's button in the language of its text.
                QtTranslations translations;
                (void)translations.use(languageLocaleName(GetLanguageId()));
                QtPrompts prompts;
                (void)prompts.showMessage({started.prompt, "Tavrinex"});
            }
            return started.exitCode;
        case StartDecision::Run:
            break;
    }

    QApplication::setQuitOnLastWindowClosed(false);
    // Taken before the window exists, so that a logout during start-up also
    // ends the program through its exit sequence.
    ExitSignals exitSignals;
    if (!exitSignals.install()) {
        std::fprintf(stderr, "tavrinex: cannot take SIGTERM; a logout ends the program abruptly\n");
    }
    QtPrompts prompts;
    CTavrinexDlg window(prompts);
    prompts.setParent(&window);
    model::modelUi() = {&prompts, &window, &window};
    // The key editor lives as long as the window and serves every opening;
    // it is built when first opened. The editors' fields and lists have the
    // window's dark look.
    LazyKeyEditor keyEditor([&] { return makeKeyEditor(window, prompts); });
    window.setKeyEditor(&keyEditor);
    CTavrinex_DlgProfile profileManager(window, prompts, &window);
    profileManager.setStyleSheet(fieldStyleSheet());
    window.setProfileManager(&profileManager);
    QObject::connect(&window, &CTavrinexDlg::exitRequested, qApp, &QApplication::quit);
    QObject::connect(&exitSignals, &ExitSignals::exitRequested, &window,
                     [&window](int signal) { window.exitWithoutQuestions(signal); });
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
    // Scripts and tavrinexctl reach the program on the session bus; without
    // one the program runs as before and says so once.
    BusService bus(window);
    QObject::connect(&window, &CTavrinexDlg::activeProfileShown, &bus,
                     &BusService::ActiveProfileChanged);
    QObject::connect(&window, &CTavrinexDlg::bankShown, &bus, &BusService::BankChanged);
    QObject::connect(&window, &CTavrinexDlg::keyboardPresenceShown, &bus,
                     &BusService::KeyboardPresenceChanged);
    if (QString problem; !bus.publish(problem)) {
        std::fprintf(stderr, "tavrinex: %s\n", qPrintable(problem));
    }
    // TAVRINEX_SCREENSHOT=<file>: once the window shows, save a picture of
    // it and end (for machines without a display).
    const QString screenshot = qEnvironmentVariable("TAVRINEX_SCREENSHOT");
    QTimer screenshotTimer;
    int waited = 0;
    // TAVRINEX_SCREENSHOT_EFFECT=<code>: the picture shows the lighting
    // panel open on that effect.
    const int shownEffect = qEnvironmentVariableIntValue("TAVRINEX_SCREENSHOT_EFFECT");
    bool panelShown = shownEffect == 0;
    // TAVRINEX_SCREENSHOT_EDITOR=key|macro|media|function|profile|about|
    // changed-keys: the picture shows that editor (or the list of changed
    // keys), opened over the window; =message|file|colour: a question, the
    // file dialog, the colour dialog.
    const QString shownEditor = qEnvironmentVariable("TAVRINEX_SCREENSHOT_EDITOR");
    bool editorShown = shownEditor.isEmpty();
    bool modalShown = false;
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
                if (shownEditor == QLatin1String("changed-keys")) {
                    window.showChangedKeys();
                    pictured = window.changedKeysDialog();
                } else {
                    modalShown = openModalForPicture(shownEditor, window, prompts);
                    if (!modalShown) {
                        pictured = openEditorForPicture(shownEditor, window, keyEditor.editor(),
                                                        profileManager);
                    }
                }
                waited = 0;
            }
            waited += 100;
            if ((window.isVisible() && editorShown && waited >= 1500) || waited >= 20000) {
                screenshotTimer.stop();
                QWidget* modal = modalShown ? QApplication::activeModalWidget() : nullptr;
                (modal != nullptr ? modal : pictured)->grab().save(screenshot);
                if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                    dialog->reject();  // no choice: nothing is written
                }
                // TAVRINEX_SCREENSHOT_HOLD_MS: stays on screen that long
                // after, for a picture the compositor takes.
                QTimer::singleShot(qEnvironmentVariableIntValue("TAVRINEX_SCREENSHOT_HOLD_MS"),
                                   &window, [&window] { window.exitApplication(); });
            }
        });
        screenshotTimer.start(100);
    }
    // TAVRINEX_EXIT_WHEN_READY: the start-up benchmarks' marks.
    StartupMarks marks(window, StartupMarks::modeFromEnvironment());
    const int code = QApplication::exec();
    listener.reset();
    window.setKeyEditor(nullptr);
    window.setProfileManager(nullptr);
    model::modelUi() = {};
    endProcess();
    return code;
}

}  // namespace tavrinex::ui
