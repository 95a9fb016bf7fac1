// What the main window shows of its own state, on a real X server with real
// clicks: the page arrows visibly lock F1–F4 (and a click on a locked key
// opens nothing), G6–G9 look out of use, and after the keyboard switches
// its G-key bank the G keys' marks and tooltips speak of the bank in use.
#include <QApplication>
#include <QImage>
#include <QTest>

#include <string>
#include <vector>

#include "app/app_shared.h"
#include "app/profile_storage.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "model/key_function.h"
#include "platform/scripted_prompts.h"
#include "support/private_home.h"
#include "ui/controls/png_button.h"
#include "ui/main/main_window_ids.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"
#include "x_server.h"

namespace {

// Why the test cannot run here; empty when it can.
std::string skipReason;

}  // namespace

namespace tavrinex::ui {
namespace {

using tavrinex::testing::x11::run;

constexpr int kF1 = 1010;
constexpr int kG1 = 1000;
// G6 to G9 have consecutive ids, 1140 to 1143, so the test reaches them as kG6 + n.
constexpr int kG6 = 1140;

// Records each request to edit a key and returns at once, so a click that gets through leaves a
// trace but no dialog that would block the test.
struct EditorSpy : KeyEditor {
    std::vector<KeyEditorRequest> requests;
    int run(const KeyEditorRequest& request) override {
        requests.push_back(request);
        return 0;
    }
    int openCount() const override { return 0; }
    void cancelIfOpen() override {}
};

// The window's pixels under a control, as the window draws them.
QImage pixelsOf(CTavrinexDlg& window, int controlId) {
    // Grabs the window and not the control, so what the window paints behind the control is
    // included. The fixed format makes images directly comparable.
    QWidget* control = window.button(controlId);
    return window.grab(control->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The mean grey value, from 0 for black to 255 for white. The image must not be empty, as the sum
// is divided by its number of pixels.
double meanBrightness(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            sum += qGray(image.pixel(x, y));
        }
    }
    return sum / (image.width() * image.height());
}

// Pixels in the window's highlight (orange: much more red than blue).
int highlightPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Orange such as (255, 140, 0) counts, with red 255 and a difference of 255. White
            // does not, as its difference is 0, nor does a dark red of 150 or less.
            count += qRed(p) > 150 && qRed(p) - qBlue(p) > 90 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class WindowStateX11Test : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    // Destroyed before the fixture's window, which holds a pointer to it; cleanup() therefore
    // closes the window after each test.
    EditorSpy editor_;

    // A real pointer click at the control's centre in screen coordinates. It arrives through the X
    // server, so the callers wait for its effect.
    bool click(int controlId) {
        QWidget* control = window_->button(controlId);
        const QPoint at = control->mapToGlobal(control->rect().center());
        return tavrinex::testing::x11::clickAt(at.x(), at.y());
    }
    // Reads the page from the settings store, "0" when nothing is stored, so a test that waits for
    // it also checks that the switch was saved.
    std::string page() {
        return GetProfileString(appShared().keyStore.get(), "PROFILES", "Flip", "0");
    }

  private slots:
    void initTestCase() {
        if (!skipReason.empty()) {
            QSKIP(skipReason.c_str());
        }
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }

    void init() {
        openWindow();
        startWindow(&editor_);
        // One test object serves all the tests, so requests from an earlier one would still be
        // here.
        editor_.requests.clear();
        // The fixture's openWindow() only creates the window; this one shows it. Real clicks need
        // it on the screen, hence the wait for its exposure.
        window_->openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup() { closeWindow(); }

    void thePageShowsWhichKeysItLocks() {
        QCOMPARE(page(), std::string("0"));
        // Taken on the first page as references: the second page must differ from them, and the
        // return must restore the key and the plate exactly.
        const QImage f1 = pixelsOf(*window_, kF1);
        const QImage plate = pixelsOf(*window_, id::kPageIndicator);
        const QImage arrow = pixelsOf(*window_, id::kPage2);

        QVERIFY(click(id::kPage2));
        QTRY_COMPARE(page(), std::string("1"));
        QVERIFY(!window_->button(kF1)->isEnabled());
        // The locked key must lose more than a fifth of its brightness: a mean of 100 has to fall
        // below 80.
        QTRY_VERIFY(meanBrightness(pixelsOf(*window_, kF1)) < meanBrightness(f1) * 0.8);
        QVERIFY(pixelsOf(*window_, id::kPageIndicator) != plate);
        QVERIFY(pixelsOf(*window_, id::kPage2) != arrow);  // it points back now
        QVERIFY(click(kF1));
        // Nothing is expected to happen, so the test allows time for a wrongly accepted click to
        // reach the editor.
        QTest::qWait(100);
        QVERIFY(editor_.requests.empty());

        QVERIFY(click(id::kPage1));
        QTRY_COMPARE(page(), std::string("0"));
        // The same click that did nothing on the other page must now reach the editor, which shows
        // that the lock stopped it and not a missed click.
        QVERIFY(click(kF1));
        QTRY_COMPARE(editor_.requests.size(), std::size_t{1});
        QCOMPARE(editor_.requests[0].buttonId, kF1);
        QVERIFY(tavrinex::testing::x11::movePointer(0, 0));  // no hover left on F1
        QTRY_COMPARE(pixelsOf(*window_, kF1), f1);
        QCOMPARE(pixelsOf(*window_, id::kPageIndicator), plate);
    }

    void theKeysThatNeverWorkLookOutOfUse() {
        for (int n = 0; n < 4; ++n) {
            QVERIFY(!window_->button(kG6 + n)->isEnabled());
            QCOMPARE(highlightPixels(pixelsOf(*window_, kG6 + n)), 0);
        }
    }

    void theGKeysDescribeTheBankInUse() {
        {
            // The block ends the hold on the image before refreshKeyButtons() runs.
            const model::LockedImage image = model::workingImage();
            // Only bank B's record gets a function. The same button must therefore look unassigned
            // as A1 and assigned as B1.
            model::KeyFunctionRecord& b1 = image->profileBlock(0)[model::kGKeySlotB];
            b1.type = static_cast<std::uint16_t>(model::KeyFunctionType::KeyRemap);
            b1.value = 0x1E;  // the A key
        }
        model::refreshKeyButtons();
        CPngButton* g1 = window_->button(kG1);
        QVERIFY(!g1->isChecked());
        QCOMPARE(g1->tooltipText(), QString("A1"));

        // The bank changes through the keyboard's own key, so the window learns of it from the
        // device's event and the results are waited for.
        QCOMPARE(keyboard_->pressBankKey(), 1);
        QTRY_COMPARE(g1->text(), QString("B1"));
        QTRY_VERIFY(g1->isChecked());
        // "B1" itself holds no A, so an A in the tooltip has to come from the assigned function.
        QVERIFY2(g1->tooltipText().startsWith("B1") && g1->tooltipText().contains("A"),
                 qPrintable(g1->tooltipText()));

        // The second press returns to bank A. The mark must go although B1 keeps its function, so
        // it follows the bank in use.
        QCOMPARE(keyboard_->pressBankKey(), 1);
        QTRY_COMPARE(g1->text(), QString("A1"));
        QTRY_VERIFY(!g1->isChecked());
        QCOMPARE(g1->tooltipText(), QString("A1"));
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    tavrinex::testing::x11::XServer server;
    // Runs before QApplication, which picks its platform and display when it is made. A returned
    // reason makes initTestCase() skip the tests.
    skipReason = tavrinex::testing::x11::useOwnXServer(server);
    int result = 1;
    {
        QApplication app(argc, argv);
        tavrinex::ui::WindowStateX11Test tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    // QApplication is gone by now, so Qt has closed its connection before the X server ends.
    tavrinex::testing::x11::stop(server.pid);
    return result;
}

#include "window_state_x11_test.moc"
