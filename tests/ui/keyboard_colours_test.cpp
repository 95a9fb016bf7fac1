// The keyboard's own key colours against the window: the keyboard cannot
// be asked for them, so starting the window, reading the keyboard again and
// showing another profile leave them as they are; the lighting panel asks,
// once per keyboard, whether to keep them or send this computer's, and the
// answer outlives the program. Real window, virtual keyboard, fresh home.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/app_paths.h"
#include "app/language_texts.h"
#include "hidserv/hidserv_virtual.h"
#include "lighting/colour_memory.h"
#include "lighting/lighting_buttons.h"
#include "lighting/lighting_state.h"
#include "lighting/panel_setting.h"
#include "lighting/user_colour_file.h"
#include "lighting/user_modes.h"
#include "model/key_tables.h"
#include "support/private_home.h"
#include "ui/lighting_panel/colours_question.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/lighting_panel/panel_controls.h"
#include "ui/main/tavrinex_dlg.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

using lighting::lightingState;

struct FakeEditor : KeyEditor {
    int run(const KeyEditorRequest&) override { return 0; }
    int openCount() const override { return 0; }
    void cancelIfOpen() override {}
};

constexpr std::uint8_t kPerKeyEffect = 20;

}  // namespace

class KeyboardColoursTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    FakeEditor editor_;
    std::vector<std::uint8_t> painted_;

    std::vector<std::uint8_t> colours() { return keyboard_->area(HIDSERV_AREA_COLOURS); }

    // Colours painted elsewhere, the per-key effect on every profile, and
    // the window started on that keyboard (its panel open, as left).
    void startOnPaintedKeyboard() {
        openWindow();
        painted_.resize(colours().size());
        for (std::size_t i = 0; i < painted_.size(); ++i) {
            painted_[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        QVERIFY(keyboard_->writeArea(HIDSERV_AREA_COLOURS, 0, painted_.data(),
                                     static_cast<std::uint32_t>(painted_.size())));
        for (std::uint32_t p = 0; p < 3; ++p) {
            QVERIFY(keyboard_->writeArea(HIDSERV_AREA_PROFILES, p * 42, &kPerKeyEffect, 1));
        }
        openPanelAtStart();
        startWindow(&editor_);
        window_->show();
        QVERIFY(window_->lightingPanel() != nullptr);
        QCOMPARE(lightingState().effect, int{kPerKeyEffect});
    }
    // As left open by an earlier run.
    static void openPanelAtStart() {
        std::filesystem::create_directories(lighting::panelSettingsFile().parent_path());
        QVERIFY(lighting::writePanelOpenSetting(true));
    }
    // The program ends; the keyboard is the same (same settings block).
    void restart() {
        closeWindow();
        startOnPaintedKeyboard();
    }
    ColoursQuestion* question() { return window_->lightingPanel()->coloursQuestion(); }
    bool asked() { return question() != nullptr && question()->isVisibleTo(window_.get()); }
    // Output reports that wrote key colours since the log was cleared.
    int colourWrites() {
        int writes = 0;
        const std::uint32_t count = keyboard_->outputReportCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint8_t report[64] = {};
            if (keyboard_->outputReport(i, report, sizeof report) > 3 && report[3] == 17) {
                ++writes;
            }
        }
        return writes;
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        CBaseDialog::setExitFunction([](int code) { QFAIL(qPrintable(QString::number(code))); });
    }

    // A fresh home: no colour files, nothing remembered.
    void init() {
        std::error_code error;
        std::filesystem::remove(lighting::colourMemoryFile(), error);
        for (int p = 0; p < 3; ++p) {
            std::filesystem::remove(lighting::userColourFile(p), error);
        }
    }

    void cleanup() { closeWindow(); }

    void startingReadingAgainAndShowingLeaveTheKeyboardsColours() {
        startOnPaintedKeyboard();
        QCOMPARE(colours(), painted_);
        // The keys show this computer's copy meanwhile.
        QVERIFY(asked());

        keyboard_->clearLog();
        // As after a change made through the bus, or the keyboard plugged in again.
        window_->profileBar().onKeyboardArrived();
        // One question, however often the keyboard was read.
        QVERIFY(asked());
        QCOMPARE(window_->findChildren<ColoursQuestion*>().size(), qsizetype{1});
        // Showing another profile closes the panel, and sends nothing.
        window_->onProfileButton(1);
        window_->onProfileButton(0);
        // The mode already selected, chosen again.
        lighting::SelectUserMode(lighting::ReadPresentMode(0));
        QCOMPARE(colourWrites(), 0);
        QCOMPARE(colours(), painted_);
    }

    void theQuestionIsReachableByKeyboardAndNamedInBothLanguages() {
        startOnPaintedKeyboard();
        QVERIFY(asked());
        for (const int language : {0, 1}) {
            window_->lightingPanel()->applyLanguage(language);
            const QString text =
                QString::fromStdString(GetLightText("KeyboardColoursUnknown", language));
            QVERIFY(!text.isEmpty() && text != QLatin1String("#Error"));
            QCOMPARE(question()->message()->text(), text);
            QCOMPARE(question()->accessibleDescription(), text);
            for (QPushButton* button : {question()->keepButton(), question()->sendButton()}) {
                QVERIFY(button->focusPolicy() & Qt::TabFocus);
                QVERIFY(!button->accessibleName().isEmpty());
                QVERIFY(button->accessibleName() != QLatin1String("#Error"));
            }
        }
        window_->lightingPanel()->applyLanguage(0);
        // Space on the focused button answers, as a click would.
        question()->keepButton()->setFocus();
        QTest::keyClick(question()->keepButton(), Qt::Key_Space);
        QVERIFY(!asked());
        QCOMPARE(colours(), painted_);
    }

    void keepingTheKeyboardsColoursIsRememberedPerKeyboard() {
        startOnPaintedKeyboard();
        QTest::mouseClick(question()->keepButton(), Qt::LeftButton);
        QVERIFY(!asked());
        restart();
        QVERIFY(!asked());
        QCOMPARE(colours(), painted_);

        // Another keyboard (another settings block) is asked about.
        closeWindow();
        openWindow();
        std::uint8_t other = 0x5A;
        QVERIFY(keyboard_->writeArea(HIDSERV_AREA_SETTINGS, 0, &other, 1));
        for (std::uint32_t p = 0; p < 3; ++p) {
            QVERIFY(keyboard_->writeArea(HIDSERV_AREA_PROFILES, p * 42, &kPerKeyEffect, 1));
        }
        openPanelAtStart();
        startWindow(&editor_);
        window_->show();
        QVERIFY(asked());
    }

    void sendingThisComputersColoursWritesEveryProfileAndIsRemembered() {
        startOnPaintedKeyboard();
        QTest::mouseClick(question()->sendButton(), Qt::LeftButton);
        QVERIFY(!asked());
        const std::vector<std::uint8_t> sent = colours();
        const auto& buttons = lighting::lightingButtons();
        for (int p = 0; p < 3; ++p) {
            const int mode = lighting::ReadPresentMode(p);
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                const int led = buttons[i].led;
                if (!lighting::KeyColourTable::holds(led) ||
                    (i >= lighting::kMainKeyButtonCount && led != model::kFnLed)) {
                    continue;
                }
                const lighting::Colour colour = lighting::ReadKeyEntry(p, mode, led).colour;
                const std::size_t at = static_cast<std::size_t>(p * 512 + led * 3);
                QCOMPARE(lighting::makeColour(sent[at], sent[at + 1], sent[at + 2]), colour);
            }
        }
        QVERIFY(sent != painted_);

        // Remembered in a file of this user's alone.
        struct stat info {};
        QCOMPARE(::stat(lighting::colourMemoryFile().c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, static_cast<mode_t>(0600));
        restart();
        QVERIFY(!asked());
        QCOMPARE(colours(), painted_);  // a restart sends nothing
    }

    void choosingAnotherUserModeSendsItsColours() {
        startOnPaintedKeyboard();
        auto* modes = window_->controlAs<QComboBox>(panel::kUserModeList);
        QVERIFY(modes != nullptr);
        const int other = (lighting::ReadPresentMode(0) + 1) % lighting::kUserModeCount;
        keyboard_->clearLog();
        modes->setCurrentIndex(other);
        QCOMPARE(colourWrites(), 7);
        const std::vector<std::uint8_t> now = colours();
        const int fn = model::kFnLed * 3;
        QCOMPARE(lighting::makeColour(now[fn], now[fn + 1], now[fn + 2]),
                 lighting::ReadKeyEntry(0, other, model::kFnLed).colour);
        // Profile 1's colours stay the keyboard's.
        QVERIFY(std::equal(now.begin() + 512, now.end(), painted_.begin() + 512));
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::KeyboardColoursTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "keyboard_colours_test.moc"
