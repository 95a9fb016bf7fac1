// The configuration read after a keyboard arrives runs off the window
// thread: on a slow keyboard (1 ms per report) with a well-filled macro
// area the window keeps answering, shows it is busy and refuses a second
// operation meanwhile; unplugging or closing the window mid-read is safe.
#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

#include "device/attach_worker.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"
#include "model/config_image.h"
#include "model/macro_area.h"
#include "support/private_home.h"
#include "ui/main/tavrinex_dlg.h"
#include "window_fixture.h"

namespace tavrinex::ui {

class BackgroundReadTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    static constexpr std::size_t kMacros = 40;

    struct NoEditor : KeyEditor {
        int run(const KeyEditorRequest&) override { return 0; }
        int openCount() const override { return 0; }
        void cancelIfOpen() override {}
    } editor_;

    // Macros enough for a few hundred reports, on the keyboard.
    void fillMacroArea() {
        std::vector<model::MacroRecord> macros(kMacros);
        for (std::size_t i = 0; i < macros.size(); ++i) {
            macros[i].name = u"slow";
            macros[i].macroId = static_cast<std::uint16_t>(i + 1);
            macros[i].events.resize(40, {120, 0x01E, 0});
        }
        std::vector<std::uint8_t> area(model::macroAreaSize(macros).withNames);
        model::encodeMacroArea(macros, area, true);
        QCOMPARE(keyboard_->writeArea(HIDSERV_AREA_MACROS, 0, area.data(),
                                      static_cast<std::uint32_t>(area.size())),
                 1);
    }
    // The virtual keyboard answers after `microseconds` per report.
    static void setLatency(std::uint32_t microseconds) {
        const auto set = reinterpret_cast<decltype(&HidServVirtual_SetLatencyUs)>(
            device::hidServSymbol("HidServVirtual_SetLatencyUs"));
        QVERIFY(set != nullptr);
        QCOMPARE(set(microseconds), 1);
    }
    bool reading() const { return !window_->busyReason(false).empty(); }
    void waitForTheRead() {
        QTRY_VERIFY_WITH_TIMEOUT(!window_->deviceWorkRunning(), 30000);
        QVERIFY(!reading());
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }
    void init() {
        qputenv("HIDSERV_VIRTUAL_LATENCY_US", "1000");
        openWindow();
        fillMacroArea();
        setLatency(1000);  // also on the keyboard already running
        window_->setKeyEditor(&editor_);
        QVERIFY(window_->initDialog());
        QTRY_VERIFY_WITH_TIMEOUT(reading(), 10000);
    }
    void cleanup() {
        closeWindow();
        qunsetenv("HIDSERV_VIRTUAL_LATENCY_US");
        setLatency(0);
    }

    void windowAnswersAndRefusesASecondOperationDuringTheRead() {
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
        QVERIFY(window_->busyReason(false).find("reading or writing") != std::string::npos);
        QVERIFY(window_->deviceWorkRunning());
        // Neither a profile switch nor Apply starts beside the read.
        QCOMPARE(window_->selectProfile(1), 0);
        window_->setChangesPending(true);
        window_->onApply();
        QVERIFY(window_->changesPending());
        QVERIFY(reading());
        waitForTheRead();
        // The window thread ran its timer while the keyboard was read.
        QVERIFY2(ticks >= 2, qPrintable(QString::number(ticks)));
        // What was read became the working image, and the reload cleared
        // the pending mark as it always did.
        QCOMPARE(model::workingImage()->macros.size(), kMacros);
        QVERIFY(!window_->changesPending());
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
    }

    void unplugAndReplugDuringTheReadIsSafe() {
        keyboard_->unplug();
        waitForTheRead();
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconNoKeyboard);
        keyboard_->plug();
        QTRY_COMPARE_WITH_TIMEOUT(window_->trayIcon().connectionIcon(), device::kIconKeyboard,
                                  30000);
        waitForTheRead();
        QCOMPARE(model::workingImage()->macros.size(), kMacros);
    }

    void closingDuringTheReadIsSafe() {
        QVERIFY(reading());
        closeWindow();  // the read ends on the worker; nothing waits on the window
        QVERIFY(window_ == nullptr);
    }
};

}  // namespace tavrinex::ui

// A home of its own: the virtual keyboard keeps its memory there, and the
// test must neither share it with another test running beside it nor touch
// the person's own.
int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication application(argc, argv);
    tavrinex::ui::BackgroundReadTest tests;
    return QTest::qExec(&tests, argc, argv);
}
#include "background_read_test.moc"
