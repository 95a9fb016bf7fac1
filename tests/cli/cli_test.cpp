// tavrinexctl end to end: the real executable on the virtual keyboard, whose
// memory each test keeps in a state file of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "hidserv/virtual_state_file.h"
#include "model/config_image.h"
#include "model/image_file.h"
#include "model/key_function.h"
#include "model/macro_area.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "support/child_processes.h"
#include "support/temp_folder.h"

extern char** environ;

namespace tavrinex {
namespace {

using tavrinex::testing::TempFolder;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// A strict check that `text` is one JSON document.
class JsonCheck {
  public:
    explicit JsonCheck(std::string_view text) : text_(text) {}
    bool valid() {
        skip();
        if (!value()) {
            return false;
        }
        skip();
        return pos_ == text_.size();
    }

  private:
    void skip() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }
    bool take(char c) {
        skip();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) {
            return false;
        }
        pos_ += word.size();
        return true;
    }
    bool string() {
        if (!take('"')) {
            return false;
        }
        while (pos_ < text_.size() && text_[pos_] != '"') {
            if (static_cast<unsigned char>(text_[pos_]) < 0x20) {
                return false;
            }
            pos_ += text_[pos_] == '\\' ? 2 : 1;
        }
        return pos_++ < text_.size();
    }
    bool number() {
        const std::size_t start = pos_;
        if (pos_ < text_.size() && text_[pos_] == '-') {
            ++pos_;
        }
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
        return pos_ > start && std::isdigit(static_cast<unsigned char>(text_[pos_ - 1]));
    }
    bool value() {
        skip();
        if (pos_ >= text_.size()) {
            return false;
        }
        switch (text_[pos_]) {
            case '{':
                ++pos_;
                if (take('}')) {
                    return true;
                }
                do {
                    if (!string() || !take(':') || !value()) {
                        return false;
                    }
                } while (take(','));
                return take('}');
            case '[':
                ++pos_;
                if (take(']')) {
                    return true;
                }
                do {
                    if (!value()) {
                        return false;
                    }
                } while (take(','));
                return take(']');
            case '"':
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number();
        }
    }
    std::string_view text_;
    std::size_t pos_ = 0;
};

class Tavrinexctl : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("HIDSERV_VIRTUAL_STATE", (folder_ / "keyboard.state").c_str(), 1);
    }

    Outcome run(std::vector<std::string> args) const {
        const std::string tool = std::string(TAVRINEX_BIN_DIR) + "/tavrinexctl";
        args.insert(args.begin(), tool);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const std::string outFile = (folder_ / "stdout").string();
        const std::string errFile = (folder_ / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        Outcome outcome;
        if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        outcome.out = TempFolder::read(outFile);
        outcome.err = TempFolder::read(errFile);
        return outcome;
    }
    // Runs on the virtual keyboard and expects success.
    Outcome ok(std::vector<std::string> args) const {
        args.insert(args.begin(), "--virtual");
        Outcome outcome = run(args);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        return outcome;
    }

    hidserv::VirtualMemory memory() const {
        hidserv::LoadedState state = hidserv::loadState(folder_ / "keyboard.state");
        EXPECT_TRUE(state.memory.has_value()) << state.problem;
        return state.memory.value_or(hidserv::VirtualMemory{});
    }
    // Position of a key in the keyboard's factory table.
    std::size_t positionOf(model::KeyCode code) const {
        model::KeyTable defaults{};
        const hidserv::VirtualMemory keyboard = memory();  // the spans below point into it
        const auto bytes = keyboard.area(hidserv::Area::DefaultKeys);
        std::copy(bytes.begin(), bytes.end(), defaults.begin());
        for (std::size_t i = 0; i < model::kKeyPositions; ++i) {
            if (model::keyCodeFromAction(model::actionAt(defaults, i)) == code) {
                return i;
            }
        }
        ADD_FAILURE() << "no position for key " << code;
        return 0;
    }
    std::vector<std::uint8_t> entry(int profile, std::size_t position) const {
        const hidserv::VirtualMemory keyboard = memory();  // the spans below point into it
        const auto tables = keyboard.area(hidserv::Area::KeyTables);
        const std::size_t at = static_cast<std::size_t>(profile) * 378 + position * 3;
        return {tables[at], tables[at + 1], tables[at + 2]};
    }

    TempFolder folder_;
};

TEST_F(Tavrinexctl, BackupOfAFactoryKeyboardIsAValidProfileFile) {
    ok({"backup", (folder_ / "factory.fwc").string()});
    EXPECT_EQ(std::filesystem::file_size(folder_ / "factory.fwc"), model::kHeaderBlockSize);
    EXPECT_EQ(model::ValidateImageFile(folder_ / "factory.fwc"), 1);
}

TEST_F(Tavrinexctl, AChangedKeyIsListedAndLandsInTheKeyTable) {
    ok({"key", "--profile", "1", "a", "key:B"});
    ok({"key", "--profile", "1", "0x2C", "media:1"});  // Z
    ok({"key", "--profile", "1", "Num 1", "disable"});
    EXPECT_EQ(entry(1, positionOf(0x01E)), (std::vector<std::uint8_t>{2, 2, 0x05}));
    EXPECT_EQ(entry(0, positionOf(0x01E)), (std::vector<std::uint8_t>{2, 2, 0x04}));
    EXPECT_EQ(entry(1, positionOf(0x04F)), (std::vector<std::uint8_t>{0, 0, 0}));

    const Outcome keys = ok({"keys", "--profile", "1"});
    EXPECT_NE(keys.out.find("A      key:B\n"), std::string::npos) << keys.out;
    EXPECT_NE(keys.out.find("Z      media:1\n"), std::string::npos) << keys.out;
    EXPECT_NE(keys.out.find("Num 1  disable\n"), std::string::npos) << keys.out;
    EXPECT_EQ(ok({"keys", "--profile", "0"}).out, "");

    ok({"key", "--profile", "1", "A", "default"});
    EXPECT_EQ(entry(1, positionOf(0x01E)), (std::vector<std::uint8_t>{2, 2, 0x04}));
}

TEST_F(Tavrinexctl, AMacroBoundToAGKeyIsInTheMacroArea) {
    ok({"macro", "add", "Hello", "--repeat", "2", "A down 120,", "A up 0, Num 1 down 15"});
    ok({"key", "G1", "macro:Hello"});

    model::MacroRecord expected;
    expected.name = u"Hello";
    expected.repeatCount = 2;
    expected.macroId = 1;
    expected.events = {{120, 0x01E, 0}, {0, 0x01E, 1}, {10, 0x04F, 0}};
    const std::vector<model::MacroRecord> macros{expected};
    std::vector<std::uint8_t> area(model::macroAreaSize(macros).withNames);
    model::encodeMacroArea(macros, area, true);
    const hidserv::VirtualMemory keyboard = memory();  // the spans below point into it
    const auto stored = keyboard.area(hidserv::Area::Macros);
    ASSERT_GE(stored.size(), area.size());
    EXPECT_TRUE(std::equal(area.begin(), area.end(), stored.begin()));
    EXPECT_EQ(entry(0, positionOf(0x200)), (std::vector<std::uint8_t>{5, 1, 0}));  // G1

    const Outcome listed = ok({"macros"});
    EXPECT_NE(listed.out.find("1   Hello  2       3\n"), std::string::npos) << listed.out;

    ok({"macro", "remove", "Hello"});
    EXPECT_EQ(entry(0, positionOf(0x200)), (std::vector<std::uint8_t>{6, 0xA2, 1}));
    EXPECT_EQ(ok({"macros"}).out, "id  name  repeat  events\n");
}

TEST_F(Tavrinexctl, BadInputIsRefusedBeforeAnythingIsSent) {
    ok({"profile", "0"});  // the state file exists from here on
    const auto before = memory();
    ok({"backup", (folder_ / "good.fwc").string()});
    std::string corrupted = TempFolder::read(folder_ / "good.fwc");
    corrupted[31] = static_cast<char>(corrupted[31] + 1);  // the header's checksum
    TempFolder::writeAt(folder_ / "bad.fwc", corrupted);

    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"--virtual", "restore", (folder_ / "bad.fwc").string()}, 2},
        {{"--virtual", "restore", (folder_ / "missing.fwc").string()}, 2},
        {{"--virtual", "key", "A", "key:Nothing"}, 2},
        {{"--virtual", "key", "Nothing", "default"}, 2},
        {{"--virtual", "key", "A", "macro:none"}, 2},
        {{"--virtual", "key", "A", "media:18"}, 2},
        {{"--virtual", "macro", "add", "M", "A sideways 10"}, 2},
        {{"--virtual", "macro", "add", "M", "A down 40001"}, 2},
        {{"--virtual", "lighting", "brightness", "6"}, 2},
        {{"--virtual", "lighting", "effect", "19"}, 2},
        {{"--virtual", "lighting", "colour", "12345G"}, 2},
        {{"--virtual", "colours", "key", "Right Win", "FFFFFF"}, 2},
        {{"--virtual", "profile", "3"}, 2},
        {{"--virtual", "frobnicate"}, 2},
        {{"--bogus", "info"}, 2},
        {{}, 2},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.args);
        std::string line;
        for (const std::string& arg : c.args) {
            line += arg + " ";
        }
        EXPECT_EQ(outcome.code, c.code) << line << "\n" << outcome.err;
        EXPECT_FALSE(outcome.err.empty()) << line;
    }
    const auto after = memory();
    for (int a = 0; a <= 5; ++a) {
        const auto area = static_cast<hidserv::Area>(a);
        EXPECT_TRUE(std::ranges::equal(before.area(area), after.area(area))) << a;
    }
}

TEST_F(Tavrinexctl, LightingChangesLandInTheProfileRecord) {
    ok({"lighting", "--profile", "1", "effect", "10"});
    ok({"lighting", "--profile", "1", "brightness", "2"});
    ok({"lighting", "--profile", "1", "speed", "4"});
    ok({"lighting", "--profile", "1", "colour", "112233"});
    ok({"lighting", "--profile", "1", "direction", "first"});
    ok({"lighting", "--profile", "1", "report-rate", "3"});
    const hidserv::VirtualMemory keyboard = memory();  // the spans below point into it
    const auto profiles = keyboard.area(hidserv::Area::Profiles);
    const std::vector<std::uint8_t> head(profiles.begin() + 42, profiles.begin() + 50);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{10, 2, 1, 0xFF, 0, 0x11, 0x22, 0x33}));
    EXPECT_EQ(profiles[42 + 15], 3);
    EXPECT_EQ(profiles[0], 1);  // profile 0 untouched

    const Outcome shown = ok({"lighting", "--profile", "1", "show"});
    EXPECT_NE(shown.out.find("speed          4\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("colour         112233\n"), std::string::npos) << shown.out;

    ok({"colours", "--profile", "2", "key", "A", "FF8000"});
    const hidserv::VirtualMemory recoloured = memory();  // the span below points into it
    const auto colours = recoloured.area(hidserv::Area::Colours);
    EXPECT_EQ(colours[1024 + 64 * 3], 0xFF);
    EXPECT_EQ(colours[1024 + 64 * 3 + 1], 0x80);
    ok({"colours", "--profile", "2", "fill", "0000FF"});
    EXPECT_EQ(memory().area(hidserv::Area::Colours)[1024 + 116 * 3 + 2], 0xFF);  // Fn
}

TEST_F(Tavrinexctl, JsonOutputParses) {
    ok({"key", "A", "key:B"});
    ok({"macro", "add", "Quote\"d", "A down 0"});
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--json", "info"},
                                                 {"--json", "profile"},
                                                 {"--json", "keys"},
                                                 {"--json", "macros"},
                                                 {"--json", "lighting", "show"}}) {
        const Outcome outcome = ok(args);
        EXPECT_TRUE(JsonCheck(outcome.out).valid()) << outcome.out;
    }
}

TEST_F(Tavrinexctl, RefusesWithoutAKeyboardOrWhileTavrinexRuns) {
    // Without --virtual: the USB keyboard, which this machine does not have.
    EXPECT_EQ(run({"info"}).code, 3);

    platform::InstanceLock lock = platform::acquireInstanceLock();
    ASSERT_EQ(lock.state, platform::InstanceLockState::Acquired);
    const Outcome busy = run({"--virtual", "info"});
    EXPECT_EQ(busy.code, 4);
    EXPECT_NE(busy.err.find("running"), std::string::npos);
    lock = {};
    EXPECT_EQ(run({"--virtual", "info"}).code, 0);
}

// A run killed while it held the keyboard's configuration in the runtime
// folder leaves a copy; the next run clears it, and only copies of runs that
// are gone.
TEST_F(Tavrinexctl, AStartClearsTheCopiesOfKilledRuns) {
    const std::filesystem::path runtime = platform::runtimeFolder().value();
    const std::string dead = std::to_string(testing::endedProcessId());
    const std::string alive = std::to_string(::getpid());
    const std::filesystem::path leftovers[] = {
        runtime / ("tavrinexctl-" + dead + ".fwc"),
        runtime / (".tavrinexctl-" + dead + ".fwc.tmp-" + dead + "-0123456789")};
    const std::filesystem::path kept[] = {runtime / ("tavrinexctl-" + alive + ".fwc"),
                                          runtime / ("someone-" + dead + ".fwc")};
    for (const auto& file : leftovers) {
        TempFolder::writeAt(file, "part");
    }
    for (const auto& file : kept) {
        TempFolder::writeAt(file, "part");
    }
    ok({"profile"});
    for (const auto& file : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    for (const auto& file : kept) {
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        std::filesystem::remove(file);
    }
}

TEST_F(Tavrinexctl, ProfileSwitchesTheActiveProfile) {
    ok({"profile", "2"});
    EXPECT_EQ(ok({"profile"}).out, "2\n");
    EXPECT_EQ(memory().area(hidserv::Area::Settings)[10], 2);
    EXPECT_EQ(run({"--help"}).code, 0);
    EXPECT_EQ(run({"key", "--help"}).code, 0);
}

}  // namespace
}  // namespace tavrinex
