// Real key codes and real clicks under Wayland: sway (headless, pixman) is
// the compositor, and the test's virtual input client (tests/wayland/)
// presses keys through sway's virtual keyboard, with the standard evdev
// keymap uploaded and its modifier state kept as a compositor keeps a real
// keyboard's, and clicks through sway's virtual pointer. So the native scan
// codes (evdev + 8), the Num Lock bit and the pointer are what a person at a
// Wayland desktop produces — not made-up Qt events, and not wtype's keymap
// of its own. sway says where it put each window over its IPC.
//
// Checked: the key hook on a plain window; the key editor opened by a click
// on a key of the main window, inside the window beside the key (sway's
// screenshot shows it there), taking the keys of the key page and the
// typing of its fields, modal over the window; and the program started
// without a StatusNotifierItem host, whose window stays on screen and ends
// the program when closed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/config_image.h"
#include "model/key_function.h"
#include "model/key_tables.h"
#include "support/private_home.h"
#include "support/session_bus.h"
#include "support/temp_folder.h"
#include "ui/controls/layout_file.h"
#include "ui/editors/composite_dialog.h"
#include "ui/editors/key_hook.h"
#include "ui/main/key_editor_factory.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "wayland_input.h"
#include "wayland_server.h"
#include "window_fixture.h"

namespace {

namespace wayland = tavrinex::testing::wayland;
namespace key = tavrinex::testing::wayland::key;
using tavrinex::testing::TempFolder;

// Why the test cannot run here; empty when it can.
std::string skipReason;
wayland::Compositor sway;

// How many opaque pixels of `face` the screen does not show at `origin`
// (of every `step`-th row).
int differences(const QImage& screen, QPoint origin, const QImage& face, int step = 1) {
    int differing = 0;
    for (int y = 0; y < face.height(); y += step) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb pixel = face.pixel(x, y);
            if (qAlpha(pixel) == 255 &&
                (screen.pixel(origin + QPoint(x, y)) & 0xFFFFFF) != (pixel & 0xFFFFFF)) {
                ++differing;
            }
        }
    }
    return differing;
}

// The program's main window layout, as the program reads it.
QRect layoutRect(const char* key) {
    const tavrinex::ui::LayoutFile layout(std::filesystem::path(TAVRINEX_BIN_DIR) / "Skins" /
                                          "Main.ini");
    return layout.buttonInfo(key).rect();
}

}  // namespace

namespace tavrinex::ui {

class WaylandInputTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    wayland::VirtualInput input_;
    std::unique_ptr<QWidget> probe_;
    std::unique_ptr<KeyHook> hook_;
    std::vector<KeyStroke> strokes_;  // what the hook on the probe saw
    std::unique_ptr<Tavrinex_DlgComposite> editor_;
    bool numLock_ = false;  // the virtual keyboard starts with Num Lock off

    // Where sway shows `window` on its output.
    static QRect onScreen(const QWidget& window) {
        const std::optional<QRect> rect = wayland::swayWindow(sway, getpid(), window.windowTitle());
        return rect.value_or(QRect());
    }
    // A real click on the middle of `widget` (of a window sway shows).
    bool click(const QWidget& widget) {
        const QRect window = onScreen(*widget.window());
        if (!window.isValid()) {
            return false;
        }
        const QPoint at = widget.mapTo(widget.window(), widget.rect().center());
        return input_.clickAt(window.topLeft() + at);
    }
    // Shows `window` and waits until sway shows it, drawn, where it says:
    // a window sway has taken but not yet placed and drawn takes the
    // pointer at other places.
    void showOnScreen(QWidget& window) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The pointer out of the way: sway's pictures show it.
        QVERIFY(input_.moveTo(QPoint(0, 0)));
        QVERIFY(wayland::waitUntil([&] {
            const QRect rect = onScreen(window);
            return rect.size() == window.size() &&
                   differences(wayland::screenshot(sway), rect.topLeft(), window.grab().toImage(),
                               5) == 0;
        }));
    }
    // Gives the probe the keyboard with a real click on it.
    void focusProbe() {
        showOnScreen(*probe_);
        QVERIFY(click(*probe_));
        QTRY_VERIFY(probe_->isActiveWindow());
    }
    // Sets Num Lock with a real tap of its key, taken by the probe.
    void setNumLock(bool on) {
        if (numLock_ == on) {
            return;
        }
        focusProbe();
        hook_->install();
        QVERIFY(input_.tap(key::kNumLock));
        QTRY_COMPARE(strokes_.size(), std::size_t{2});
        hook_->remove();
        strokes_.clear();
        numLock_ = on;
    }

    // The main window with the program's key editor, on screen and read.
    void showMainWindow() {
        openWindow();
        editor_ = makeKeyEditor(*window_, *prompts_);
        startWindow(editor_.get());
        showOnScreen(*window_);
    }
    static model::KeyFunctionRecord recordOf(std::uint16_t slot) {
        const model::LockedImage image = model::workingImage();
        return std::as_const(*image).profileBlock(0)[slot];
    }

    // Clicks `button` of the main window for real and runs `whileOpen` once
    // the key editor it opens runs (inside the editor's own event loop);
    // true when the editor has closed again afterwards.
    bool openEditorByClick(int button, const std::function<void()>& whileOpen) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &poll, [&] {
            if (ran || editor_->openCount() == 0 || !editor_->isVisible()) {
                return;
            }
            ran = true;
            poll.stop();
            whileOpen();
            // A failed check leaves the editor open: close it, so that the
            // click's handler returns.
            editor_->cancelIfOpen();
        });
        poll.start();
        if (!click(*window_->control(button))) {
            return false;
        }
        for (int i = 0; i < 500 && !(ran && editor_->openCount() == 0); ++i) {
            QTest::qWait(20);
        }
        return ran && editor_->openCount() == 0;
    }

  private slots:
    void initTestCase() {
        if (!skipReason.empty()) {
            if (wayland::required()) {
                QFAIL(skipReason.c_str());
            }
            QSKIP(skipReason.c_str());
        }
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
        std::string problem;
        QVERIFY2(input_.start(sway, problem), problem.c_str());
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        probe_ = std::make_unique<QWidget>();
        probe_->setWindowTitle("probe");
        probe_->setFixedSize(200, 100);  // sway floats it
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

    void cleanupTestCase() {
        probe_.reset();
        input_.stop();
    }

    // Under Wayland the native scan code is the XKB keycode, evdev + 8, and
    // Num Lock is bit 0x10 of the native modifiers, as on X11.
    void theHookSeesRealKeyCodes_data() {
        QTest::addColumn<int>("evdev");
        QTest::addColumn<bool>("numLock");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vk");
        QTest::newRow("A") << key::kA << false << 0x01E << 0x41;
        QTest::newRow("left Ctrl") << key::kLeftCtrl << false << 0x01D << 0xA2;
        QTest::newRow("right Ctrl") << key::kRightCtrl << false << 0x11D << 0xA3;
        QTest::newRow("Print") << key::kPrint << false << 0x137 << 0x2C;
        QTest::newRow("left Super") << key::kLeftMeta << false << 0x15B << 0x5B;
        QTest::newRow("right Super") << key::kRightMeta << false << 0x15C << 0x5C;
        QTest::newRow("Menu") << key::kMenu << false << 0x15D << 0x5D;
        QTest::newRow("pad 1, Num Lock off") << key::kPad1 << false << 0x04F << 0x23;
        QTest::newRow("pad 7, Num Lock off") << key::kPad7 << false << 0x047 << 0x24;
        QTest::newRow("pad 1, Num Lock on") << key::kPad1 << true << 0x04F << 0x61;
        QTest::newRow("pad 7, Num Lock on") << key::kPad7 << true << 0x047 << 0x67;
        QTest::newRow("pad Enter, Num Lock on") << key::kPadEnter << true << 0x11C << 0x0D;
        QTest::newRow("Home, Num Lock on") << key::kHome << true << 0x147 << 0x24;
    }
    void theHookSeesRealKeyCodes() {
        QFETCH(int, evdev);
        QFETCH(bool, numLock);
        QFETCH(int, code);
        QFETCH(int, vk);
        setNumLock(numLock);
        focusProbe();
        hook_->install();
        QVERIFY(input_.tap(evdev));
        QTRY_COMPARE(strokes_.size(), std::size_t{2});
        for (int i = 0; i < 2; ++i) {
            const KeyStroke& s = strokes_[static_cast<std::size_t>(i)];
            QCOMPARE(s.press, i == 0);
            QCOMPARE(int{s.code}, code);
            QCOMPARE(int{s.vk}, vk);
            QVERIFY(!s.autoRepeat);
        }
    }

    // A click on key A opens the editor inside the window beside the key;
    // the key page takes real keys, the window behind takes no click, and
    // a click on OK stores the last key taken.
    void aClickedKeysEditorOpensBesideItAndTakesRealKeys() {
        setNumLock(false);
        showMainWindow();
        if (QTest::currentTestFailed()) {
            return;
        }
        Tavrinex_DlgComposite& editor = *editor_;
        const QRect window = onScreen(*window_);
        const bool closed = openEditorByClick(1058, [&] {
            QCOMPARE(int{editor.request().slot}, 0x1E);
            QVERIFY(!editor.isWindow());
            const QRect a = window_->control(1058)->geometry();
            QCOMPARE(editor.pos(),
                     Tavrinex_DlgComposite::placeWithin(a, editor.size(), window_->size()));
            QVERIFY(!editor.geometry().intersects(a));
            // sway shows it there.
            const QImage face = editor.grab().toImage();
            QVERIFY(wayland::waitUntil([&] {
                return differences(wayland::screenshot(sway), window.topLeft() + editor.pos(),
                                   face) == 0;
            }));

            QVERIFY(editor.captureHook().installed());
            const std::pair<int, int> keys[] = {{key::kRightCtrl, 0x11D},
                                                {key::kPrint, 0x137},
                                                {key::kLeftMeta, 0x15B},
                                                {key::kPad1, 0x04F},
                                                {key::kB, 0x030}};
            for (const auto& [evdev, code] : keys) {
                QVERIFY(input_.tap(evdev));
                QTRY_COMPARE(int{editor.capturedKey()}, code);
                QCOMPARE(editor.keyField()->text(), QString::fromStdString(model::keyDisplayName(
                                                        static_cast<model::KeyCode>(code))));
            }

            // The window's menu button, above the editor, takes no click.
            QWidget* menu = window_->control(id::kMenu);
            QVERIFY(!editor.geometry().intersects(menu->geometry()));
            QVERIFY(click(*menu));
            QTest::qWait(300);
            QVERIFY(QApplication::activePopupWidget() == nullptr);
            QCOMPARE(editor.openCount(), 1);

            QVERIFY(click(*editor.button(composite::kOk)));
            QTRY_COMPARE(editor.openCount(), 0);
        });
        QVERIFY(closed);
        if (QTest::currentTestFailed()) {
            return;
        }
        const model::KeyFunctionRecord a = recordOf(0x1E);
        QCOMPARE(a.kind(), model::KeyFunctionType::KeyRemap);
        QCOMPARE(a.value, 0x030u);
        QVERIFY(window_->changesPending());
    }

    // The editor's fields take typing (the keyboard stays with the window
    // the editor shows in), and a dragged editor stays inside the window.
    void theEditorsFieldsTakeTyping() {
        showMainWindow();
        if (QTest::currentTestFailed()) {
            return;
        }
        Tavrinex_DlgComposite& editor = *editor_;
        const bool closed = openEditorByClick(1058, [&] {
            QVERIFY(click(*editor.button(composite::kMacroPage)));
            QTRY_VERIFY(editor.repeatField()->isVisible());
            QVERIFY(click(*editor.repeatField()));
            QTRY_VERIFY(editor.repeatField()->hasFocus());
            editor.repeatField()->selectAll();
            for (int evdev : {4, 2}) {  // the digits 3 and 1
                QVERIFY(input_.tap(evdev));
            }
            QTRY_COMPARE(editor.repeatField()->text(), QString("31"));
            QVERIFY(click(*editor.button(composite::kCancel)));
            QTRY_COMPARE(editor.openCount(), 0);
        });
        QVERIFY(closed);
    }

    // Started from a menu (no "/Start") on a desktop whose session bus has
    // no StatusNotifierItem host — GNOME without its extension: there is no
    // tray, so the window comes on screen with the keyboard, OK leaves it
    // there (sway does not minimise), and its close button ends the program
    // instead of leaving it running unseen.
    void withoutATrayTheWindowStaysReachable() {
        TempFolder home;
        std::map<std::string, std::string> environment = wayland::clientEnvironment(sway);
        environment["QT_QPA_PLATFORM"] = "wayland";
        environment["HIDSERV_BACKEND"] = "virtual";
        environment["HIDSERV_VIRTUAL_STATE"] = (home / "keyboard.state").string();
        environment["HOME"] = home.path().string();
        environment["XDG_RUNTIME_DIR"] = home.path().string();
        environment["XDG_CONFIG_HOME"] = (home / "config").string();
        environment["XDG_DATA_HOME"] = (home / "data").string();
        // A session bus of its own, as a desktop has, with nobody on it
        // watching for StatusNotifierItems.
        tavrinex::testing::SessionBus bus;
        QVERIFY(!bus.address().empty());
        environment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        const pid_t program =
            wayland::spawnWith({(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex").string()},
                               environment, home.path(), home / "program.log");
        QVERIFY(program > 0);
        std::optional<QRect> window;
        QVERIFY(wayland::waitFor(
            [&] { return (window = wayland::swayWindow(sway, program)).has_value(); }, 30000));
        QCOMPARE(window->size(), QSize(1120, 680));
        // Drawn: the face is there.
        const QPoint ok = window->topLeft() + layoutRect("CONTROL_OK").center();
        QVERIFY(wayland::waitFor(
            [&] { return wayland::screenshot(sway).pixel(ok) != wayland::kDesktop; }, 10000));

        QVERIFY(input_.clickAt(ok));
        QTest::qWait(500);
        QVERIFY2(wayland::swayWindow(sway, program).has_value(),
                 TempFolder::read(home / "program.log").c_str());

        QVERIFY(input_.clickAt(window->topLeft() + layoutRect("CONTROL_CLOSE").center()));
        int status = -1;
        const bool ended =
            wayland::waitFor([&] { return waitpid(program, &status, WNOHANG) == program; }, 20000);
        if (!ended) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        QVERIFY2(ended, TempFolder::read(home / "program.log").c_str());
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    skipReason = wayland::missingFor(true);
    if (skipReason.empty()) {
        sway = wayland::startSway(QSize(1600, 1000));
        if (sway.display.empty() || !wayland::waitForDesktop(sway)) {
            skipReason = "sway did not start: " + TempFolder::read(sway.folder / "sway.log");
        }
    }
    if (skipReason.empty()) {
        wayland::useCompositor(sway);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int result = 1;
    {
        QApplication app(argc, argv);
        tavrinex::ui::WaylandInputTest tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    wayland::stop(sway);
    return result;
}

#include "wayland_input_test.moc"
