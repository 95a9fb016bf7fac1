// Real key presses from a real X server: Xvfb is started for the test and
// xdotool presses keys through XTEST, so the native scan codes, the Num Lock
// state and the auto-repeat are X's own, not made-up Qt events. Checked once
// through the key hook on a plain window and once through the key editor's
// key capture and macro recorder; the editor is also clicked for real
// (xdotool moves and clicks X's pointer) and its result followed through
// OK and the window's Apply into the keyboard's key table.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "device/command_set.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"
#include "model/config_image.h"
#include "model/key_edit.h"
#include "model/key_function.h"
#include "model/key_tables.h"
#include "model/macro.h"
#include "platform/key_store.h"
#include "platform/scripted_prompts.h"
#include "support/private_home.h"
#include "ui/editors/composite_dialog.h"
#include "ui/editors/key_hook.h"
#include "ui/main/tavrinex_dlg.h"
#include "ui/prompts/qt_prompts.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"
#include "x_server.h"

namespace {

using tavrinex::testing::x11::run;

// Why the test cannot run here; empty when it can.
std::string skipReason;

// X keycodes of Xvfb's default keymap: the Linux input code + 8. xdotool is
// given keycodes, not keysyms: for a keysym it takes to need a modifier it
// presses a modifier key of its own first (Control_L before Control_R,
// Num_Lock before KP_1), which would be another key event.
const char* const kXNumLock = "77";
const char* const kXB = "56";
const char* const kXC = "54";
const char* const kXMenu = "135";
const char* const kXReturn = "36";
const char* const kXEscape = "Escape";  // "9" would be the digit
const char* const kXUp = "111";
const char* const kXDown = "116";

constexpr std::uint16_t kPress = 0;

}  // namespace

namespace tavrinex::ui {

class X11KeyEventsTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<QWidget> probe_;
    std::unique_ptr<KeyHook> hook_;
    std::vector<KeyStroke> strokes_;                 // what the hook on the probe saw
    std::unique_ptr<Tavrinex_DlgComposite> editor_;  // on the main window, while a test uses it
    bool numLock_ = false;                           // a new X server starts with Num Lock off

    // Gives `window` X's input focus: with no window manager on the server
    // Qt sets the focus itself.
    static bool focus(QWidget& window) {
        window.show();
        window.raise();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    static bool tap(const char* xKey) { return run({"xdotool", "key", "--delay", "0", xKey}); }
    // A real click of X's left button on `widget`: on its middle, or on
    // the box of a check box.
    static bool click(const QWidget& widget) {
        QPoint at = widget.rect().center();
        if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) {
            QStyleOptionButton option;
            option.initFrom(box);
            at = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
        }
        at = widget.mapToGlobal(at);
        return tavrinex::testing::x11::clickAt(at.x(), at.y());
    }

    // Sets Num Lock with a real tap of its key, taken by the probe.
    void setNumLock(bool on) {
        if (numLock_ == on) {
            return;
        }
        QVERIFY(focus(*probe_));
        hook_->install();
        QVERIFY(tap(kXNumLock));
        QTRY_COMPARE(strokes_.size(), std::size_t{2});
        hook_->remove();
        strokes_.clear();
        numLock_ = on;
    }

    // The main window with the key editor given to it, shown; `prepare`
    // runs once the window has read the keyboard.
    void openEditorWindow(const std::function<void()>& prepare = {}) {
        openWindow();
        editor_ = std::make_unique<Tavrinex_DlgComposite>(*window_, *prompts_);
        window_->setKeyEditor(editor_.get());
        QVERIFY(window_->initDialog());
        QTRY_VERIFY(window_->trayReady());
        window_->waitForDeviceWork();
        window_->show();
        QCOMPARE(device::GetCurrentProfile(), 0);
        if (prepare) {
            prepare();
        }
    }
    void openEditor(const KeyEditorRequest& request) {
        QVERIFY(editor_->open(request));
        QVERIFY(focus(*editor_));
    }
    static KeyEditorRequest keyA() {
        KeyEditorRequest request;
        request.slot = 0x1E;
        request.buttonId = 1058;
        return request;
    }
    // The key editor on key A of the main window, shown and focused.
    void openEditorOnA(const std::function<void()>& prepare = {}) {
        openEditorWindow(prepare);
        if (!QTest::currentTestFailed()) {
            openEditor(keyA());
        }
    }
    // OK in the editor (a real click), then the window's Apply, waited for
    // until the keyboard has it.
    void okAndApply() {
        QVERIFY(click(*editor_->button(composite::kOk)));
        QTRY_COMPARE(editor_->openCount(), 0);
        QVERIFY(window_->changesPending());
        window_->onApply();
        QTRY_VERIFY(!window_->changesPending());
    }

    // Key A in profile 0: the working image's record, the keyboard's entry
    // and its factory entry.
    static model::KeyFunctionRecord recordOfA() {
        const model::LockedImage image = model::workingImage();
        return std::as_const(*image).profileBlock(0)[0x1E];
    }
    std::size_t positionOfA() const {
        const std::vector<std::uint8_t> defaults = keyboard_->area(HIDSERV_AREA_DEFAULT_KEYS);
        model::KeyTable factory{};
        std::copy(defaults.begin(), defaults.end(), factory.begin());
        for (std::size_t i = 0; i < model::kKeyPositions; ++i) {
            if (model::keyCodeFromAction(model::actionAt(factory, i)) == 0x1E) {
                return i;
            }
        }
        return model::kKeyPositions;
    }
    model::DeviceAction entryOfA(std::uint32_t area) const {
        const std::size_t position = positionOfA();
        const std::vector<std::uint8_t> table = keyboard_->area(area);
        if (position >= model::kKeyPositions || table.size() < (position + 1) * 3) {
            return {0xFF, 0xFF, 0xFF};
        }
        return {table[position * 3], table[position * 3 + 1], table[position * 3 + 2]};
    }
    model::DeviceAction keyboardEntryOfA() const { return entryOfA(HIDSERV_AREA_KEY_TABLES); }
    model::DeviceAction factoryEntryOfA() const { return entryOfA(HIDSERV_AREA_DEFAULT_KEYS); }

    // Shows a message box over the editor as the program's prompts do
    // (modal, waiting for its answer) and answers it with a real tap of
    // `xKey` once it is the active window. False when the box had to be
    // closed otherwise.
    bool answerMessageBox(const char* xKey) {
        QtPrompts prompts(editor_.get());
        bool tapped = false;
        bool closedByTest = false;
        QElapsedTimer shown;
        shown.start();
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            if (shown.elapsed() > 10000) {
                closedByTest = true;  // the tap did not answer it
                box->defaultButton()->click();
            } else if (!box->isActiveWindow()) {
                box->activateWindow();  // no window manager gives it the focus
            } else if (!tapped) {
                tapped = tap(xKey);
            }
        });
        poll.start();
        (void)prompts.showMessage(
            {"No on-screen keyboard is installed.", "", platform::MessageButtons::Ok});
        poll.stop();
        return tapped && !closedByTest;
    }

  private slots:
    void initTestCase() {
        if (!skipReason.empty()) {
            QSKIP(skipReason.c_str());
        }
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);

        probe_ = std::make_unique<QWidget>();
        probe_->resize(200, 100);
        hook_ = std::make_unique<KeyHook>([this](const KeyStroke& stroke) {
            strokes_.push_back(stroke);
            return true;
        });
    }

    void cleanup() {
        closeWindowAndEditor(editor_);
        if (hook_) {
            hook_->remove();
        }
        strokes_.clear();
    }

    void theHookSeesRealKeys_data() {
        QTest::addColumn<QString>("xKey");
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vk");
        QTest::newRow("Control_L") << "37" << false << 0x01D << 0xA2;
        QTest::newRow("Control_R") << "105" << false << 0x11D << 0xA3;
        QTest::newRow("Shift_L") << "50" << false << 0x02A << 0xA0;
        QTest::newRow("Shift_R") << "62" << false << 0x036 << 0xA1;
        QTest::newRow("Alt_L") << "64" << false << 0x038 << 0xA4;
        QTest::newRow("Alt_R") << "108" << false << 0x138 << 0xA5;
        QTest::newRow("Super_L") << "133" << false << 0x15B << 0x5B;
        QTest::newRow("Super_R") << "134" << false << 0x15C << 0x5C;
        QTest::newRow("Menu") << "135" << false << 0x15D << 0x5D;
        QTest::newRow("Print") << "107" << false << 0x137 << 0x2C;
        QTest::newRow("a") << "38" << false << 0x01E << 0x41;
        QTest::newRow("KP_1, Num Lock on") << "87" << true << 0x04F << 0x61;
        QTest::newRow("Home, Num Lock on") << "110" << true << 0x147 << 0x24;
        QTest::newRow("KP_Enter, Num Lock on") << "104" << true << 0x11C << 0x0D;
        QTest::newRow("KP_1, Num Lock off") << "87" << false << 0x04F << 0x23;
    }
    void theHookSeesRealKeys() {
        QFETCH(QString, xKey);
        QFETCH(bool, numLock);
        QFETCH(int, code);
        QFETCH(int, vk);
        setNumLock(numLock);
        QVERIFY(focus(*probe_));
        hook_->install();
        QVERIFY(tap(xKey.toLatin1().constData()));
        QTRY_COMPARE(strokes_.size(), std::size_t{2});
        for (int i = 0; i < 2; ++i) {
            const KeyStroke& s = strokes_[static_cast<std::size_t>(i)];
            QCOMPARE(s.press, i == 0);
            QCOMPARE(int{s.code}, code);
            QCOMPARE(int{s.vk}, vk);
            QVERIFY(!s.autoRepeat);
        }
    }

    void theEditorCapturesRealKeys_data() {
        QTest::addColumn<QString>("xKey");
        QTest::addColumn<int>("code");
        QTest::newRow("Control_R") << "105" << 0x11D;
        QTest::newRow("KP_1, Num Lock off") << "87" << 0x04F;
        QTest::newRow("Print") << "107" << 0x137;
        QTest::newRow("Super_L") << "133" << 0x15B;
    }
    void theEditorCapturesRealKeys() {
        QFETCH(QString, xKey);
        QFETCH(int, code);
        setNumLock(false);
        openEditorOnA();
        if (QTest::currentTestFailed()) {
            return;
        }
        Tavrinex_DlgComposite& editor = *editor_;
        QVERIFY(editor.captureHook().installed());
        QVERIFY(tap(xKey.toLatin1().constData()));
        QTRY_COMPARE(int{editor.capturedKey()}, code);
        QCOMPARE(editor.keyField()->text(),
                 QString::fromStdString(model::keyDisplayName(static_cast<model::KeyCode>(code))));
    }

    // The Macros button's opening locks the other pages and Clear; the next
    // opening on a key finds every page and Clear working.
    void aMacroOnlyOpeningLeavesNothingBehind() {
        openEditorWindow([] {
            const model::LockedImage image = model::workingImage();
            model::MacroRecord macro;
            macro.name = u"one";
            macro.macroId = 1;
            image->macros = {macro};
            model::KeyFunctionRecord& a = image->profileBlock(0)[0x1E];
            a.type = static_cast<std::uint16_t>(model::KeyFunctionType::PlayMacro);
            a.value = 1;
        });
        if (QTest::currentTestFailed()) {
            return;
        }
        Tavrinex_DlgComposite& editor = *editor_;
        using namespace composite;
        KeyEditorRequest macros;
        macros.slot = 0x108;  // G9 of bank A
        macros.macroOnly = true;
        openEditor(macros);
        QCOMPARE(editor.controlAs<QLabel>(kHeading)->text(), QString("Create and edit macros"));
        QCOMPARE(editor.windowTitle(), QString("Macros"));
        for (int id : {kKeyPage, kMediaPage, kFunctionPage, kClear}) {
            QVERIFY2(!editor.button(id)->isEnabled(), std::to_string(id).c_str());
        }
        QVERIFY(click(*editor.button(kCancel)));
        QTRY_COMPARE(editor.openCount(), 0);

        // A plays a macro: the editor opens on the macro page, and every
        // page is reachable from there.
        openEditor(keyA());
        QCOMPARE(editor.controlAs<QLabel>(kHeading)->text(), QString("Choose what the key A does"));
        QCOMPARE(editor.windowTitle(), QString("Key settings"));
        QVERIFY(editor.button(kMacroPage)->isChecked());
        QVERIFY(editor.macroList()->isVisible());
        for (int id : {kKeyPage, kMacroPage, kMediaPage, kFunctionPage, kClear}) {
            QVERIFY2(editor.button(id)->isEnabled(), std::to_string(id).c_str());
        }
        QVERIFY(click(*editor.button(kMediaPage)));
        QTRY_VERIFY(editor.mediaList()->isVisible());
        QVERIFY(editor.button(kMediaPage)->isChecked());
        QVERIFY(click(*editor.button(kKeyPage)));
        QTRY_VERIFY(editor.keyField()->isVisible());
        QVERIFY(editor.captureHook().installed());
        QVERIFY(tap(kXB));
        QTRY_COMPARE(int{editor.capturedKey()}, 0x30);

        // Clear takes the function away, and the keyboard gets A's own.
        QVERIFY(click(*editor.button(kClear)));
        QTRY_VERIFY(editor.keyField()->text().isEmpty());
        QCOMPARE(editor.pendingType(), model::KeyFunctionType::Default);
        okAndApply();
        QCOMPARE(recordOfA().kind(), model::KeyFunctionType::Default);
        QCOMPARE(keyboardEntryOfA(), factoryEntryOfA());
    }

    // The capture takes only the keys aimed at its field: a message box
    // over the editor, the field's own context menu and the mouse list keep
    // theirs.
    void theCaptureTakesOnlyTheFieldsKeys() {
        setNumLock(false);
        openEditorOnA();
        if (QTest::currentTestFailed()) {
            return;
        }
        Tavrinex_DlgComposite& editor = *editor_;
        using namespace composite;
        QVERIFY(tap(kXB));
        QTRY_COMPARE(int{editor.capturedKey()}, 0x30);
        const QString b = editor.keyField()->text();

        for (const char* answer : {kXReturn, kXEscape}) {
            QVERIFY2(answerMessageBox(answer), answer);
            QCOMPARE(int{editor.capturedKey()}, 0x30);
            QCOMPARE(editor.keyField()->text(), b);
        }

        // The Menu key is captured and opens no menu: the next key is the
        // field's again.
        QVERIFY(focus(editor));
        QVERIFY(tap(kXMenu));
        QTRY_COMPARE(int{editor.capturedKey()}, 0x15D);
        QVERIFY(tap(kXC));
        QTRY_COMPARE(int{editor.capturedKey()}, 0x2E);
        QVERIFY(QApplication::activePopupWidget() == nullptr);

        // MOU: the arrow keys move the mouse list and are not captured.
        QVERIFY(click(*editor.control(kMou)));
        QTRY_VERIFY(editor.mouseMode());
        QTRY_VERIFY(editor.mouseList()->hasFocus());
        QCOMPARE(editor.mouseList()->currentIndex(), 0);
        QVERIFY(tap(kXDown));
        QTRY_COMPARE(editor.mouseList()->currentIndex(), 1);
        QVERIFY(tap(kXDown));
        QTRY_COMPARE(editor.mouseList()->currentIndex(), 2);
        QVERIFY(tap(kXUp));
        QTRY_COMPARE(editor.mouseList()->currentIndex(), 1);
        QCOMPARE(int{editor.capturedKey()}, 0x2E);

        okAndApply();
        const model::KeyFunctionRecord a = recordOfA();
        QCOMPARE(a.kind(), model::KeyFunctionType::KeyRemap);
        QCOMPARE(model::mouseFunctionIndex(static_cast<model::KeyCode>(a.value)), 1);
        const model::DeviceAction expected =
            model::encodeKeyEntry(a, factoryEntryOfA(), [](std::uint32_t) { return -1; });
        QVERIFY(!(expected == factoryEntryOfA()));
        QCOMPARE(keyboardEntryOfA(), expected);
    }

    // While recording, a message box over the editor answers its own keys;
    // the editor's keys are recorded.
    void theRecorderLeavesAMessageBoxItsKeys() {
        openEditorOnA([] {
            const model::LockedImage image = model::workingImage();
            model::MacroRecord macro;
            macro.name = u"one";
            macro.macroId = 1;
            image->macros = {macro};
        });
        if (QTest::currentTestFailed()) {
            return;
        }
        Tavrinex_DlgComposite& editor = *editor_;
        editor.onPageButton(composite::kMacroPage);
        editor.onRecord();
        QVERIFY(editor.recording());
        QVERIFY(answerMessageBox(kXReturn));
        QVERIFY(editor.events().empty());
        QVERIFY(focus(editor));
        QVERIFY(tap(kXC));
        QTRY_COMPARE(editor.events().size(), std::size_t{2});
        QCOMPARE(editor.events()[0].key, model::KeyCode{0x2E});
        editor.onRecord();
        QVERIFY(!editor.recording());
    }

    void recordingRealKeys_data() {
        QTest::addColumn<QString>("held");      // held until X repeats it
        QTest::addColumn<QStringList>("taps");  // after it
        QTest::addColumn<QList<int>>("codes");  // each recorded as a press and a release
        QTest::newRow("taps of a and Control_R")
            << QString() << QStringList{"38", "105"} << QList<int>{0x01E, 0x11D};
        // The tap of b comes after the held key's real release in X's order.
        QTest::newRow("a held") << "38" << QStringList{"56"} << QList<int>{0x01E, 0x030};
    }
    void recordingRealKeys() {
        QFETCH(QString, held);
        QFETCH(QStringList, taps);
        QFETCH(QList<int>, codes);
        openEditorOnA([] {
            const model::LockedImage image = model::workingImage();
            model::MacroRecord macro;
            macro.name = u"one";
            macro.macroId = 1;
            image->macros = {macro};
        });
        if (QTest::currentTestFailed()) {
            return;
        }
        Tavrinex_DlgComposite& editor = *editor_;
        editor.onPageButton(composite::kMacroPage);
        QCOMPARE(editor.selectedMacro(), 0);
        editor.onRecord();
        QVERIFY(editor.recording());
        // While recording, the button says how to stop.
        QCOMPARE(editor.button(composite::kRecord)->text(), QString("Stop recording"));
        // Installed after the recorder, so it sees every key first. X11
        // repeats a held key as a release and a press.
        int pressesOfHeld = 0;
        int releasesOfLast = 0;
        KeyHook spy([&](const KeyStroke& stroke) {
            pressesOfHeld += stroke.press && stroke.code == codes.front() ? 1 : 0;
            releasesOfLast += !stroke.press && stroke.code == codes.back() ? 1 : 0;
            return false;
        });
        spy.install();

        if (!held.isEmpty()) {
            QVERIFY(run({"xdotool", "keydown", held.toStdString()}));
            // X repeats a held key after 660 ms by default.
            for (int i = 0; i < 40 && pressesOfHeld < 2; ++i) {
                QTest::qWait(50);
            }
            QVERIFY(run({"xdotool", "keyup", held.toStdString()}));
            if (pressesOfHeld < 2) {
                editor.onRecord();
                QSKIP("the X server does not repeat this held key (auto-repeat off)");
            }
        }
        for (const QString& key : taps) {
            QVERIFY(tap(key.toLatin1().constData()));
        }
        QTRY_COMPARE(releasesOfLast, 1);
        editor.onRecord();
        QVERIFY(!editor.recording());
        QCOMPARE(editor.button(composite::kRecord)->text(), QString("Record"));
        QStringList expected;
        for (int code : codes) {
            expected << QString("%1 press").arg(code, 3, 16, QChar('0'))
                     << QString("%1 release").arg(code, 3, 16, QChar('0'));
        }
        QStringList recorded;  // the pauses are real time
        for (const model::MacroEvent& e : editor.events()) {
            recorded << QString("%1 %2")
                            .arg(e.key, 3, 16, QChar('0'))
                            .arg(e.action == kPress ? "press" : "release");
        }
        QCOMPARE(recorded.join(", "), expected.join(", "));
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    tavrinex::testing::x11::XServer server;
    skipReason = tavrinex::testing::x11::useOwnXServer(server);
    int result = 1;
    {
        QApplication app(argc, argv);
        tavrinex::ui::X11KeyEventsTest tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    tavrinex::testing::x11::stop(server.pid);
    return result;
}

#include "x11_key_events_test.moc"
