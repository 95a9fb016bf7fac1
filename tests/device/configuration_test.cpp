// The configuration model against the virtual keyboard: writing, reading
// back, backup and restore.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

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
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace tavrinex::model {
namespace {

using tavrinex::testing::TempFolder;

// Plays two parts of the window at once and keeps the last value given for each control id. Tests
// read the maps with at(), which throws if the model never reported that id.
class Marks : public KeyButtonView, public PendingChanges {
  public:
    void setAssigned(int id, bool assigned) override { assigned_[id] = assigned; }
    void setTooltip(int id, const std::string& text) override { tooltips_[id] = text; }
    void setChangesPending(bool pending) override { pending_ = pending; }
    std::map<int, bool> assigned_;
    std::map<int, std::string> tooltips_;
    // Empty until the model first reports a state, which lets a test tell "not told" from "told
    // false".
    std::optional<bool> pending_;
};

// Gives each test a virtual keyboard, a temporary user folder, scripted answers and an empty
// working image. Answers are queued before the call that asks for them, and the texts shown
// accumulate over the whole test, so later checks look at the last text or at a count taken
// earlier.
class Configuration : public tavrinex::testing::VirtualKeyboardTest {
  protected:
    void SetUp() override {
        VirtualKeyboardTest::SetUp();
        appPaths().executableFolder = TAVRINEX_BIN_DIR;
        appPaths().perUserFolder = folder_.path();
        // 32640 bytes, room enough for the macros of most tests; the capacity test overrides it.
        appShared().macroAreaCapacity.store(255 * 128);
        prompts_.setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        // The model keeps plain pointers to fixture members here. The same Marks object stands for
        // both the key buttons and the pending flag.
        modelUi() = {&prompts_, &marks_, &marks_};
        // As on every arrival: the keyboard's own factory table replaces the
        // built-in one (it also places the G keys).
        KeyTable factory{};
        ASSERT_EQ(device::ReadDefaultKeyTable(factory), device::CommandResult::Ok);
        setDefaultKeyTable(factory);
        // Drops the reports of the factory table read, so tests that expect no traffic can compare
        // with zero.
        keyboard().clearLog();
        DiscardWorkingImage();
        BuildEmptyImage(nullptr);
    }
    // gtest calls this before the fixture's destructor, so the members that modelUi() points to
    // still exist while the shared state is reset.
    void TearDown() override { tavrinex::testing::resetProcessState(); }

    static KeyFunctionRecord record(KeyFunctionType type, std::uint32_t value = 0) {
        KeyFunctionRecord r;
        r.type = static_cast<std::uint16_t>(type);
        r.value = value;
        return r;
    }
    // Events are 10 apart in their first field and alternate 0 and 1 in their last: four events
    // give 0, 10, 20, 30 with 0, 1, 0, 1. The name and the event count are what make macros differ
    // in the tests.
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
    // The checks after the reload use this same reference, so the reload has to refill the image
    // in place.
    ConfigImage& image = *workingImage();  // single-threaded here
    // Ids 40 and 7 differ from the list positions 1 and 2, so a mix-up of id and position shows
    // after the read back.
    image.macros = {macro(u"combo", 40, 4), macro(u"spin", 7, 2)};
    for (int p = 0; p < 3; ++p) {
        ProfileBlock block = image.profileBlock(p);
        // The value depends on the profile, so tables written to or read from the wrong profile
        // would not match.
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
    // A copy, taken before the reload overwrites the records it is compared with.
    const auto written = image.records;

    // True writes all three profiles, false only the active one.
    ASSERT_TRUE(MakeSnapshotAndWrite(true).ok());
    EXPECT_TRUE(prompts_.shown().empty());
    ASSERT_TRUE(ReloadFromKeyboard(false).ok());
    EXPECT_EQ(marks_.pending_, false);

    ASSERT_EQ(image.macros.size(), 2u);
    EXPECT_EQ(image.macros[0].name, u"combo");
    EXPECT_EQ(image.macros[1].macroId, 2);  // ids are list positions + 1 once read back
    EXPECT_EQ(image.macros[1].events.size(), 2u);
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        ConstProfileBlock block = std::as_const(image).profileBlock(p);
        ConstProfileBlock sent(written.data() + p * kRecordsPerProfile, kRecordsPerProfile);
        // The macro key 0x2C is left out because its value changes on the way: the keyboard stores
        // positions, so id 7 comes back as 2.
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
    // With no room at all the write stops before the sequence is opened, so the keyboard gets
    // nothing and the person gets one message.
    appShared().macroAreaCapacity.store(0);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    EXPECT_EQ(MakeSnapshotAndWrite(true).step, ConfigurationStep::MacroCapacity);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
    ASSERT_EQ(prompts_.shown().size(), 1u);
    EXPECT_TRUE(prompts_.shown()[0].message.topmost);

    // Room without names only: the write goes ahead, then says so.
    workingImage()->macros = {macro(u"a long macro name", 1, 2)};
    appShared().macroAreaCapacity.store(30);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    EXPECT_TRUE(MakeSnapshotAndWrite(true).ok());
    // The list still holds the message of the first half, so two means one new message.
    EXPECT_EQ(prompts_.shown().size(), 2u);
    std::vector<std::uint8_t> area(30);
    keyboard().readArea(HIDSERV_AREA_MACROS, area.data(), 30);
    EXPECT_EQ(area[6], 0);  // names flag off
    ASSERT_TRUE(ReloadFromKeyboard(false).ok());
    EXPECT_NE(workingImage()->macros.at(0).name, u"a long macro name");
}

TEST_F(Configuration, OnlyTheActiveProfileIsWrittenByApply) {
    // Written before anything asks for the profile; once an answer is cached, changing this byte
    // would not be noticed.
    keyboard().writeArea(HIDSERV_AREA_SETTINGS, 10, std::array<std::uint8_t, 1>{1}.data(), 1);
    // The same change is made in two profiles, so the only difference between them is which one is
    // active.
    workingImage()->profileBlock(1)[0x1E] = record(KeyFunctionType::Disabled);
    workingImage()->profileBlock(2)[0x1E] = record(KeyFunctionType::Disabled);
    ASSERT_TRUE(MakeSnapshotAndWrite(false).ok());
    const auto tables = area(HIDSERV_AREA_KEY_TABLES);
    const auto defaults = area(HIDSERV_AREA_DEFAULT_KEYS);
    // Position 19 holds A.
    EXPECT_EQ(tables[378 + 19 * 3], 0);
    EXPECT_EQ(tables[2 * 378 + 19 * 3], defaults[19 * 3]);
}

TEST_F(Configuration, BackupAndRestore) {
    workingImage()->profileBlock(2)[0x1E] = record(KeyFunctionType::Media, 3);
    workingImage()->macros = {macro(u"m", 1, 2)};
    const auto file = folder_ / "backup.fwc";
    const int language = GetLanguageIndex();
    // The file dialog is answered first and the closing message second, in the order the backup
    // asks.
    prompts_.answerFile(file);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    BackupProfiles();
    // A file is one header block plus one record per macro, and this image has one macro.
    EXPECT_EQ(TempFolder::read(file).size(), kHeaderBlockSize + kMacroRecordSize);
    EXPECT_EQ(prompts_.messageTexts().back(),
              platform::formatText(GetText("BACKUP_DONE", language), file.string()));

    // A restore answered No changes nothing.
    keyboard().clearLog();
    prompts_.answerFile(file);
    prompts_.answerMessage(platform::PromptAnswer::No);
    RestoreProfiles();
    EXPECT_EQ(prompts_.messageTexts().back(),
              platform::formatText(GetText("RESTORE_CONFIRM", language), file.string()));
    EXPECT_EQ(keyboard().outputReportCount(), 0u);

    // A valid file: all three profiles written, nothing left to apply.
    DiscardWorkingImage();
    BuildEmptyImage(nullptr);
    // An empty scratch file makes the size check below prove that the restore wrote it anew.
    TempFolder::writeAt(scratchFilePath(), "");
    prompts_.answerFile(file);
    // Yes confirms the overwrite; the Ok after it closes the final message.
    prompts_.answerMessage(platform::PromptAnswer::Yes);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    RestoreProfiles();
    EXPECT_EQ(prompts_.messageTexts().back(),
              platform::formatText(GetText("RESTORE_DONE", language), file.string()));
    EXPECT_EQ(marks_.pending_, false);
    EXPECT_EQ(workingImage()->profileBlock(2)[0x1E].value, 3u);
    EXPECT_EQ(TempFolder::read(scratchFilePath()).size(), kHeaderBlockSize + kMacroRecordSize);
    const auto tables = area(HIDSERV_AREA_KEY_TABLES);
    EXPECT_EQ(tables[2 * 378 + 19 * 3], 3);
    std::set<std::uint8_t> profilesWritten;
    for (const auto& report : sentReports()) {
        const device::ParsedFrame frame = device::parseReportFrame(report).value();
        if (frame.command == 8) {
            // Dividing the offset gives the profile: 0 to 336 is profile 0, 378 to 714 is profile
            // 1 and 756 to 1092 is profile 2. The set folds the seven chunks of a table into one
            // entry.
            profilesWritten.insert(static_cast<std::uint8_t>(frame.offset / 378));
        }
    }
    EXPECT_EQ(profilesWritten, (std::set<std::uint8_t>{0, 1, 2}));

    // A damaged file: two messages, the keyboard untouched.
    const auto before = std::vector{area(HIDSERV_AREA_KEY_TABLES), area(HIDSERV_AREA_MACROS)};
    std::string bad = TempFolder::read(file);
    // One byte changes while the length stays the same, so a check of the file size alone would
    // accept the file.
    bad[31] = static_cast<char>(bad[31] + 1);
    TempFolder::writeAt(file, bad);
    keyboard().clearLog();
    prompts_.answerFile(file);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    // Counted beforehand because the earlier messages are still in the list; the first new text is
    // at this index.
    const std::size_t shownBefore = prompts_.messageTexts().size();
    RestoreProfiles();
    const auto texts = prompts_.messageTexts();
    ASSERT_EQ(texts.size(), shownBefore + 2);
    EXPECT_NE(texts[shownBefore].find(file.string()), std::string::npos);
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
    // Opening a FIFO for reading normally blocks until a writer appears, and renaming a new file
    // over it would replace it. The first would hang this test, the second would fail the type
    // check.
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
    // symlink_status examines the entry itself and does not follow a link, so a link put in the
    // FIFO's place would not pass.
    EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);

    // A backup that cannot be written (here: its folder is missing) says so.
    const auto nowhere = folder_ / "missing" / "backup.fwc";
    prompts_.answerFile(nowhere);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    BackupProfiles();
    ASSERT_EQ(prompts_.messageTexts().size(), 3u);
    EXPECT_EQ(
        prompts_.messageTexts()[2],
        platform::formatText(GetText("PROFILE_SAVE_FAILED", GetLanguageIndex()), nowhere.string()));
}

TEST_F(Configuration, WithoutAKeyboardTheWorkingImageIsEmpty) {
    // An assigned key beforehand shows that the reload itself empties the image, not merely that
    // it started empty.
    workingImage()->profileBlock(0)[0x1E] = record(KeyFunctionType::Disabled);
    keyboard().unplug();
    // Nothing to read and nobody to tell: no keyboard is there.
    EXPECT_EQ(ReloadFromKeyboard(true).step, ConfigurationStep::ActiveProfile);
    EXPECT_EQ(workingImage()->profileBlock(0)[0x1E].type, 0);
    // The empty image still has its header, as one made by BuildEmptyImage would, and is not just
    // zeroed memory.
    EXPECT_TRUE(workingImage()->hasHeader);
    EXPECT_FALSE(marks_.pending_.has_value());  // kept as it was
}

TEST_F(Configuration, TooltipsSayWhatAKeyDoes) {
    ConfigImage& image = *workingImage();  // single-threaded here
    image.macros = {macro(u"rush", 5, 1)};
    image.profileBlock(0)[0x1E] = record(KeyFunctionType::KeyRemap, 0x030);
    image.profileBlock(0)[0x30] = record(KeyFunctionType::PlayMacro, 5);
    image.profileBlock(0)[0x2E] = record(KeyFunctionType::FunctionKey, 0);
    // Bank B's slots start at 0x109, so button 3 uses slot 0x10C. Buttons count from 0 and labels
    // from 1, which makes it B4, shown on control 1003.
    image.profileBlock(0)[0x109 + 3] = record(KeyFunctionType::Media, 7);
    // Has to be set before the refresh, which takes the bank shown on the G-key buttons from it.
    appShared().ledPayload = {0x05, 0x03};  // bank B
    refreshKeyButtons();
    // rfind with position 0 looks only at the start, so this asks whether the tooltip begins with
    // the key's own name. The action follows it and ends in a closing bracket.
    EXPECT_EQ(marks_.tooltips_.at(1058).rfind("A", 0), 0u);
    EXPECT_NE(marks_.tooltips_.at(1058).find("B)"), std::string::npos);
    EXPECT_NE(marks_.tooltips_.at(1075).find("rush)"), std::string::npos);
    EXPECT_TRUE(marks_.assigned_.at(1073));
    EXPECT_EQ(marks_.tooltips_.at(1003).rfind("B4", 0), 0u);  // G-key button 3, bank B
    EXPECT_TRUE(marks_.assigned_.at(1003));
    EXPECT_FALSE(marks_.assigned_.at(1000));
    // An unassigned key shows its bare name, with no action after it.
    EXPECT_EQ(marks_.tooltips_.at(1059), "S");

    // Clears the G-key slots along with the ordinary keys, updates the buttons and marks the
    // change as not yet applied.
    resetProfileKeyFunctions();
    EXPECT_EQ(marks_.pending_, true);
    EXPECT_FALSE(marks_.assigned_.at(1058));
    EXPECT_EQ(image.profileBlock(0)[0x109 + 3].type, 0);
}

// Where each command of a clean write of all three profiles falls in the
// report log: the fault tables below break the write at those reports.
struct WriteLayout {
    std::vector<std::uint8_t> commands;
    // nth counts from 0 and goes down only on a match, since && skips it otherwise. With commands
    // 1, 10, 10, 8, indexOf(10, 1) passes index 1 and returns 2.
    std::uint32_t indexOf(std::uint8_t command, std::size_t nth) const {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (commands[i] == command && nth-- == 0) {
                return static_cast<std::uint32_t>(i);
            }
        }
        // The search fails the test but still returns a number, because a function with a result
        // cannot use ASSERT. The cast makes the command print as a number instead of a character.
        ADD_FAILURE() << "no report " << int{command};
        return 0;
    }
};

// Starts from an image with enough macro data for several chunks, so a fault can be placed in the
// middle of the macro area as well as in the key tables.
class ConfigurationFaults : public Configuration {
  protected:
    void SetUp() override {
        Configuration::SetUp();
        workingImage()->macros = {macro(u"one", 1, 60), macro(u"two", 2, 40)};
        for (int p = 0; p < 3; ++p) {
            // Id 2 is also the position of "two", so the renumbering on a read leaves these
            // records unchanged and they can be compared with good_ directly.
            workingImage()->profileBlock(p)[0x1E] = record(KeyFunctionType::PlayMacro, 2);
        }
        good_ = workingImage()->records;
    }
    // The commands the keyboard received since the log was cleared.
    static WriteLayout loggedCommands() {
        WriteLayout layout;
        for (const auto& report : sentReports()) {
            layout.commands.push_back(device::parseReportFrame(report).value().command);
        }
        return layout;
    }
    // Clears the log first, so the positions in the result count from the first report of this
    // write.
    WriteLayout cleanWrite() {
        keyboard().clearLog();
        EXPECT_TRUE(MakeSnapshotAndWrite(true).ok());
        return loggedCommands();
    }
    std::array<KeyFunctionRecord, kRecordCount> good_{};
};

// Every step of a write counts: the first that fails is the outcome, nothing
// after it is sent, and an opened write sequence is still closed.
TEST_F(ConfigurationFaults, TheFirstFailedStepOfAWriteIsItsOutcome) {
    // The writes below send the same image again, so a position found in this fault-free run names
    // the same report in them.
    const WriteLayout layout = cleanWrite();
    struct Case {
        const char* name;
        std::uint32_t failingReport;
        ConfigurationStep step;
        int profile;
    };
    // Each table has seven key-table chunks, counted from 0: number 7 + 3 = 10 is the fourth chunk
    // of profile 1, and 20 is the last of profile 2. Profile -1 marks a step that belongs to no
    // profile.
    const Case cases[] = {
        {"opening the sequence", layout.indexOf(1, 0), ConfigurationStep::BeginWrite, -1},
        {"first macro chunk", layout.indexOf(10, 0), ConfigurationStep::WriteMacroArea, -1},
        {"a middle macro chunk", layout.indexOf(10, 4), ConfigurationStep::WriteMacroArea, -1},
        {"profile 1's table", layout.indexOf(8, 7 + 3), ConfigurationStep::WriteKeyTable, 1},
        {"profile 2's last chunk", layout.indexOf(8, 20), ConfigurationStep::WriteKeyTable, 2},
        {"closing the sequence", layout.indexOf(2, 0), ConfigurationStep::EndWrite, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyboard's status decides the result: 0xFF becomes ReplyError and 0xFE becomes
        // ReplyRefused. Both are retried and both stop the write.
        for (const std::uint32_t status : {0xFFu, 0xFEu}) {
            keyboard().clearLog();
            ASSERT_EQ(
                keyboard().injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 3, status, c.failingReport),
                1);
            const ConfigurationOutcome outcome = MakeSnapshotAndWrite(true);
            EXPECT_EQ(outcome.step, c.step);
            EXPECT_EQ(outcome.profile, c.profile);
            EXPECT_EQ(outcome.result, status == 0xFF ? device::CommandResult::ReplyError
                                                     : device::CommandResult::ReplyRefused);
            // The refused report three times, then only the closing command.
            std::vector<std::uint8_t> sent;
            for (const auto& report : sentReports()) {
                sent.push_back(device::parseReportFrame(report).value().command);
            }
            // The reports before the fault, three tries, then one closing command. For the first
            // macro chunk, at index 1, that is 1 + 3 + 1 = 5. A sequence that never opened needs
            // no closing, and when the closing itself fails its three tries are already counted.
            ASSERT_EQ(sent.size(), c.failingReport + 3 +
                                       (c.step == ConfigurationStep::BeginWrite ||
                                                c.step == ConfigurationStep::EndWrite
                                            ? 0
                                            : 1));
            if (c.step != ConfigurationStep::BeginWrite) {
                EXPECT_EQ(sent.back(), 2);
            }
            // Disarms the keyboard so that nothing of this fault carries over into the next round.
            keyboard().injectFault(HIDSERV_FAULT_NONE, 0, 0);
        }
    }
    EXPECT_TRUE(prompts_.shown().empty());  // the caller tells the person
}

// A read that fails part-way is a failed read: no file is written, and a
// file already there keeps its bytes.
TEST_F(ConfigurationFaults, AReadThatFailsPartWayWritesNoFile) {
    cleanWrite();
    const auto file = folder_ / "read.fwc";
    ASSERT_TRUE(ReadImageFromKeyboard(file).ok());
    const std::string before = TempFolder::read(file);
    keyboard().clearLog();
    // A second read, made for its log alone. It rewrites the file with the same configuration, so
    // the later comparisons with the first bytes also need both reads to give identical files.
    ASSERT_TRUE(ReadImageFromKeyboard(file).ok());
    const WriteLayout layout = loggedCommands();
    struct Case {
        const char* name;
        std::uint32_t fault;
        std::uint32_t after;
        ConfigurationStep step;
    };
    // Chunk 9 of the key-table reads is the third chunk of profile 1, as profile 0 takes numbers 0
    // to 6. The first macro read fetches the header, and number 3 falls among the reads after it.
    const Case cases[] = {
        {"profile 1's table refused", HIDSERV_FAULT_ERROR_STATUS, layout.indexOf(15, 9),
         ConfigurationStep::ReadKeyTable},
        {"the macro header refused", HIDSERV_FAULT_ERROR_STATUS, layout.indexOf(9, 0),
         ConfigurationStep::ReadMacroArea},
        {"a macro chunk refused", HIDSERV_FAULT_ERROR_STATUS, layout.indexOf(9, 3),
         ConfigurationStep::ReadMacroArea},
        {"a macro chunk never answered", HIDSERV_FAULT_DROP_REPLY, layout.indexOf(9, 3),
         ConfigurationStep::ReadMacroArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(keyboard().injectFaultAfter(c.fault, 3, 0xFF, c.after), 1);
        const ConfigurationOutcome outcome = ReadImageFromKeyboard(file);
        EXPECT_EQ(outcome.step, c.step);
        // A refusal and a missing reply end in different results, so only the failure itself is
        // checked here and the step above tells where.
        EXPECT_NE(outcome.result, device::CommandResult::Ok);
        EXPECT_EQ(TempFolder::read(file), before);
        keyboard().injectFault(HIDSERV_FAULT_NONE, 0, 0);
    }
}

// The window's reload after a failed read tells the person, shows nothing
// of the keyboard's and keeps the scratch file (the last state read or
// applied) as it was.
TEST_F(ConfigurationFaults, AFailedReloadSaysSoAndKeepsTheLastSavedState) {
    cleanWrite();
    ASSERT_TRUE(ReloadFromKeyboard(false).ok());
    const std::string saved = TempFolder::read(scratchFilePath());
    // The key tables alone take 21 reads, so a fault after twelve reports falls inside the
    // transfer, when part of the data has already arrived.
    ASSERT_EQ(keyboard().injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF, 12), 1);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    EXPECT_FALSE(ReloadFromKeyboard(false).ok());
    ASSERT_EQ(prompts_.messageTexts().size(), 1u);
    EXPECT_EQ(prompts_.messageTexts()[0], GetText("CONFIG_READ_FAILED", GetLanguageIndex()));
    // The two macros loaded by the good reload are gone: a failed read leaves an empty image,
    // neither the old content nor a partial one.
    EXPECT_TRUE(workingImage()->macros.empty());
    EXPECT_EQ(TempFolder::read(scratchFilePath()), saved);
}

// The keyboard pulled out in the middle of Apply: a new macro header over
// old macro bodies. The next reload does not show that as the person's
// macros; it offers the last saved state, and writes it back on yes.
TEST_F(ConfigurationFaults, AMacroAreaLeftHalfWrittenIsNeverShownAsTheConfiguration) {
    cleanWrite();
    ASSERT_TRUE(ReloadFromKeyboard(false).ok());  // the scratch file holds this state
    const auto good = area(HIDSERV_AREA_MACROS);

    // Two macros as before but shorter, so the new header does not describe the bodies still in
    // the area.
    workingImage()->macros = {macro(u"three", 1, 30), macro(u"four", 2, 30)};
    keyboard().injectFault(HIDSERV_FAULT_REMOVE_AFTER, 3, 0);  // begin, two macro chunks
    EXPECT_FALSE(MakeSnapshotAndWrite(true).ok());
    keyboard().plug();
    // Makes the model ask the replugged keyboard for its profile rather than use the number cached
    // before the removal.
    appShared().currentProfile.store(-1);

    // No has to come first: Yes repairs the macro area, and there would be no damage left to ask
    // about.
    for (const auto answer : {platform::PromptAnswer::No, platform::PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == platform::PromptAnswer::Yes ? "yes" : "no");
        // Placeholder content that must disappear in both rounds, by emptying on No and by the
        // saved state on Yes.
        workingImage()->macros = {macro(u"garbage", 1, 1)};
        prompts_.answerMessage(answer);
        const ConfigurationOutcome outcome = ReloadFromKeyboard(false);
        // The outcome names the damage even when the saved state is then written back
        // successfully.
        EXPECT_EQ(outcome.step, ConfigurationStep::MacroAreaDamaged);
        ASSERT_FALSE(prompts_.messageTexts().empty());
        EXPECT_EQ(prompts_.messageTexts().back(),
                  GetText("CONFIG_MACROS_DAMAGED", GetLanguageIndex()));
        if (answer == platform::PromptAnswer::No) {
            EXPECT_TRUE(workingImage()->macros.empty());  // nothing made up
            // Declining leaves the damaged area on the keyboard as it is, so the next round meets
            // the same damage.
            EXPECT_NE(area(HIDSERV_AREA_MACROS), good);
        } else {
            ASSERT_EQ(workingImage()->macros.size(), 2u);
            EXPECT_EQ(workingImage()->macros[0].events.size(), 60u);
            for (int p = 0; p < 3; ++p) {
                EXPECT_EQ(workingImage()->profileBlock(p)[0x1E],
                          good_[p * kRecordsPerProfile + 0x1E]);
            }
            EXPECT_EQ(area(HIDSERV_AREA_MACROS), good);
            EXPECT_EQ(marks_.pending_, false);
        }
    }
    // Once repaired, the keyboard reads normally and no further question is asked.
    EXPECT_TRUE(ReloadFromKeyboard(false).ok());
}

// A restore whose write fails keeps the restored configuration pending, so
// Apply can write it again, and says which step failed.
TEST_F(ConfigurationFaults, ARestoreThatCannotBeWrittenStaysPendingAndSaysSo) {
    const auto file = folder_ / "backup.fwc";
    prompts_.answerFile(file);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    BackupProfiles();
    // The backup comes first with no fault armed, so the file is good and only the write of the
    // restore can fail.
    keyboard().clearLog();
    // The first three reports are the begin and two macro chunks, so the fault hits the third
    // macro chunk. That is why the message names the macro step.
    ASSERT_EQ(keyboard().injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF, 3), 1);
    prompts_.answerFile(file);
    prompts_.answerMessage(platform::PromptAnswer::Yes);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    RestoreProfiles();
    EXPECT_EQ(marks_.pending_, true);
    const int language = GetLanguageIndex();
    // One message from the backup, the restore's question and the failure text, which takes the
    // third place.
    ASSERT_EQ(prompts_.messageTexts().size(), 3u);
    EXPECT_EQ(prompts_.messageTexts()[2],
              platform::formatText(GetText("RESTORE_WRITE_FAILED", language),
                                   GetText("CONFIG_STEP_MACROS", language)));
}

}  // namespace
}  // namespace tavrinex::model
