// The configuration model against the virtual keyboard: writing, reading
// back, backup and restore.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "device/virtual_keyboard_fixture.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/key_button_marks.h"
#include "model/model_ui.h"
#include "model/profile_files.h"
#include "platform/scripted_prompts.h"
#include "platform/text_format.h"
#include "support/temp_folder.h"

namespace tavrinex::model {
namespace {

using tavrinex::testing::TempFolder;

class Marks : public KeyButtonView, public PendingChanges {
  public:
    void setAssigned(int id, bool assigned) override { assigned_[id] = assigned; }
    void setTooltip(int id, const std::string& text) override { tooltips_[id] = text; }
    void setChangesPending(bool pending) override { pending_ = pending; }
    std::map<int, bool> assigned_;
    std::map<int, std::string> tooltips_;
    std::optional<bool> pending_;
};

class Configuration : public tavrinex::testing::VirtualKeyboardTest {
  protected:
    void SetUp() override {
        VirtualKeyboardTest::SetUp();
        appPaths().executableFolder = TAVRINEX_BIN_DIR;
        appPaths().perUserFolder = folder_.path();
        appShared().macroAreaCapacity.store(255 * 128);
        appShared().ledPayload = {0x05, 0x02};
        prompts_.setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        modelUi() = {&prompts_, &marks_, &marks_};
        // As on every arrival: the keyboard's own factory table replaces the
        // built-in one (it also places the G keys).
        KeyTable factory{};
        ASSERT_EQ(device::ReadDefaultKeyTable(factory), 1);
        setDefaultKeyTable(factory);
        keyboard().clearLog();
        DiscardWorkingImage();
        BuildEmptyImage(nullptr);
    }
    void TearDown() override { modelUi() = {}; }

    static KeyFunctionRecord record(KeyFunctionType type, std::uint32_t value = 0) {
        KeyFunctionRecord r;
        r.type = static_cast<std::uint16_t>(type);
        r.value = value;
        return r;
    }
    static MacroRecord macro(std::u16string name, std::uint16_t id, std::size_t events) {
        MacroRecord m;
        m.name = std::move(name);
        m.macroId = id;
        m.repeatCount = 2;
        for (std::size_t i = 0; i < events; ++i) {
            m.events.push_back(
                {static_cast<std::uint32_t>(10 * i), 0x01E, static_cast<std::uint16_t>(i % 2)});
        }
        return m;
    }

    TempFolder folder_;
    platform::ScriptedPrompts prompts_;
    Marks marks_;
};

TEST_F(Configuration, AllThreeProfilesSurviveAWriteAndAReadBack) {
    ConfigImage& image = workingImage();
    image.macros = {macro(u"combo", 40, 4), macro(u"spin", 7, 2)};
    for (int p = 0; p < 3; ++p) {
        ProfileBlock block = image.profileBlock(p);
        block[0x1E] = record(KeyFunctionType::KeyRemap, 0x030 + p);  // A → B, N, M…
        block[0x02] = record(KeyFunctionType::Media, 7 + p);
        block[0x3B] = record(KeyFunctionType::FunctionKey, p);
        block[0x2C] = record(KeyFunctionType::PlayMacro, 7);  // "spin", position 1
        block[0x01] = record(KeyFunctionType::Disabled);
        block[0x2A] = record(KeyFunctionType::KeyRemap, 0x162);  // left Shift → Roll Down
        block[0x100 + p] = record(KeyFunctionType::StopMacro);   // a G key
    }
    image.profileBlock(0)[0x10] = record(KeyFunctionType::TextBlock);
    image.profileBlock(0)[0x11] = record(KeyFunctionType::LaunchProgram);
    setRecordString(image, 0x10, u"hello");
    setRecordString(image, 0x11, u"/usr/bin/true");
    const auto written = image.records;

    ASSERT_EQ(MakeSnapshotAndWrite(true), 1);
    EXPECT_TRUE(prompts_.shown().empty());
    ASSERT_EQ(ReloadFromKeyboard(false), 1);
    EXPECT_EQ(marks_.pending_, false);

    ASSERT_EQ(image.macros.size(), 2u);
    EXPECT_EQ(image.macros[0].name, u"combo");
    EXPECT_EQ(image.macros[1].macroId, 2);  // ids are list positions + 1 once read back
    EXPECT_EQ(image.macros[1].events.size(), 2u);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        ConstProfileBlock block = std::as_const(image).profileBlock(p);
        ConstProfileBlock sent(written.data() + p * kRecordsPerProfile, kRecordsPerProfile);
        for (KeySlot s : {0x1E, 0x02, 0x3B, 0x01, 0x2A}) {
            EXPECT_EQ(block[s].type, sent[s].type) << s;
            EXPECT_EQ(block[s].value, sent[s].value) << s;
        }
        EXPECT_EQ(block[0x2C], record(KeyFunctionType::PlayMacro, 2));
        EXPECT_EQ(block[0x100 + p].type, static_cast<std::uint16_t>(KeyFunctionType::StopMacro));
    }
    // Only files keep text blocks and program launches.
    EXPECT_EQ(image.profileBlock(0)[0x10].type,
              static_cast<std::uint16_t>(KeyFunctionType::Disabled));
    EXPECT_EQ(image.profileBlock(0)[0x11].type,
              static_cast<std::uint16_t>(KeyFunctionType::Default));
    // The key buttons show what was read.
    EXPECT_TRUE(marks_.assigned_.at(1058));   // A
    EXPECT_FALSE(marks_.assigned_.at(1059));  // S
}

TEST_F(Configuration, MacrosThatDoNotFitAreNotSent) {
    appShared().macroAreaCapacity.store(0);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    EXPECT_EQ(MakeSnapshotAndWrite(true), 0);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_TRUE(prompts_.shown()[0].message.topmost);

    // Room without names only: the write goes ahead, then says so.
    workingImage().macros = {macro(u"a long macro name", 1, 2)};
    appShared().macroAreaCapacity.store(30);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    EXPECT_EQ(MakeSnapshotAndWrite(true), 1);
    EXPECT_EQ(prompts_.shown().size(), 2u);
    std::vector<std::uint8_t> area(30);
    keyboard().readArea(HIDSERV_AREA_MACROS, area.data(), 30);
    EXPECT_EQ(area[6], 0);  // names flag off
    ASSERT_EQ(ReloadFromKeyboard(false), 1);
    EXPECT_NE(workingImage().macros.at(0).name, u"a long macro name");
}

TEST_F(Configuration, OnlyTheActiveProfileIsWrittenByApply) {
    keyboard().writeArea(HIDSERV_AREA_SETTINGS, 10, std::array<std::uint8_t, 1>{1}.data(), 1);
    workingImage().profileBlock(1)[0x1E] = record(KeyFunctionType::Disabled);
    workingImage().profileBlock(2)[0x1E] = record(KeyFunctionType::Disabled);
    ASSERT_EQ(MakeSnapshotAndWrite(false), 1);
    const auto tables = area(HIDSERV_AREA_KEY_TABLES);
    const auto defaults = area(HIDSERV_AREA_DEFAULT_KEYS);
    // Position 19 holds A.
    EXPECT_EQ(tables[378 + 19 * 3], 0);
    EXPECT_EQ(tables[2 * 378 + 19 * 3], defaults[19 * 3]);
}

TEST_F(Configuration, BackupAndRestore) {
    workingImage().profileBlock(2)[0x1E] = record(KeyFunctionType::Media, 3);
    workingImage().macros = {macro(u"m", 1, 2)};
    const auto file = folder_ / "backup.fwc";
    prompts_.answerFile(file);
    BackupProfiles();
    EXPECT_EQ(TempFolder::read(file).size(), kHeaderBlockSize + kMacroRecordSize);

    // A valid file: all three profiles written, nothing left to apply.
    DiscardWorkingImage();
    BuildEmptyImage(nullptr);
    TempFolder::writeAt(scratchFilePath(), "");
    prompts_.answerFile(file);
    RestoreProfiles();
    EXPECT_EQ(marks_.pending_, false);
    EXPECT_EQ(workingImage().profileBlock(2)[0x1E].value, 3u);
    EXPECT_EQ(TempFolder::read(scratchFilePath()).size(), kHeaderBlockSize + kMacroRecordSize);
    const auto tables = area(HIDSERV_AREA_KEY_TABLES);
    EXPECT_EQ(tables[2 * 378 + 19 * 3], 3);
    std::set<std::uint8_t> profilesWritten;
    for (const auto& frame : sentReports()) {
        if (frame[3] == 8) {
            profilesWritten.insert(static_cast<std::uint8_t>((frame[5] | frame[6] << 8) / 378));
        }
    }
    EXPECT_EQ(profilesWritten, (std::set<std::uint8_t>{0, 1, 2}));

    // A damaged file: two messages, the keyboard untouched.
    const auto before = std::vector{area(HIDSERV_AREA_KEY_TABLES), area(HIDSERV_AREA_MACROS)};
    std::string bad = TempFolder::read(file);
    bad[31] = static_cast<char>(bad[31] + 1);
    TempFolder::writeAt(file, bad);
    keyboard().clearLog();
    prompts_.answerFile(file);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    RestoreProfiles();
    const auto texts = prompts_.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find(file.string()), std::string::npos);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
    EXPECT_EQ(before, (std::vector{area(HIDSERV_AREA_KEY_TABLES), area(HIDSERV_AREA_MACROS)}));

    // Cancelled dialogs do nothing.
    prompts_.answerFile(std::nullopt);
    RestoreProfiles();
    prompts_.answerFile(std::nullopt);
    BackupProfiles();
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
}

// The window's backup and restore never replace or wait on anything but a
// regular file: a FIFO stays a FIFO and the user is told.
TEST_F(Configuration, BackupAndRestoreLeaveAFifoAlone) {
    const auto fifo = folder_ / "backup.fwc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    keyboard().clearLog();
    prompts_.answerFile(fifo);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    BackupProfiles();
    prompts_.answerFile(fifo);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    RestoreProfiles();
    const auto texts = prompts_.messageTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              platform::formatText(GetText("PROFILE_FILE_NOT_REGULAR", GetLanguageIndex()),
                                   fifo.string()));
    EXPECT_EQ(texts[1], GetText("MAIN_PROMPT_INPORT", GetLanguageIndex()));
    EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
}

TEST_F(Configuration, WithoutAKeyboardTheWorkingImageIsEmpty) {
    workingImage().profileBlock(0)[0x1E] = record(KeyFunctionType::Disabled);
    keyboard().unplug();
    ASSERT_EQ(ReloadFromKeyboard(true), 1);
    EXPECT_EQ(workingImage().profileBlock(0)[0x1E].type, 0);
    EXPECT_TRUE(workingImage().hasHeader);
    EXPECT_FALSE(marks_.pending_.has_value());  // kept as it was
}

TEST_F(Configuration, TooltipsSayWhatAKeyDoes) {
    ConfigImage& image = workingImage();
    image.macros = {macro(u"rush", 5, 1)};
    image.profileBlock(0)[0x1E] = record(KeyFunctionType::KeyRemap, 0x030);
    image.profileBlock(0)[0x30] = record(KeyFunctionType::PlayMacro, 5);
    image.profileBlock(0)[0x2E] = record(KeyFunctionType::FunctionKey, 0);
    image.profileBlock(0)[0x109 + 3] = record(KeyFunctionType::Media, 7);
    appShared().ledPayload = {0x05, 0x03};  // bank B
    refreshKeyButtons();
    EXPECT_EQ(marks_.tooltips_.at(1058).rfind("A", 0), 0u);
    EXPECT_NE(marks_.tooltips_.at(1058).find("B)"), std::string::npos);
    EXPECT_NE(marks_.tooltips_.at(1075).find("rush)"), std::string::npos);
    EXPECT_TRUE(marks_.assigned_.at(1073));
    EXPECT_EQ(marks_.tooltips_.at(1003).rfind("G4", 0), 0u);  // G-key button 3, bank B
    EXPECT_TRUE(marks_.assigned_.at(1003));
    EXPECT_FALSE(marks_.assigned_.at(1000));
    EXPECT_EQ(marks_.tooltips_.at(1059), "S");

    resetProfileKeyFunctions();
    EXPECT_EQ(marks_.pending_, true);
    EXPECT_FALSE(marks_.assigned_.at(1058));
    EXPECT_EQ(image.profileBlock(0)[0x109 + 3].type, 0);
}

}  // namespace
}  // namespace tavrinex::model
