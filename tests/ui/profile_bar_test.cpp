// The key map and the profile bar of the real main window on the virtual
// keyboard: which key the editor is opened on, painting, the page setting,
// switching profiles with and without pending changes, Apply (also on a
// keyboard that refuses it), the report rate, restore defaults, backup and
// restore. The keyboard's memory is checked after each.
#include <QApplication>
#include <QTest>

#include <memory>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "app/profile_storage.h"
#include "device/hidserv_binding.h"
#include "device/transport.h"
#include "hidserv/hidserv_virtual.h"
#include "lighting/lighting_state.h"
#include "model/config_image.h"
#include "model/image_file.h"
#include "model/model_ui.h"
#include "platform/scripted_prompts.h"
#include "platform/text_format.h"
#include "support/private_home.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

struct FakeEditor : KeyEditor {
    int run(const KeyEditorRequest& request) override {
        requests.push_back(request);
        return 1;
    }
    int openCount() const override { return open; }
    void cancelIfOpen() override {}
    std::vector<KeyEditorRequest> requests;
    int open = 0;
};

constexpr int kCommandRestore = 32776;  // the backup menu's commands
constexpr int kCommandBackup = 32777;

// One command the keyboard received: code, offset, payload.
struct Sent {
    int command;
    int offset;
    std::vector<std::uint8_t> bytes;
};

}  // namespace

class ProfileBarTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    FakeEditor editor_;

    std::vector<Sent> takeSent() {
        std::vector<Sent> sent;
        for (std::uint32_t i = 0; i < keyboard_->outputReportCount(); ++i) {
            std::uint8_t frame[64] = {};
            if (keyboard_->outputReport(i, frame, sizeof frame) > 0) {
                sent.push_back({frame[3], frame[5] | frame[6] << 8,
                                std::vector<std::uint8_t>(frame + 8, frame + 8 + frame[4])});
            }
        }
        keyboard_->clearLog();
        return sent;
    }
    std::vector<std::uint8_t> area(std::uint32_t which) { return keyboard_->area(which); }
    void click(int controlId) { QTest::mouseClick(window_->button(controlId), Qt::LeftButton); }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }

    void init() {
        editor_ = FakeEditor{};
        openWindow();
        startWindow(&editor_);
        window_->show();
        takeSent();
    }

    void cleanup() { closeWindow(); }

    void aClickOpensTheEditorOnTheKeysSlot() {
        struct Case {
            int button;
            int slot;
            bool macroOnly;
        };
        click(1058);  // A
        click(1094);  // Insert
        click(1002);  // G3, bank A
        keyboard_->pressBankKey();
        QTRY_COMPARE(window_->button(1000)->text(), QString("B1"));
        click(1002);  // G3, bank B
        click(id::kMacro);
        const Case expected[] = {{1058, 0x1E, false},
                                 {1094, 0xD2, false},
                                 {1002, 0x102, false},
                                 {1002, 0x10B, false},
                                 {1143, 0x111, true}};
        QCOMPARE(editor_.requests.size(), std::size(expected));
        for (std::size_t i = 0; i < std::size(expected); ++i) {
            QCOMPARE(editor_.requests[i].buttonId, expected[i].button);
            QCOMPARE(int{editor_.requests[i].slot}, expected[i].slot);
            QCOMPARE(editor_.requests[i].macroOnly, expected[i].macroOnly);
        }
        // Fn does nothing while the panel is closed; D1–D6 carry no key.
        click(id::kFn);
        QCOMPARE(window_->openKeyEditor(1016), -1);
        QCOMPARE(editor_.requests.size(), std::size(expected));
    }

    void whilePaintingKeysPaintButGKeysStillOpenTheEditor() {
        lighting::LightingState& state = lighting::lightingState();
        QVERIFY(state.effectList.offers(lighting::kPerKeyEffect));
        window_->showLightingEffect(lighting::kPerKeyEffect);  // the panel paints
        QVERIFY(state.panelOpen);
        QCOMPARE(state.effect, lighting::kPerKeyEffect);
        state.tool = 0;
        state.brushColour = lighting::makeColour(0x10, 0x20, 0x30);
        click(1058);     // paints A (LED 64)
        click(id::kFn);  // paints LED 116
        click(1000);     // G1: the editor
        click(id::kMacro);
        QCOMPARE(editor_.requests.size(), std::size_t{2});
        QVERIFY(editor_.requests[1].macroOnly);
        const std::vector<std::uint8_t> colours = area(HIDSERV_AREA_COLOURS);
        const int base = state.profileIndex() * 512;
        QCOMPARE(colours.at(base + 64 * 3), std::uint8_t{0x10});
        QCOMPARE(colours.at(base + 116 * 3 + 2), std::uint8_t{0x30});
    }

    void thePageSettingReadsAnyNonZeroAsPageOne() {
        WriteProfileString(appShared().keyStore.get(), "PROFILES", "Flip", "7");
        window_->applyPage();
        QVERIFY(!window_->button(1010)->isEnabled());
        window_->togglePage();
        QCOMPARE(GetProfileString(appShared().keyStore.get(), "PROFILES", "Flip", ""),
                 std::string("0"));
        QVERIFY(window_->button(1010)->isEnabled());
        QVERIFY(takeSent().empty());  // the keyboard is told nothing
    }

    void theActiveProfilesButtonOnlyReloadsTheLighting() {
        QCOMPARE(device::GetCurrentProfile(), 0);
        window_->setChangesPending(true);
        click(id::kProfile1);
        for (const Sent& s : takeSent()) {
            QVERIFY(s.command != 4);  // no settings write: the profile stays
        }
        QVERIFY(window_->changesPending());
        QVERIFY(prompts_->shown().empty());
    }

    void pendingChangesAreAppliedOrDroppedBeforeASwitch() {
        {
            const model::LockedImage image = model::workingImage();
            image->profileBlock(0)[0x1E].type = 1;  // A disabled
        }
        window_->setChangesPending(true);
        // Cancel: no switch, nothing written, the change still pending and
        // the active profile's lighting shown again.
        const std::vector<std::uint8_t> before = area(HIDSERV_AREA_KEY_TABLES);
        prompts_->answerMessage(platform::PromptAnswer::Cancel);
        click(id::kProfile1 + 1);
        QCOMPARE(prompts_->shown().back().message.text,
                 GetText("PROFILE_SELECT_PROMPT", GetLanguageIndex()));
        QCOMPARE(prompts_->shown().back().message.buttons, platform::MessageButtons::YesNoCancel);
        QCOMPARE(prompts_->shown().back().message.defaultButton, 2);
        QCOMPARE(area(HIDSERV_AREA_SETTINGS).at(10), std::uint8_t{0});
        QCOMPARE(area(HIDSERV_AREA_KEY_TABLES), before);
        QVERIFY(window_->changesPending());
        QVERIFY(window_->button(id::kProfile1)->isChecked());
        QVERIFY(!window_->button(id::kProfile1 + 1)->isChecked());
        QCOMPARE(lighting::lightingState().shownProfile, 0);
        {
            const model::LockedImage image = model::workingImage();
            QCOMPARE(int{image->profileBlock(0)[0x1E].type}, 1);
        }

        // Yes: the change goes to the keyboard, then profile 1 is active.
        prompts_->answerMessage(platform::PromptAnswer::Yes);
        click(id::kProfile1 + 1);
        QCOMPARE(prompts_->messageTexts().back(),
                 GetText("PROFILE_SELECT_PROMPT", GetLanguageIndex()));
        QCOMPARE(area(HIDSERV_AREA_SETTINGS).at(10), std::uint8_t{1});
        QVERIFY(!window_->changesPending());
        QVERIFY(window_->button(id::kProfile1 + 1)->isChecked());

        // No: the change is dropped (the scratch file is read back), then profile 2.
        {
            const model::LockedImage image = model::workingImage();
            image->profileBlock(1)[0x1F].type = 1;
        }
        window_->setChangesPending(true);
        prompts_->answerMessage(platform::PromptAnswer::No);
        const std::vector<std::uint8_t> tables = area(HIDSERV_AREA_KEY_TABLES);
        click(id::kProfile1 + 2);
        QCOMPARE(area(HIDSERV_AREA_SETTINGS).at(10), std::uint8_t{2});
        QVERIFY(!window_->changesPending());
        QCOMPARE(area(HIDSERV_AREA_KEY_TABLES), tables);
        const model::LockedImage image = model::workingImage();
        QCOMPARE(int{image->profileBlock(1)[0x1F].type}, 0);
    }

    void applyWithNothingPendingOnlyFlashesTheIndicator() {
        click(id::kApply);  // disabled: nothing at all
        window_->onApply();
        QVERIFY(window_->control(1177)->isVisible());
        QTRY_VERIFY(!window_->control(1177)->isVisible());
        QVERIFY(takeSent().empty());
    }

    // The keyboard refuses a write in the middle of Apply: the person is told
    // which step failed, the change stays pending, and the next Apply writes it.
    void aFailedApplyKeepsTheChangeAndSaysWhichStepFailed() {
        {
            const model::LockedImage image = model::workingImage();
            image->profileBlock(0)[0x1E].type = 1;  // A disabled
        }
        window_->setChangesPending(true);
        const std::vector<std::uint8_t> tables = area(HIDSERV_AREA_KEY_TABLES);
        // Opening the sequence and the macro area pass; the key table's
        // second chunk is refused three times.
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF, 3), 1);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        click(id::kApply);
        QCOMPARE(prompts_->messageTexts().size(), std::size_t{1});
        const int language = GetLanguageIndex();
        QVERIFY(prompts_->messageTexts()[0].find(GetText("CONFIG_STEP_KEYS", language)) !=
                std::string::npos);
        QVERIFY(window_->changesPending());
        QVERIFY(window_->button(id::kApply)->isEnabled());

        // Nor does a switch to another profile go ahead while the change
        // could not be written: Apply would then write the other profile.
        // A profile button first reads that profile's lighting: as many
        // reports as the active one's button sends.
        keyboard_->clearLog();
        click(id::kProfile1);
        const std::uint32_t lighting = keyboard_->outputReportCount();
        QVERIFY(lighting > 0);
        // Then Apply: opening the sequence, the macro area, and the key
        // table's first chunk is refused.
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF, lighting + 2), 1);
        prompts_->answerMessage(platform::PromptAnswer::Yes);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        click(id::kProfile1 + 1);
        QCOMPARE(prompts_->messageTexts().size(), std::size_t{3});
        QCOMPARE(area(HIDSERV_AREA_SETTINGS).at(10), std::uint8_t{0});
        QVERIFY(window_->changesPending());
        QVERIFY(window_->button(id::kProfile1)->isChecked());

        click(id::kApply);
        QVERIFY(!window_->changesPending());
        QCOMPARE(prompts_->messageTexts().size(), std::size_t{3});
        QVERIFY(area(HIDSERV_AREA_KEY_TABLES) != tables);
        QCOMPARE(area(HIDSERV_AREA_KEY_TABLES).at(19 * 3), std::uint8_t{0});  // A disabled
    }

    // Apply ends in one of two ways the person can see: the change is on
    // the keyboard and Apply is off, or a message says which step failed and
    // the change stays. A keyboard refusing every command is the second; a
    // missing scratch file (a first read failed) does not stop the first.
    void applyEndsWrittenOrTold_data() {
        QTest::addColumn<bool>("refusing");
        QTest::addColumn<bool>("scratchMissing");
        QTest::newRow("refusing keyboard") << true << false;
        QTest::newRow("no scratch file yet") << false << true;
    }
    void applyEndsWrittenOrTold() {
        QFETCH(bool, refusing);
        QFETCH(bool, scratchMissing);
        {
            const model::LockedImage image = model::workingImage();
            image->profileBlock(0)[0x1E].type = 1;  // A disabled
        }
        window_->setChangesPending(true);
        const std::vector<std::uint8_t> tables = area(HIDSERV_AREA_KEY_TABLES);
        if (scratchMissing) {
            std::filesystem::remove(model::scratchFilePath());
        }
        if (refusing) {
            QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 1000, 0xFE, 0), 1);
            prompts_->answerMessage(platform::PromptAnswer::Ok);
        }
        click(id::kApply);
        keyboard_->injectFaultAfter(HIDSERV_FAULT_NONE, 0, 0, 0);
        const int language = GetLanguageIndex();
        if (refusing) {
            QCOMPARE(prompts_->messageTexts(), std::vector<std::string>{platform::formatText(
                                                   GetText("CONFIG_WRITE_FAILED", language),
                                                   GetText("CONFIG_STEP_BEGIN", language))});
            QVERIFY(window_->changesPending());
            QVERIFY(window_->button(id::kApply)->isEnabled());
            QCOMPARE(area(HIDSERV_AREA_KEY_TABLES), tables);
        } else {
            QVERIFY(prompts_->shown().empty());
            QVERIFY(!window_->changesPending());
            QVERIFY(!window_->button(id::kApply)->isEnabled());
            QCOMPARE(area(HIDSERV_AREA_KEY_TABLES).at(19 * 3), std::uint8_t{0});
            QVERIFY(std::filesystem::exists(model::scratchFilePath()));
        }
    }

    // Backup and restore from the window's menu: each says that it worked,
    // restore asks before replacing the keyboard's configuration, and a
    // refused restore says so.
    void backupAndRestoreTellHowTheyWent() {
        const int language = GetLanguageIndex();
        const std::filesystem::path file = perUserFolder() / "backup test.fwc";
        {
            const model::LockedImage image = model::workingImage();
            image->profileBlock(2)[0x1E].type = 1;  // A of profile 3 disabled
        }
        prompts_->answerFile(file);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        window_->profileBar().runMenuCommand(kCommandBackup);
        QCOMPARE(prompts_->messageTexts().back(),
                 platform::formatText(GetText("BACKUP_DONE", language), file.string()));
        QVERIFY(std::filesystem::exists(file));

        const std::vector<std::uint8_t> tables = area(HIDSERV_AREA_KEY_TABLES);
        QVERIFY(tables.at(2 * 378 + 19 * 3) != 0);
        struct Case {
            const char* what;
            platform::PromptAnswer answer;
            bool refusing;
            std::string told;  // after the question; empty: nothing
            bool written;
        };
        const Case cases[] = {
            {"No", platform::PromptAnswer::No, false, "", false},
            {"Yes, refused", platform::PromptAnswer::Yes, true,
             platform::formatText(GetText("RESTORE_WRITE_FAILED", language),
                                  GetText("CONFIG_STEP_BEGIN", language)),
             false},
            {"Yes", platform::PromptAnswer::Yes, false,
             platform::formatText(GetText("RESTORE_DONE", language), file.string()), true},
        };
        for (const Case& c : cases) {
            const std::size_t shown = prompts_->shown().size();
            prompts_->answerFile(file);
            prompts_->answerMessage(c.answer);
            if (!c.told.empty()) {
                prompts_->answerMessage(platform::PromptAnswer::Ok);
            }
            if (c.refusing) {
                QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 1000, 0xFE, 0), 1);
            }
            window_->profileBar().runMenuCommand(kCommandRestore);
            keyboard_->injectFaultAfter(HIDSERV_FAULT_NONE, 0, 0, 0);
            QVERIFY2(prompts_->scriptFinished(), c.what);
            const platform::MessageRequest& question = prompts_->shown().at(shown + 1).message;
            QCOMPARE(question.text,
                     platform::formatText(GetText("RESTORE_CONFIRM", language), file.string()));
            QCOMPARE(question.buttons, platform::MessageButtons::YesNo);
            QCOMPARE(question.defaultButton, 1);
            QCOMPARE(prompts_->shown().size(), shown + (c.told.empty() ? 2 : 3));
            if (!c.told.empty()) {
                QCOMPARE(prompts_->shown().back().message.text, c.told);
            }
            QCOMPARE(area(HIDSERV_AREA_KEY_TABLES).at(2 * 378 + 19 * 3) == 0, c.written);
            if (!c.written) {
                QCOMPARE(area(HIDSERV_AREA_KEY_TABLES), tables);
            }
        }
        QVERIFY(!window_->changesPending());
    }

    void theReportRateIsOneWriteOfTheShownProfile() {
        lighting::lightingState().shownProfile = 2;
        click(1170);  // value 3
        const std::vector<Sent> sent = takeSent();
        QCOMPARE(sent.size(), std::size_t{3});
        QCOMPARE(sent[1].command, 6);
        QCOMPARE(sent[1].offset, 99);
        QCOMPARE(sent[1].bytes, std::vector<std::uint8_t>{3});
        QCOMPARE(area(HIDSERV_AREA_PROFILES).at(99), std::uint8_t{3});
        QVERIFY(window_->button(1170)->isChecked());
        QVERIFY(!window_->button(1147)->isChecked());
        QVERIFY(!window_->changesPending());
    }

    void restoreDefaultsAnsweredNoChangesNothing() {
        const std::vector<std::uint8_t> tables = area(HIDSERV_AREA_KEY_TABLES);
        prompts_->answerMessage(platform::PromptAnswer::No);
        click(id::kRestoreDefaults);
        QCOMPARE(prompts_->messageTexts().back(),
                 GetText("MAIN_PROMPT_DEFAULT", GetLanguageIndex()));
        QVERIFY(takeSent().empty());
        QCOMPARE(area(HIDSERV_AREA_KEY_TABLES), tables);
        QVERIFY(!window_->changesPending());
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::ProfileBarTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "profile_bar_test.moc"
