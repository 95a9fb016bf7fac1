// Unapplied changes in the real main window on the virtual keyboard: Exit
// asks Apply / Discard / Cancel, and changes survive the keyboard being
// unplugged and plugged in again (offered once more, or dropped with the
// reason). The keyboard's memory is checked after each.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "hidserv/hidserv_virtual.h"
#include "model/config_image.h"
#include "platform/scripted_prompts.h"
#include "support/private_home.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

struct FakeEditor : KeyEditor {
    int run(const KeyEditorRequest&) override { return 1; }
    int openCount() const override { return open; }
    void cancelIfOpen() override { open = 0; }
    int open = 0;
};

using platform::MessageButtons;
using platform::PromptAnswer;

// Where key A of profile 0 sits in the keyboard's key tables; 0 = disabled.
constexpr std::size_t kKeyAType = 19 * 3;

}  // namespace

class PendingChangesTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    FakeEditor editor_;

    std::string text(const char* key) { return GetText(key, GetLanguageIndex()); }
    // Returned by value, so a case can keep the tables from before an action and compare them with
    // the tables after it.
    std::vector<std::uint8_t> keyTables() { return keyboard_->area(HIDSERV_AREA_KEY_TABLES); }
    // Key A of profile 0 disabled in the working image, not yet applied.
    void disableKeyA() {
        {
            // The inner block ends the life of the LockedImage before the window is called below.
            const model::LockedImage image = model::workingImage();
            image->profileBlock(0)[0x1E].type = 1;
        }
        // The image is edited directly and not through the window's controls, so the case has to
        // set the pending flag itself.
        window_->setChangesPending(true);
    }
    // In the working image type 1 means disabled, while the keyboard's tables hold 0 for the same
    // key, so the two checks test for different values.
    bool workingImageHasKeyADisabled() {
        const model::LockedImage image = model::workingImage();
        return image->profileBlock(0)[0x1E].type == 1;
    }
    // At least one prompt must have been shown; the callers compare the number of prompts first.
    const platform::MessageRequest& lastQuestion() { return prompts_->shown().back().message; }

  private slots:
    // Qt Test runs this once. The keyboard then serves all cases and rows, while init() and
    // cleanup() run around each row.
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }

    void init() {
        // startWindow() is given the address of editor_, so the editor is reset by assignment and
        // stays the same object.
        editor_ = FakeEditor{};
        openWindow();
        startWindow(&editor_);
        window_->openWindow();
        QVERIFY(window_->isVisible());
    }

    void cleanup() { closeWindow(); }

    void withoutChangesExitAsksNothing() {
        QSignalSpy exit(window_.get(), &CTavrinexDlg::exitRequested);
        // Emitting the tray icon's signal stands for choosing Exit in its menu. The next line does
        // not wait, so the exit request must come before this returns.
        emit window_->trayIcon().commandChosen(CTrayIcon::kCommandExit);
        QCOMPARE(exit.size(), 1);
        QVERIFY(prompts_->shown().empty());
    }

    void exitWithChangesAsksApplyDiscardOrCancel_data() {
        QTest::addColumn<PromptAnswer>("answer");
        QTest::addColumn<bool>("refusing");  // the keyboard refuses the write
        QTest::addColumn<bool>("exits");
        QTest::addColumn<bool>("written");  // the keyboard holds the change
        QTest::newRow("Yes applies and exits") << PromptAnswer::Yes << false << true << true;
        QTest::newRow("No discards and exits") << PromptAnswer::No << false << true << false;
        QTest::newRow("Cancel keeps everything") << PromptAnswer::Cancel << false << false << false;
        // Yes is answered here too, but the write fails: no exit, nothing written, and a second
        // prompt tells of the failure.
        QTest::newRow("Yes, write refused: told, no exit")
            << PromptAnswer::Yes << true << false << false;
    }
    void exitWithChangesAsksApplyDiscardOrCancel() {
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, refusing);
        QFETCH(bool, exits);
        QFETCH(bool, written);
        disableKeyA();
        const std::vector<std::uint8_t> tables = keyTables();
        // Key A must still be enabled in the keyboard, or the later test for 0 would pass with
        // nothing written.
        QVERIFY(tables.at(kKeyAType) != 0);
        QSignalSpy exit(window_.get(), &CTavrinexDlg::exitRequested);
        // Answers are queued before Exit is chosen, because the prompts appear while the signal is
        // being handled.
        prompts_->answerMessage(answer);
        if (refusing) {
            QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 1000, 0xFE, 0), 1);
            prompts_->answerMessage(PromptAnswer::Ok);
        }
        emit window_->trayIcon().commandChosen(CTrayIcon::kCommandExit);
        // The fault sits in the keyboard shared by all rows, so it is removed before a failing
        // check can end this one early.
        keyboard_->injectFaultAfter(HIDSERV_FAULT_NONE, 0, 0, 0);

        const platform::MessageRequest& question = prompts_->shown().at(0).message;
        QCOMPARE(question.text, text("EXIT_PENDING_PROMPT"));
        QCOMPARE(question.buttons, MessageButtons::YesNoCancel);
        QCOMPARE(question.defaultButton, 2);  // Enter cancels
        QCOMPARE(prompts_->shown().size(), refusing ? std::size_t{2} : std::size_t{1});
        if (refusing) {
            QVERIFY(lastQuestion().text.find(text("CONFIG_STEP_BEGIN")) != std::string::npos);
        }
        QVERIFY(prompts_->scriptFinished());
        QCOMPARE(exit.size(), exits ? 1 : 0);
        QCOMPARE(keyTables().at(kKeyAType) == 0, written);
        if (!written) {
            // Comparing the whole tables also catches a write that was begun and left half done.
            QCOMPARE(keyTables(), tables);
        }
        if (!exits) {
            // Without an exit the change must still be there to apply later, in the flag and in
            // the image.
            QVERIFY(window_->changesPending());
            QVERIFY(workingImageHasKeyADisabled());
        }
    }

    // Unplugged with changes pending or a key being edited: the person is
    // told at once; plugged in again, the window comes back and the kept
    // changes are offered.
    void changesSurviveAnUnplug_data() {
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<int>("profileMeanwhile");  // the keyboard's active profile on return
        QTest::addColumn<PromptAnswer>("answer");   // to the offer, when there is one
        QTest::addColumn<bool>("written");
        QTest::newRow("offered, Yes applies them")
            << true << false << 0 << PromptAnswer::Yes << true;
        QTest::newRow("offered, No drops them") << true << false << 0 << PromptAnswer::No << false;
        // With another profile active there is nothing to choose, so this prompt is only
        // acknowledged with Ok.
        QTest::newRow("back on another profile: dropped, told why")
            << true << false << 1 << PromptAnswer::Ok << false;
        // Nothing is pending, so no second prompt comes and the answer column is not used.
        QTest::newRow("an open editor is closed, told why")
            << false << true << 0 << PromptAnswer::Ok << false;
        QTest::newRow("editing with changes pending: both told, then offered")
            << true << true << 0 << PromptAnswer::Yes << true;
    }
    void changesSurviveAnUnplug() {
        QFETCH(bool, pending);
        QFETCH(bool, editing);
        QFETCH(int, profileMeanwhile);
        QFETCH(PromptAnswer, answer);
        QFETCH(bool, written);
        if (pending) {
            disableKeyA();
        }
        editor_.open = editing ? 1 : 0;
        const std::vector<std::uint8_t> tables = keyTables();

        // Queued before the unplug, since the notice appears while the checks below wait in the
        // event loop.
        prompts_->answerMessage(PromptAnswer::Ok);
        keyboard_->unplug();
        QTRY_VERIFY(!window_->isVisible());
        QTRY_COMPARE(prompts_->shown().size(), std::size_t{1});
        const std::string gone = prompts_->shown()[0].message.text;
        QCOMPARE(gone.find(text("KEYBOARD_GONE_EDITOR")) != std::string::npos, editing);
        QCOMPARE(gone.find(text("KEYBOARD_GONE_PENDING")) != std::string::npos, pending);
        QCOMPARE(editor_.open, 0);

        const std::uint8_t active = static_cast<std::uint8_t>(profileMeanwhile);
        // The active profile is changed while the keyboard is away, so the window first meets it
        // on return.
        keyboard_->writeArea(HIDSERV_AREA_SETTINGS, 10, &active, 1);
        if (pending) {
            prompts_->answerMessage(answer);
        }
        keyboard_->plug();
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
        window_->waitForDeviceWork();
        QTRY_VERIFY(window_->isVisible());  // the window comes back
        QTRY_VERIFY(prompts_->scriptFinished());
        // The count includes the notice from the unplug: one prompt without pending changes, two
        // with them.
        QCOMPARE(prompts_->shown().size(), pending ? std::size_t{2} : std::size_t{1});
        if (pending && profileMeanwhile == 0) {
            QCOMPARE(lastQuestion().text, text("KEYBOARD_BACK_PENDING"));
            QCOMPARE(lastQuestion().buttons, MessageButtons::YesNo);
        } else if (pending) {
            QCOMPARE(lastQuestion().text, text("KEYBOARD_BACK_OTHER_PROFILE"));
        }
        QCOMPARE(keyTables().at(kKeyAType) == 0, written);
        if (!written) {
            QCOMPARE(keyTables(), tables);
        }
        // Applied, dropped or never made, no change is pending at the end, and the working image
        // agrees with the keyboard about key A.
        QVERIFY(!window_->changesPending());
        QCOMPARE(workingImageHasKeyADisabled(), written);
    }
};

}  // namespace tavrinex::ui

// The private home is set up first, before QApplication or the window can look up a path in the
// home folder.
int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::PendingChangesTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "pending_changes_test.moc"
