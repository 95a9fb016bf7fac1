// Apply writes the keyboard off the window thread: on a slow keyboard (1 ms
// per report) with a well-filled macro area the window keeps answering and
// refuses a second operation meanwhile; a failed write is told and the
// changes stay pending; an exit asked for mid-write follows the outcome.
// The profile manager's Apply reads the keyboard the same way.
#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "device/attach_worker.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"
#include "model/config_image.h"
#include "model/macro_area.h"
#include "platform/text_format.h"
#include "support/private_home.h"
#include "ui/editors/profile_dialog.h"
#include "ui/main/tavrinex_dlg.h"
#include "window_fixture.h"

namespace tavrinex::ui {

class BackgroundWriteTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    struct NoEditor : KeyEditor {
        int run(const KeyEditorRequest&) override { return 0; }
        int openCount() const override { return 0; }
        void cancelIfOpen() override {}
    } editor_;

    // Macros enough for a few hundred reports, in the working image.
    static void changeTheConfiguration() {
        const model::LockedImage image = model::workingImage();
        image->macros.assign(40, {});
        for (std::size_t i = 0; i < image->macros.size(); ++i) {
            image->macros[i].name = u"slow";
            image->macros[i].macroId = static_cast<std::uint16_t>(i + 1);
            image->macros[i].events.resize(40, {120, 0x01E, 0});
        }
        image->profileBlock(0)[0x1E].type = 1;  // A disabled
    }
    std::vector<std::uint8_t> area(int which) {
        const int size = keyboard_->readArea(which, nullptr, 0);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(size, 0)));
        keyboard_->readArea(which, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return bytes;
    }
    // The virtual keyboard answers after `microseconds` per report.
    static void setLatency(std::uint32_t microseconds) {
        const auto set = reinterpret_cast<decltype(&HidServVirtual_SetLatencyUs)>(
            device::hidServSymbol("HidServVirtual_SetLatencyUs"));
        QVERIFY(set != nullptr);
        QCOMPARE(set(microseconds), 1);
    }
    // Runs `during` on the window thread once the write has started.
    void whileWriting(std::function<void()> during) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, timer, during] {
            if (window_ != nullptr && window_->profileBar().writing()) {
                timer->stop();
                timer->deleteLater();
                during();
            }
        });
        timer->start(1);
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }
    void init() {
        openWindow();
        window_->setKeyEditor(&editor_);
        QVERIFY(window_->initDialog());
        QTRY_VERIFY_WITH_TIMEOUT(!window_->deviceWorkRunning() && window_->trayReady(), 10000);
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
        QTRY_VERIFY(!window_->deviceWorkRunning());
        changeTheConfiguration();
        window_->setChangesPending(true);
        setLatency(1000);
    }
    void cleanup() {
        setLatency(0);
        keyboard_->injectFaultAfter(HIDSERV_FAULT_NONE, 0, 0, 0);
        closeWindow();
    }

    void windowAnswersDuringApplyAndRefusesASecondOne() {
        int ticks = 0;
        QTimer probe;
        // Only ticks while the keyboard is still busy count: the window
        // answered during the work, however loaded the machine is.
        connect(&probe, &QTimer::timeout, this, [&ticks, this] {
            if (window_->deviceWorkRunning()) {
                ++ticks;
            }
        });
        probe.start(5);
        bool refused = false;
        bool stillWriting = false;
        std::string reason;
        whileWriting([&] {
            reason = window_->busyReason(true);
            refused = window_->selectProfile(1) == 0;
            window_->onApply();  // returns at once: one write at a time
            stillWriting = window_->profileBar().writing();
        });
        window_->onApply();
        QVERIFY(refused);
        QVERIFY(stillWriting);
        QVERIFY(reason.find("reading or writing") != std::string::npos);
        // The window thread ran its timer while the keyboard was written.
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QVERIFY(!window_->changesPending());
        QVERIFY(prompts_->shown().empty());
        QCOMPARE(area(HIDSERV_AREA_KEY_TABLES).at(19 * 3), std::uint8_t{0});  // A disabled
        QCOMPARE(model::workingImage()->macros.size(), std::size_t{40});
    }

    // The profile manager's Apply switches the profile and reads the whole
    // configuration back off the window thread: the window answers, the
    // dialog takes neither a second Apply nor Cancel until the read is in.
    void profileManagerApplyReadsWhileTheWindowAnswers() {
        window_->onApply();  // the keyboard now holds a macro area worth reading
        CTavrinex_DlgProfile dialog(*window_, *prompts_);
        dialog.open();
        dialog.list()->setItemChecked(2, true);
        int ticks = 0;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&ticks, this] {
            if (window_->profileBar().writing()) {
                ++ticks;
            }
        });
        probe.start(5);
        bool secondApplyRefused = false;
        bool stillOpenAfterCancel = false;
        whileWriting([&] {
            secondApplyRefused = !dialog.onApply();
            dialog.onCancel();
            stillOpenAfterCancel = dialog.isVisible();
        });
        QVERIFY(dialog.onApply());
        QVERIFY(secondApplyRefused);
        QVERIFY(stillOpenAfterCancel);
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        QCOMPARE(area(HIDSERV_AREA_SETTINGS).at(10), std::uint8_t{2});
        QCOMPARE(model::workingImage()->macros.size(), std::size_t{40});
        QVERIFY(!window_->changesPending());
        QVERIFY(prompts_->shown().empty());
        // The busy indicator goes once the read is in.
        QTRY_VERIFY(window_->control(1177)->isHidden());
    }

    // A change made while the keyboard is written is not in what was
    // written: it stays pending.
    void aChangeDuringTheWriteStaysPending() {
        whileWriting([this] { window_->setChangesPending(true); });
        window_->onApply();
        QVERIFY(window_->changesPending());
    }

    void aFailedApplyIsToldAndTheChangesStay() {
        const std::vector<std::uint8_t> tables = area(HIDSERV_AREA_KEY_TABLES);
        // Opening the sequence passes; the macro area's writes are refused.
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 1000, 0xFE, 1), 1);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        window_->onApply();
        const int language = GetLanguageIndex();
        QCOMPARE(prompts_->messageTexts(), std::vector<std::string>{platform::formatText(
                                               GetText("CONFIG_WRITE_FAILED", language),
                                               GetText("CONFIG_STEP_MACROS", language))});
        QVERIFY(window_->changesPending());
        QCOMPARE(area(HIDSERV_AREA_KEY_TABLES), tables);
    }

    // Closing the program mid-write: the exit waits for the outcome. A
    // write that worked lets it go on; one that failed is told and the exit
    // asks about the changes still pending (Cancel keeps the program).
    void anExitDuringTheWriteFollowsItsOutcome_data() {
        QTest::addColumn<bool>("failing");
        QTest::newRow("write works") << false;
        QTest::newRow("write fails") << true;
    }
    void anExitDuringTheWriteFollowsItsOutcome() {
        QFETCH(bool, failing);
        QSignalSpy exits(window_.get(), &CTavrinexDlg::exitRequested);
        if (failing) {
            QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 1000, 0xFE, 1), 1);
            prompts_->answerMessage(platform::PromptAnswer::Ok);      // the failure
            prompts_->answerMessage(platform::PromptAnswer::Cancel);  // exit with changes?
        }
        bool exitedMidWrite = false;
        whileWriting([&] {
            window_->exitApplication();
            exitedMidWrite = !exits.isEmpty();
        });
        window_->onApply();
        QVERIFY(!exitedMidWrite);
        if (failing) {
            QTRY_COMPARE(prompts_->shown().size(), std::size_t{2});
            QCOMPARE(prompts_->messageTexts()[1],
                     GetText("EXIT_PENDING_PROMPT", GetLanguageIndex()));
            QVERIFY(window_->changesPending());
            QTest::qWait(100);
            QVERIFY(exits.isEmpty());
        } else {
            QTRY_COMPARE(exits.size(), 1);
            QVERIFY(prompts_->shown().empty());
            QVERIFY(!window_->changesPending());
        }
    }
};

}  // namespace tavrinex::ui

// A home of its own: the virtual keyboard keeps its memory there, and the
// test must neither share it with another test running beside it nor touch
// the person's own.
int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication application(argc, argv);
    tavrinex::ui::BackgroundWriteTest tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "background_write_test.moc"
