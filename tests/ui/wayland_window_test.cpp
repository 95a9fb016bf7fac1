// The windows on a real Wayland compositor, checked on what it composed:
// weston (headless, pixman) with its desktop shell, the program's Qt on its
// Wayland plugin, and weston's own screenshots. The rounded main window's
// corners show the desktop behind them (a mask alone would leave them
// drawn square under Wayland), and the key editor shows inside the window
// beside the key it was opened for (a Wayland client cannot place a window
// of its own). weston takes no injected input: the editor is opened through
// its key button here; real clicks and key codes are wayland_input_test's.
#include <QApplication>
#include <QGuiApplication>
#include <QTest>

#include <memory>
#include <string>

#include "support/private_home.h"
#include "support/temp_folder.h"
#include "ui/editors/composite_dialog.h"
#include "ui/main/key_editor_factory.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "wayland_server.h"
#include "window_fixture.h"

namespace {

namespace wayland = tavrinex::testing::wayland;

// Why the test cannot run here; empty when it can.
std::string skipReason;
wayland::Compositor weston;

// The smallest rectangle holding every pixel that differs between the two
// pictures.
QRect changedArea(const QImage& before, const QImage& after) {
    QRect changed;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y)) {
                changed |= QRect(x, y, 1, 1);
            }
        }
    }
    return changed;
}

// How many opaque pixels of `face` the screen does not show at `origin`,
// and how many it has.
std::pair<int, int> differences(const QImage& screen, QPoint origin, const QImage& face) {
    int differing = 0;
    int opaque = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb pixel = face.pixel(x, y);
            if (qAlpha(pixel) != 255) {
                continue;
            }
            ++opaque;
            if ((screen.pixel(origin + QPoint(x, y)) & 0xFFFFFF) != (pixel & 0xFFFFFF)) {
                ++differing;
            }
        }
    }
    return {differing, opaque};
}

}  // namespace

namespace tavrinex::ui {

class WaylandWindowTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<Tavrinex_DlgComposite> editor_;
    QImage desktop_;  // before the window showed
    QRect shownAt_;   // where weston put the window

  private slots:
    void initTestCase() {
        if (!skipReason.empty()) {
            if (wayland::required()) {
                QFAIL(skipReason.c_str());
            }
            QSKIP(skipReason.c_str());
        }
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        desktop_ = wayland::screenshot(weston);
        QVERIFY(!desktop_.isNull());
        openWindow();
        editor_ = makeKeyEditor(*window_, *prompts_);
        startWindow(editor_.get());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // weston puts a new window where it likes; it is where the picture
        // changed, once the whole face is drawn.
        QVERIFY(wayland::waitUntil([&] {
            shownAt_ = changedArea(desktop_, wayland::screenshot(weston));
            return shownAt_.size() == window_->size();
        }));
    }

    void cleanupTestCase() { closeWindowAndEditor(editor_); }

    // Outside its shape the window leaves the desktop as it was; inside it
    // the face is drawn.
    void theCornersShowTheDesktop() {
        const QImage shown = wayland::screenshot(weston);
        const QRegion shape = window_->mask();
        int outside = 0;
        int outsideDrawn = 0;
        int inside = 0;
        int insideUndrawn = 0;
        for (int y = 0; y < window_->height(); ++y) {
            for (int x = 0; x < window_->width(); ++x) {
                const bool desktop = shown.pixel(shownAt_.topLeft() + QPoint(x, y)) ==
                                     desktop_.pixel(shownAt_.topLeft() + QPoint(x, y));
                if (shape.contains(QPoint(x, y))) {
                    ++inside;
                    insideUndrawn += desktop ? 1 : 0;
                } else {
                    ++outside;
                    outsideDrawn += desktop ? 0 : 1;
                }
            }
        }
        // All four corners are cut off the skin.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(window_->width() - 1, 0), QPoint(0, window_->height() - 1),
              QPoint(window_->width() - 1, window_->height() - 1)}) {
            QVERIFY(!shape.contains(corner));
            QCOMPARE(shown.pixel(shownAt_.topLeft() + corner), wayland::kDesktop);
        }
        QVERIFY(outside > 100);
        QCOMPARE(outsideDrawn, 0);
        QCOMPARE(insideUndrawn, 0);
        QCOMPARE(inside, window_->width() * window_->height() - outside);
    }

    // Opened for key A, the editor shows at the place the rule gives inside
    // the window, its own corners showing the window's face.
    void theKeyEditorShowsInsideTheWindowBesideTheKey() {
        KeyEditorRequest request;
        request.slot = 0x1E;
        request.buttonId = 1058;
        QVERIFY(editor_->open(request));
        QVERIFY(!editor_->isWindow());
        const QRect a = window_->control(1058)->geometry();
        QCOMPARE(editor_->pos(),
                 Tavrinex_DlgComposite::placeWithin(a, editor_->size(), window_->size()));
        QVERIFY(!editor_->geometry().intersects(a));

        const QImage face = editor_->grab().toImage();
        const QPoint origin = shownAt_.topLeft() + editor_->pos();
        QImage shown;
        QVERIFY(wayland::waitUntil([&] {
            shown = wayland::screenshot(weston);
            return differences(shown, origin, face).first == 0;
        }));
        const QPoint corner = origin;  // outside the editor's shape
        QCOMPARE(qAlpha(face.pixel(0, 0)), 0);
        QVERIFY(shown.pixel(corner) != wayland::kDesktop);
        // The key itself is still in sight, beside the editor.
        const QImage key = window_->control(1058)->grab().toImage();
        QCOMPARE(differences(shown, shownAt_.topLeft() + a.topLeft(), key).first, 0);
        editor_->onCancel();
        QCOMPARE(editor_->openCount(), 0);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    skipReason = wayland::missingFor(false);
    if (skipReason.empty()) {
        weston = wayland::startWeston(QSize(1600, 1000));
        if (weston.display.empty() || !wayland::waitForDesktop(weston)) {
            skipReason = "weston did not start: " +
                         tavrinex::testing::TempFolder::read(weston.folder / "weston.log");
        }
    }
    if (skipReason.empty()) {
        wayland::useCompositor(weston);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int result = 1;
    {
        QApplication app(argc, argv);
        tavrinex::ui::WaylandWindowTest tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    wayland::stop(weston);
    return result;
}

#include "wayland_window_test.moc"
