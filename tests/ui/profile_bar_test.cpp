// The key map and the profile bar of the real main window on the virtual
// keyboard: which key the editor is opened on, painting, the page setting,
// switching profiles with and without pending changes, Apply, the report
// rate and restore defaults. The keyboard's memory is checked after each.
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
#include "model/model_ui.h"
#include "platform/scripted_prompts.h"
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
        // Yes: the change goes to the keyboard, then profile 1 is active.
        {
            const model::LockedImage image = model::workingImage();
            image->profileBlock(0)[0x1E].type = 1;  // A disabled
        }
        window_->setChangesPending(true);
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
