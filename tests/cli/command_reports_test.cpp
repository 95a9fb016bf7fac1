// The reports each command of tavrinexctl sends, on the virtual keyboard in
// this process: a command reads only what it prints or changes, and the
// commands that change the keyboard send their writes in the same order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/app_shared.h"
#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/keyboard_session.h"
#include "device/command_set.h"
#include "device/virtual_keyboard_fixture.h"
#include "model/key_function.h"
#include "model/little_endian.h"
#include "model/macro_area.h"

namespace tavrinex {
namespace {

using device::Command;

struct CommandRun {
    int code = -1;
    std::string out;
    std::string err;
    // The commands sent, each with how many reports in a row carried it.
    std::vector<std::pair<Command, int>> runs;
};

class CommandReports : public testing::VirtualKeyboardTest {
  protected:
    void SetUp() override {
        VirtualKeyboardTest::SetUp();
        cli::setUpProcess(prompts_);
        // Three named macros; the middle one is long enough to span several
        // reports and is played by G1 of profile 0.
        std::vector<model::MacroRecord> macros(3);
        const char16_t* names[] = {u"Short", u"Second", u"Third"};
        const std::size_t events[] = {2, 60, 3};
        for (std::size_t i = 0; i < macros.size(); ++i) {
            macros[i].name = names[i];
            macros[i].macroId = static_cast<std::uint16_t>(i + 1);
            macros[i].repeatCount = static_cast<std::uint8_t>(i + 1);
            for (std::size_t e = 0; e < events[i]; ++e) {
                macros[i].events.push_back({10, 0x01E, static_cast<std::uint16_t>(e % 2)});
            }
        }
        area_.resize(model::macroAreaSize(macros).withNames);
        model::encodeMacroArea(macros, area_, true);
        writeMacroArea(area_);

        const std::vector<std::uint8_t> defaults = area(HIDSERV_AREA_DEFAULT_KEYS);
        model::KeyTable table{};
        std::copy(defaults.begin(), defaults.end(), table.begin());
        for (std::size_t i = 0; i < model::kKeyPositions; ++i) {
            if (model::slotFromKeyCode(model::keyCodeFromAction(model::actionAt(table, i))) ==
                model::kGKeySlotA) {
                model::setActionAt(table, i, {5, 1, 1});  // plays the macro at position 1
            }
        }
        keyboard().writeArea(HIDSERV_AREA_KEY_TABLES, 0, table.data(), table.size());
        keyboard().clearLog();
    }

    static void writeMacroArea(const std::vector<std::uint8_t>& bytes) {
        keyboard().writeArea(HIDSERV_AREA_MACROS, 0, bytes.data(),
                             static_cast<std::uint32_t>(bytes.size()));
    }

    // Runs `words` as the tool runs them, with nothing known of the
    // keyboard beforehand (a new process's profile cache).
    static CommandRun run(const std::vector<std::string>& words) {
        appShared().currentProfile.store(-1);
        keyboard().clearLog();
        CommandRun result;
        cli::CapturedOutput output;
        {
            const cli::OutputCapture capture(output);
            cli::Invocation invocation;
            invocation.resident = true;
            result.code = cli::runCommand(words, invocation);
        }
        result.out = output.out;
        result.err = output.err;
        for (const device::ReportFrame& frame : sentReports()) {
            const auto command = static_cast<Command>(frame[3]);
            if (!result.runs.empty() && result.runs.back().first == command) {
                ++result.runs.back().second;
            } else {
                result.runs.emplace_back(command, 1);
            }
        }
        return result;
    }

    std::vector<std::uint8_t> area_;

  private:
    cli::StderrPrompts prompts_;
};

std::string describe(const std::vector<std::pair<Command, int>>& runs) {
    std::string text;
    for (const auto& [command, count] : runs) {
        text += std::to_string(static_cast<int>(command)) + "×" + std::to_string(count) + " ";
    }
    return text;
}

// Each command's reports in order: the commands exactly, each run of one
// command at most as long as given (the macro area's reads depend on where
// its parts lie; everything else is exact in practice).
TEST_F(CommandReports, EachCommandSendsOnlyWhatItPrintsOrChanges) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::pair<Command, int>> most;
    };
    const Case cases[] = {
        // Reads walk the macro area's header and macro heads too, to tell of
        // a damaged one.
        {{"info"}, {{Command::ReadSettings, 1}, {Command::ReadMacroArea, 2}}},
        {{"profile"}, {{Command::ReadSettings, 1}, {Command::ReadMacroArea, 2}}},
        {{"profile", "1"}, {{Command::ReadSettings, 1}, {Command::WriteSettings, 1}}},
        {{"lighting", "show"},
         {{Command::ReadSettings, 1},
          {Command::ReadMacroArea, 2},
          {Command::BeginWrite, 1},
          {Command::ReadProfileSettings, 1},
          {Command::EndWrite, 1}}},
        {{"lighting", "--profile", "2", "brightness", "3"},
         {{Command::ReadSettings, 1},
          {Command::BeginWrite, 1},
          {Command::ReadProfileSettings, 1},
          {Command::EndWrite, 1},
          {Command::BeginWrite, 1},
          {Command::WriteProfileSettings, 1},
          {Command::EndWrite, 1}}},
        // The played macro's name, never its events nor the whole area
        // ("profile 1" above made profile 1 the active one).
        {{"keys", "--profile", "0"},
         {{Command::ReadDefaultKeyTable, 7},
          {Command::ReadSettings, 1},
          {Command::ReadMacroArea, 2},
          {Command::ReadKeyTable, 7},
          {Command::ReadMacroArea, 2}}},
        // No key of profile 1 plays a macro: nothing of the macro area.
        {{"keys", "--profile", "1"},
         {{Command::ReadDefaultKeyTable, 7},
          {Command::ReadSettings, 1},
          {Command::ReadMacroArea, 2},
          {Command::ReadKeyTable, 7}}},
        {{"macros"}, {{Command::ReadSettings, 1}, {Command::ReadMacroArea, 2}}},
        // A backup is the whole configuration.
        {{"backup", (std::filesystem::temp_directory_path() /
                     ("tavrinex-reports-" + std::to_string(::getpid()) + ".fwc"))
                        .string()},
         {{Command::ReadDefaultKeyTable, 7},
          {Command::ReadSettings, 1},
          {Command::ReadKeyTable, 21},
          {Command::ReadMacroArea, 1 + 6}}},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& word : c.words) {
            line += word + " ";
        }
        const CommandRun result = run(c.words);
        EXPECT_EQ(result.code, cli::kExitOk) << line << result.err;
        bool within = result.runs.size() == c.most.size();
        for (std::size_t i = 0; within && i < c.most.size(); ++i) {
            within = result.runs[i].first == c.most[i].first &&
                     result.runs[i].second <= c.most[i].second;
        }
        EXPECT_TRUE(within) << line << "sent " << describe(result.runs) << "; at most "
                            << describe(c.most);
    }
    std::filesystem::remove(std::filesystem::temp_directory_path() /
                            ("tavrinex-reports-" + std::to_string(::getpid()) + ".fwc"));
}

// What keys and macros print from the parts they read is what the whole
// area gives: names, repeat counts and numbers of events.
TEST_F(CommandReports, PartialReadsNameTheMacrosAsAWholeReadDoes) {
    const CommandRun keys = run({"keys"});
    EXPECT_EQ(keys.out, "G1  macro:Second\n");
    const CommandRun macros = run({"macros"});
    EXPECT_EQ(macros.out,
              "id  name    repeat  events\n"
              "1   Short   1       2\n"
              "2   Second  2       60\n"
              "3   Third   3       3\n");
}

// A macro area whose offsets do not fit its macros (an interrupted write)
// is refused as damaged by the commands that name macros, as before.
TEST_F(CommandReports, ADamagedMacroAreaIsRefusedAsDamaged) {
    std::vector<std::uint8_t> damaged = area_;
    model::putU16(damaged, model::kMacroAreaHeaderSize + 2,
                  static_cast<std::uint16_t>(model::getU16(area_, 18) + 4));
    writeMacroArea(damaged);
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"keys"}, std::vector<std::string>{"macros"}}) {
        const CommandRun result = run(words);
        EXPECT_EQ(result.code, cli::kExitKeyboard) << words[0];
        EXPECT_NE(result.err.find("macro memory is damaged"), std::string::npos)
            << words[0] << result.err;
        EXPECT_TRUE(result.out.empty()) << words[0];
    }
}

}  // namespace
}  // namespace tavrinex
