// The main window on the virtual keyboard: start-up, arrival and removal,
// the bank key, the firmware check, the about window, OK and Cancel.
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <memory>
#include <thread>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/hidserv_binding.h"
#include "device/keyboard_access.h"
#include "device/transport.h"
#include "hidserv/hidserv_virtual.h"
#include "platform/key_store.h"
#include "platform/scripted_prompts.h"
#include "platform/text_format.h"
#include "support/private_home.h"
#include "support/temp_folder.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

using Keyboard = tavrinex::testing::VirtualKeyboardAccess;
using tavrinex::testing::TempFolder;

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<platform::ScriptedPrompts> prompts_;
    std::unique_ptr<CTavrinexDlg> window_;
    std::vector<int> exits_;
    bool trayAvailable_ = true;

    // A window as the program starts it, after its initialisation message.
    void startWindow() {
        window_ = std::make_unique<CTavrinexDlg>(*prompts_);
        window_->setTrayAvailability([this] { return trayAvailable_; });
        QVERIFY(window_->initDialog());
        QTRY_VERIFY(window_->trayReady());
        window_->waitForDeviceWork();
    }
    std::vector<std::uint8_t> ledPayload() {
        std::vector<std::uint8_t> payload(2);
        keyboard_->ledPayload(payload.data(), 2);
        return payload;
    }

  private slots:
    void initTestCase() {
        qputenv("HIDSERV_BACKEND", "virtual");
        tavrinex::testing::useProgramPaths();
        QCOMPARE(device::bindHidServ(device::hidServLibraryPath(TAVRINEX_BIN_DIR)).result,
                 device::BindResult::Bound);
        keyboard_ = std::make_unique<Keyboard>();
        QVERIFY(keyboard_->reset != nullptr);
        device::setTransportTimings({std::chrono::milliseconds(200), std::chrono::milliseconds(1),
                                     std::chrono::milliseconds(201)});
        CBaseDialog::setExitFunction([this](int code) { exits_.push_back(code); });
    }

    void init() {
        tavrinex::testing::resetForWindowTest(*keyboard_, tavrinex::testing::WindowOpened::Never);
        prompts_ = tavrinex::testing::strictPrompts();
        exits_.clear();
        trayAvailable_ = true;
        appShared().startInTray.store(true);  // as autostart starts it
    }

    void cleanup() {
        window_.reset();
        prompts_.reset();
    }

    void theFirstArrivalOpensTheWindowOnceItIsReady() {
        startWindow();
        QTRY_VERIFY(window_->isVisible());
        QCOMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
        QVERIFY(appShared().openedOnce.load());
        QCOMPARE(window_->windowTitle(),
                 QString::fromStdString(GetText("MAIN_CAPTION", GetLanguageIndex())));
        // Every key button is placed from the skin.
        QVERIFY(window_->button(1058)->isEnabled());
        QVERIFY(window_->button(1058)->geometry().width() > 1);
    }

    void withoutAKeyboardTheWindowStaysHiddenEvenWhenOneArrives() {
        keyboard_->unplug();
        startWindow();
        QVERIFY(appShared().openedOnce.load());
        QVERIFY(!window_->isVisible());
        keyboard_->plug();
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
        window_->waitForDeviceWork();
        QTest::qWait(50);
        QVERIFY(!window_->isVisible());
        // Opening it without a keyboard explains why instead.
        keyboard_->unplug();
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconNoKeyboard);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        window_->openWindow();
        QCOMPARE(prompts_->messageTexts().back(),
                 GetText("MAIN_NO_DEVICE_PROMPT", GetLanguageIndex()));
        QVERIFY(!window_->isVisible());
    }

    // Started from a menu or a terminal (no "/Start") without a keyboard, the
    // window shows and says so; the keyboard's arrival replaces the notice.
    // Without a tray the window is never put out of reach: an unplug keeps
    // it, OK minimises it and closing it ends the program.
    void withoutAKeyboardAStartFromTheMenuShowsWhy() {
        appShared().startInTray.store(false);
        trayAvailable_ = false;
        keyboard_->unplug();
        startWindow();
        QTRY_VERIFY(window_->isVisible());
        const QString noKeyboard =
            QString::fromStdString(GetText("MAIN_NO_DEVICE_PROMPT", GetLanguageIndex()));
        QVERIFY(window_->keyboardAbsence().isVisible());
        QCOMPARE(window_->keyboardAbsence().reason(), noKeyboard);

        keyboard_->plug();
        QTRY_VERIFY(!window_->keyboardAbsence().isVisible());
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
        window_->waitForDeviceWork();

        keyboard_->unplug();
        QTRY_VERIFY(window_->keyboardAbsence().isVisible());
        window_->waitForDeviceWork();
        QVERIFY(window_->isVisible());

        QTest::mouseClick(window_->button(1), Qt::LeftButton);  // OK
        QTRY_VERIFY(window_->isMinimized());
        QVERIFY(window_->isVisible());
        QSignalSpy exit(window_.get(), &CTavrinexDlg::exitRequested);
        window_->close();  // the window manager's close button
        QCOMPARE(exit.size(), 1);
    }

    // A keyboard plugged in that this user may not open (no access rule):
    // the window names its node and the fix; once access is allowed (the
    // rule installed and udev told) the keyboard comes in, no restart.
    void aKeyboardThatMayNotBeOpenedIsNamedWithTheFix() {
        appShared().startInTray.store(false);
        QCOMPARE(keyboard_->denyAccess(1), 1);
        startWindow();
        QTRY_VERIFY(window_->isVisible());
        QVERIFY(window_->keyboardAbsence().isVisible());
        const QString said = window_->keyboardAbsence().reason();
        QVERIFY2(said.contains("/dev/hidraw-virtual") && said.contains("udevadm trigger"),
                 qPrintable(said));

        QCOMPARE(keyboard_->denyAccess(0), 1);
        QTRY_VERIFY(!window_->keyboardAbsence().isVisible());
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
        window_->waitForDeviceWork();
        QCOMPARE(device::GetCurrentProfile(), 0);
    }

    // A keyboard that cannot be opened for another reason than permission
    // (the virtual keyboard's memory file is a FIFO) is named without the
    // udev advice, which would not help.
    void aKeyboardThatCannotBeOpenedIsNamedWithoutTheUdevAdvice() {
        const int language = GetLanguageIndex();
        const std::string unusable = device::keyboardAbsenceText(
            device::KeyboardAccessProblem{"/home/a/keyboard.state", EINVAL}, language);
        QVERIFY2(unusable.find("/home/a/keyboard.state") != std::string::npos &&
                     unusable.find("udevadm") == std::string::npos,
                 unusable.c_str());
        const std::string refused = device::keyboardAbsenceText(
            device::KeyboardAccessProblem{"/dev/hidraw4", EACCES}, language);
        QVERIFY2(refused.find("/dev/hidraw4") != std::string::npos &&
                     refused.find("udevadm") != std::string::npos,
                 refused.c_str());
        QCOMPARE(device::keyboardAbsenceText(std::nullopt, language),
                 GetText("MAIN_NO_DEVICE_PROMPT", language));
    }

    // Asked to stay in the tray ("/Start"), it does, keyboard or not.
    void withStartAndWithoutAKeyboardTheWindowStaysInTheTray() {
        keyboard_->unplug();
        startWindow();
        QTest::qWait(50);
        QVERIFY(!window_->isVisible());
    }

    void unpluggingHidesTheWindowAndForgetsTheProfile() {
        startWindow();
        QTRY_VERIFY(window_->isVisible());
        window_->showAbout();
        QVERIFY(window_->aboutDialog() != nullptr);
        keyboard_->unplug();
        QTRY_VERIFY(!window_->isVisible());
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconNoKeyboard);
        QTRY_VERIFY(window_->aboutDialog() == nullptr);
        QCOMPARE(appShared().currentProfile.load(), -1);
    }

    void theBankKeyFlipsTheCaptionsAndTheKeyboardsLight() {
        startWindow();
        keyboard_->pressBankKey();
        QTRY_COMPARE(window_->button(1000)->text(), QString("B1"));
        QCOMPARE(ledPayload(), (std::vector<std::uint8_t>{0x05, 0x03}));
        QCOMPARE(window_->button(1141)->text(), QString());  // G7 has no caption
        keyboard_->pressBankKey();
        QTRY_COMPARE(window_->button(1000)->text(), QString("A1"));
        QCOMPARE(window_->button(1004)->text(), QString("A5"));
        QCOMPARE(ledPayload(), (std::vector<std::uint8_t>{0x05, 0x02}));
        // A code the window does not use changes nothing.
        keyboard_->sendConsumer(0x1801);
        QTest::qWait(30);
        QCOMPARE(window_->button(1000)->text(), QString("A1"));
        QCOMPARE(window_->trayIcon().currentIcon(), device::kIconKeyboard);
    }

    // Old firmware (V0100 and lower) is named, in the person's language,
    // with how to update it; nothing is started (not even a program a
    // setting names), no answer ends the program, and a second start while
    // the same keyboard stays attached does not say it again.
    void oldFirmwareIsToldOncePerAttachmentAndNothingIsStarted() {
        TempFolder folder;
        const std::filesystem::path started = folder / "started";
        const std::filesystem::path updater =
            folder.write("updater", "#!/bin/sh\ntouch '" + started.string() + "'\n");
        std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
        struct Case {
            std::uint16_t version;
            const char* shown;  // nullptr: nothing is said
        };
        for (const Case& c : {Case{0x0100, "V0100"}, Case{0x0101, nullptr}, Case{0x0000, nullptr},
                              Case{0x0001, "V0001"}}) {
            init();
            openSettingsKey(std::make_shared<platform::KeyStore>(platform::defaultKeyStoreFile()));
            QVERIFY(appShared().settingsKey->writeString("UpgradePackage", updater.string()));
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(c.version & 0xFF),
                                           static_cast<std::uint8_t>(c.version >> 8)};
            keyboard_->writeArea(HIDSERV_AREA_SETTINGS, 8, bytes, 2);
            if (c.shown != nullptr) {
                prompts_->answerMessage(platform::PromptAnswer::Cancel);
            }
            startWindow();
            QTRY_VERIFY(window_->isVisible());
            QCOMPARE(prompts_->shown().size(),
                     c.shown != nullptr ? std::size_t{1} : std::size_t{0});
            if (c.shown != nullptr) {
                const int language = GetLanguageIndex();
                const platform::MessageRequest& told = prompts_->shown()[0].message;
                QCOMPARE(told.text, platform::formatText(GetText("FIRMWARE_TOO_OLD", language),
                                                         std::string_view(c.shown)));
                QVERIFY(told.text.find(c.shown) != std::string::npos);
                QCOMPARE(told.caption, GetText("FIRMWARE_TOO_OLD_TITLE", language));
                QVERIFY(told.buttons == platform::MessageButtons::Ok);
                // Another start shows the window and says nothing more.
                window_->requestOpen();
                QTest::qWait(50);
                QCOMPARE(prompts_->shown().size(), std::size_t{1});
                // Plugged in again, it is another attachment.
                keyboard_->unplug();
                QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconNoKeyboard);
                keyboard_->plug();
                QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
                window_->waitForDeviceWork();
                prompts_->answerMessage(platform::PromptAnswer::Ok);
                window_->requestOpen();
                QTRY_COMPARE(prompts_->shown().size(), std::size_t{2});
            }
            QTest::qWait(50);
            QVERIFY(exits_.empty());
            QVERIFY(window_->isVisible());
            QVERIFY(!std::filesystem::exists(started));
            cleanup();
        }
    }

    void aboutIsShownOnceAndOkAndCancelOnlyHide() {
        startWindow();
        QTRY_VERIFY(window_->isVisible());
        QSignalSpy exit(window_.get(), &CTavrinexDlg::exitRequested);
        window_->showAbout();
        CAboutDlg* first = window_->aboutDialog();
        window_->showAbout();
        QCOMPARE(window_->aboutDialog(), first);
        QCOMPARE(first->windowTitle(),
                 QString::fromStdString(GetText("LANG_ABOUT_TITLE", GetLanguageIndex())));

        QTest::mouseClick(window_->button(id::kCancel), Qt::LeftButton);
        QVERIFY(!window_->isVisible());
        window_->openWindow();
        QVERIFY(window_->isVisible());
        QTest::mouseClick(window_->button(id::kOk), Qt::LeftButton);
        QVERIFY(!window_->isVisible());
        QTest::keyClick(window_.get(), Qt::Key_Escape);
        QCOMPARE(exit.size(), 0);

        // Arrow keys on the effect list do nothing (each step would be
        // written to the keyboard).
        auto* effects = window_->controlAs<QComboBox>(id::kEffectList);
        QVERIFY(effects != nullptr);
        effects->addItems({"Wave", "Pulse"});
        effects->setCurrentIndex(0);
        QTest::keyClick(effects, Qt::Key_Down);
        QCOMPARE(effects->currentIndex(), 0);

        // Another instance's exit request arrives from the listener's thread.
        std::thread([this] { window_->requestExit(); }).join();
        QTRY_COMPARE(exit.size(), 1);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::MainWindowTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "main_window_test.moc"
