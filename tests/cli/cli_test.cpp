// tavrinexctl end to end: the real executable on the virtual keyboard, whose
// memory each test keeps in a state file of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hidserv/virtual_control_client.h"
#include "hidserv/virtual_paths.h"
#include "hidserv/virtual_state_file.h"
#include "model/config_image.h"
#include "model/image_file.h"
#include "model/key_function.h"
#include "model/macro_area.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/private_profile.h"
#include "support/child_processes.h"
#include "support/session_bus.h"
#include "support/temp_folder.h"

// POSIX leaves the declaration of this variable to the program. The fixtures read it when they
// build a child's environment, so what a test sets with setenv reaches the processes it starts
// afterwards.
extern char** environ;

namespace tavrinex {
namespace {

using tavrinex::testing::TempFolder;

// What one run of the tool left behind. The code stays −1 when the tool could not be started, was
// ended by a signal or ran out of time, so it never looks like one of the tool's own exit codes.
struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// A strict check that `text` is one JSON document.
class JsonCheck {
  public:
    // Keeps a view, not a copy: the text must outlive the check.
    explicit JsonCheck(std::string_view text) : text_(text) {}
    // Parses one value and then demands the end of the text, so "{} x" fails. The position is not
    // reset, so an object checks its text once.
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
    // Skips white space before looking, and moves past the character only when it matches. A
    // failed take therefore leaves the next token in place for another attempt.
    bool take(char c) {
        skip();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view word) {
        // When fewer characters are left than the word has, substr returns the shorter rest and
        // the comparison fails.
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
            // JSON does not allow raw control characters in a string; they must be written as
            // escapes.
            if (static_cast<unsigned char>(text_[pos_]) < 0x20) {
                return false;
            }
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. After a backslash at the very end the position lies beyond the text, which
            // the return below treats as an unclosed string.
            pos_ += text_[pos_] == '\\' ? 2 : 1;
        }
        // Steps over the closing quote; at the end of the text there is none and the result is
        // false.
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
        // At least one digit must have been read: a lone "-" ends on a non-digit, and a character
        // that starts no value leaves the position at the start. Only whole numbers pass: in "1.5"
        // the scan stops at the point, which the caller then does not accept.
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
                // The empty object is handled apart because the loop asks for at least one member.
                // For the same reason a comma before the closing brace fails: after each comma
                // another member must follow.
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
        // Each test's write journals of its own.
        ::setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
    }

    // Starts the tool; `environment` adds or replaces NAME=VALUE entries.
    pid_t start(std::vector<std::string> args,
                const std::vector<std::string>& environment = {}) const {
        const std::string tool = std::string(TAVRINEX_BIN_DIR) + "/tavrinexctl";
        // By convention the first argument is the program itself.
        args.insert(args.begin(), tool);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            // These pointers lead into the strings of args, so args must not change between here
            // and the spawn. The same holds for variables and envp below.
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        // The test's own entries come first, and inherited ones are added only if their name is
        // not among them. Each name given thus replaces the inherited value instead of standing
        // beside it.
        std::vector<std::string> variables(environment);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view text = *entry;
            const std::string_view name = text.substr(0, text.find('='));
            if (std::none_of(environment.begin(), environment.end(), [&](const std::string& e) {
                    return e.substr(0, e.find('=')) == name;
                })) {
                variables.emplace_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        const std::string outFile = (folder_ / "stdout").string();
        const std::string errFile = (folder_ / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both files are truncated at each start, so they hold the output of the latest run only.
        // A second start before finish has read them would mix up the two runs.
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = -1;
        if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
            // Tells finish that there is no process to wait for; the outcome then has the code −1.
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Waits for the tool; one that has not ended after two minutes is
    // killed and reported with code −1.
    Outcome finish(pid_t pid) const {
        Outcome outcome;
        if (pid > 0) {
            int status = 0;
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            // With WNOHANG the call returns 0 while the tool still runs. Polling every 5 ms lets
            // the loop watch the time limit, which a blocking wait could not.
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                // After the kill a blocking wait collects the process, so none stays behind as a
                // zombie and the output files are no longer written to.
                if (std::chrono::steady_clock::now() > end) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // A process ended by a signal has no exit code, so it also counts as −1.
            outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Read only after the process has ended, when its output is complete.
        outcome.out = TempFolder::read(folder_ / "stdout");
        outcome.err = TempFolder::read(folder_ / "stderr");
        return outcome;
    }
    Outcome run(std::vector<std::string> args,
                const std::vector<std::string>& environment = {}) const {
        return finish(start(std::move(args), environment));
    }
    // Runs on the virtual keyboard and expects success.
    Outcome ok(std::vector<std::string> args) const {
        args.insert(args.begin(), "--virtual");
        Outcome outcome = run(args);
        // An expectation, not an assertion: the test goes on after a failure, with the tool's
        // error text in the report.
        EXPECT_EQ(outcome.code, 0) << outcome.err;
        return outcome;
    }

    // Loads the state file anew at each call, so the result is a snapshot that later commands do
    // not change. If loading fails, the failure is recorded and a default memory is returned, so
    // callers need no check of their own.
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
            // Each factory entry is decoded to its key code and compared; the first match gives
            // the position. Tests can thus name a key by its code without knowing the keyboard's
            // layout.
            if (model::keyCodeFromAction(model::actionAt(defaults, i)) == code) {
                return i;
            }
        }
        // The failure is recorded here; position 0 only lets the caller carry on.
        ADD_FAILURE() << "no position for key " << code;
        return 0;
    }
    std::vector<std::uint8_t> entry(int profile, std::size_t position) const {
        const hidserv::VirtualMemory keyboard = memory();  // the spans below point into it
        const auto tables = keyboard.area(hidserv::Area::KeyTables);
        // A profile's table takes 378 bytes and a key three, so position 10 of profile 1 starts at
        // 378 + 30 = byte 408.
        const std::size_t at = static_cast<std::size_t>(profile) * 378 + position * 3;
        return {tables[at], tables[at + 1], tables[at + 2]};
    }

    TempFolder folder_;
    TempFolder state_;
};

// The backup is the first command on a new state file, so it shows the keyboard before any change.
// Such a backup must be exactly one header block long.
TEST_F(Tavrinexctl, BackupOfAFactoryKeyboardIsAValidProfileFile) {
    ok({"backup", (folder_ / "factory.fwc").string()});
    EXPECT_EQ(std::filesystem::file_size(folder_ / "factory.fwc"), model::kHeaderBlockSize);
    EXPECT_EQ(model::ValidateImageFile(folder_ / "factory.fwc"), 1);
}

// Names its keys in three ways: by a name in lower case, by a number and by a name with a space.
// The changes go to profile 1, and profile 0 is read to see that it keeps its factory entry.
TEST_F(Tavrinexctl, AChangedKeyIsListedAndLandsInTheKeyTable) {
    ok({"key", "--profile", "1", "a", "key:B"});
    ok({"key", "--profile", "1", "0x2C", "media:1"});  // Z
    ok({"key", "--profile", "1", "Num 1", "disable"});
    // Only the third byte differs between the two profiles: 0x05 and 0x04 are the USB HID usage
    // ids of B and A.
    EXPECT_EQ(entry(1, positionOf(0x01E)), (std::vector<std::uint8_t>{2, 2, 0x05}));
    EXPECT_EQ(entry(0, positionOf(0x01E)), (std::vector<std::uint8_t>{2, 2, 0x04}));
    EXPECT_EQ(entry(1, positionOf(0x04F)), (std::vector<std::uint8_t>{0, 0, 0}));

    const Outcome keys = ok({"keys", "--profile", "1"});
    // The first column is as wide as the longest name listed plus two spaces. "Num 1" has five
    // characters, so "A" is followed by six spaces.
    EXPECT_NE(keys.out.find("A      key:B\n"), std::string::npos) << keys.out;
    EXPECT_NE(keys.out.find("Z      media:1\n"), std::string::npos) << keys.out;
    EXPECT_NE(keys.out.find("Num 1  disable\n"), std::string::npos) << keys.out;
    // The list holds only keys that differ from the factory table, so an unchanged profile prints
    // nothing.
    EXPECT_EQ(ok({"keys", "--profile", "0"}).out, "");

    // The action "default" puts the factory entry back, which the comparison with 0x04 shows.
    ok({"key", "--profile", "1", "A", "default"});
    EXPECT_EQ(entry(1, positionOf(0x01E)), (std::vector<std::uint8_t>{2, 2, 0x04}));
}

// Compares the stored macro with one encoded here from the expected record, and follows the key
// bound to it until the macro is removed.
TEST_F(Tavrinexctl, AMacroBoundToAGKeyIsInTheMacroArea) {
    // The steps are split over two arguments, with the comma at the end of the first, so the tool
    // must join them before it reads them.
    ok({"macro", "add", "Hello", "--repeat", "2", "A down 120,", "A up 0, Num 1 down 15"});
    ok({"key", "G1", "macro:Hello"});

    model::MacroRecord expected;
    expected.name = u"Hello";
    expected.repeatCount = 2;
    expected.macroId = 1;
    // Each event holds a time, a key code and 0 for down or 1 for up. The time 15 is expected back
    // as 10, while 120 and 0 are kept.
    expected.events = {{120, 0x01E, 0}, {0, 0x01E, 1}, {10, 0x04F, 0}};
    const std::vector<model::MacroRecord> macros{expected};
    std::vector<std::uint8_t> area(model::macroAreaSize(macros).withNames);
    model::encodeMacroArea(macros, area, true);
    const hidserv::VirtualMemory keyboard = memory();  // the spans below point into it
    const auto stored = keyboard.area(hidserv::Area::Macros);
    // An assertion, because std::equal below reads as many bytes from the stored area as the
    // expected one has and would run past the end of a shorter one.
    ASSERT_GE(stored.size(), area.size());
    EXPECT_TRUE(std::equal(area.begin(), area.end(), stored.begin()));
    EXPECT_EQ(entry(0, positionOf(0x200)), (std::vector<std::uint8_t>{5, 1, 0}));  // G1

    const Outcome listed = ok({"macros"});
    // The columns are the id, the name, the repeat count and the number of events, here 1, Hello,
    // 2 and 3.
    EXPECT_NE(listed.out.find("1   Hello  2       3\n"), std::string::npos) << listed.out;

    // Removing a macro must also release the key bound to it: the entry of G1 changes from {5, 1,
    // 0} to {6, 0xA2, 1}, although no key command is given.
    ok({"macro", "remove", "Hello"});
    EXPECT_EQ(entry(0, positionOf(0x200)), (std::vector<std::uint8_t>{6, 0xA2, 1}));
    // With no macros left only the heading is printed, with columns as narrow as their titles.
    EXPECT_EQ(ok({"macros"}).out, "id  name  repeat  events\n");
}

// Takes a copy of the memory, runs command lines that must be refused, and compares each area at
// the end. A refusal that came only after part of a write would show there, even with the right
// exit code.
TEST_F(Tavrinexctl, BadInputIsRefusedBeforeAnythingIsSent) {
    ok({"profile", "0"});  // the state file exists from here on
    const auto before = memory();
    ok({"backup", (folder_ / "good.fwc").string()});
    std::string corrupted = TempFolder::read(folder_ / "good.fwc");
    // A change of one in the stored checksum is enough for a mismatch, while the rest of the file
    // stays intact. The refusal must therefore come from the checksum test.
    corrupted[31] = static_cast<char>(corrupted[31] + 1);  // the header's checksum
    TempFolder::writeAt(folder_ / "bad.fwc", corrupted);

    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Covers unusable files, unknown names, values out of range, an unknown command, an unknown
    // option and an empty command line. Profiles count from 0 to 2, so 3 is the first number
    // beyond them. Exit code 2 is expected for all of them.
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
    // The lines already hold their own --virtual, and they must fail, so they go through run and
    // not ok.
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
    // Goes through the memory areas by their numbers, 0 to 5.
    for (int a = 0; a <= 5; ++a) {
        const auto area = static_cast<hidserv::Area>(a);
        EXPECT_TRUE(std::ranges::equal(before.area(area), after.area(area))) << a;
    }
}

// Backup replaces only a regular file or a new name; restore reads only a
// regular file. Anything else stays as it is and the tool says what it is.
TEST_F(Tavrinexctl, FileTargetsThatAreNotRegularFilesAreRefusedUntouched) {
    ok({"backup", (folder_ / "good.fwc").string()});
    const std::string kept = "not a profile";
    TempFolder::writeAt(folder_ / "linked.txt", kept);
    // Opening a FIFO in the ordinary way blocks until another process opens its other end. A tool
    // that opened it before checking its kind would hang, and finish would report −1 after two
    // minutes instead of the expected 2.
    ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder_ / "linked.txt", folder_ / "link");
    std::filesystem::create_symlink(folder_ / "good.fwc", folder_ / "link.fwc");
    std::filesystem::create_directory(folder_ / "folder");
    // A device node of its own (root only): /dev/null itself must never be
    // the target of a test that could replace it.
    const bool device = ::mknod((folder_ / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    // said is a piece of the expected error text; type is what must still stand at the target
    // after the refusal.
    struct Case {
        const char* command;
        const char* target;
        const char* said;
        std::filesystem::file_type type;
    };
    using Type = std::filesystem::file_type;
    // The two links differ in what they lead to, a text file and a valid profile: backup refuses
    // both, so the kind of the link itself decides and not its destination.
    std::vector<Case> cases = {
        {"backup", "fifo", "is a FIFO", Type::fifo},
        {"restore", "fifo", "is a FIFO", Type::fifo},
        {"backup", "link", "is a symbolic link", Type::symlink},
        {"backup", "link.fwc", "is a symbolic link", Type::symlink},
        {"backup", "folder", "is a folder", Type::directory},
        {"restore", "folder", "is a folder", Type::directory},
    };
    // Making a device node needs privileges, so these cases are added only where it succeeded.
    if (device) {
        cases.push_back({"backup", "null", "is a character device", Type::character});
        cases.push_back({"restore", "null", "is a character device", Type::character});
    }
    for (const Case& c : cases) {
        const std::filesystem::path target = folder_ / c.target;
        const Outcome outcome = run({"--virtual", c.command, target.string()});
        EXPECT_EQ(outcome.code, 2) << c.command << " " << c.target << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos)
            << c.command << " " << c.target << "\n"
            << outcome.err;
        // symlink_status does not follow links. A link replaced by a regular file would show up
        // here, while status would report the kind of the file behind it.
        EXPECT_EQ(std::filesystem::symlink_status(target).type(), c.type)
            << c.command << " " << c.target;
    }
    // The file behind the refused link must be unchanged too, since writing through a link leaves
    // the link itself as it was.
    EXPECT_EQ(TempFolder::read(folder_ / "linked.txt"), kept);
    // Reading through a symbolic link to a regular file is harmless.
    ok({"restore", (folder_ / "link.fwc").string()});
}

// Problems with the file are told as such, not as the keyboard's.
TEST_F(Tavrinexctl, FileProblemsAreToldAsFileProblems) {
    struct Case {
        const char* command;
        std::filesystem::path file;
        const char* said;
    };
    // The backup has a valid file name in a folder that does not exist; the restore has the folder
    // but not the file. The two need different messages.
    const Case cases[] = {
        {"backup", folder_ / "no-such-folder" / "backup.fwc", "its folder does not exist"},
        {"restore", folder_ / "missing.fwc", "does not exist"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run({"--virtual", c.command, c.file.string()});
        EXPECT_EQ(outcome.code, 2) << c.command << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << c.command << "\n" << outcome.err;
        // The word is searched for in the whole error text, so the file names used in the cases
        // must not contain it.
        EXPECT_EQ(outcome.err.find("keyboard"), std::string::npos) << outcome.err;
    }
}

// A backup goes through the working image and back into a file: the file
// restores the macros and keys it was taken from, byte for byte.
TEST_F(Tavrinexctl, ABackupRestoresWhatItWasTakenFrom) {
    ok({"macro", "add", "Greet", "--repeat", "3", "H down 30, H up 0"});
    ok({"key", "--profile", "2", "G1", "macro:Greet"});
    ok({"backup", (folder_ / "first.fwc").string()});
    // Makes the keyboard differ from the first backup. Without this step the two files would be
    // equal even if restore did nothing.
    ok({"macro", "remove", "Greet"});
    ok({"restore", (folder_ / "first.fwc").string()});
    ok({"backup", (folder_ / "second.fwc").string()});
    EXPECT_EQ(TempFolder::read(folder_ / "first.fwc"), TempFolder::read(folder_ / "second.fwc"));
    // The key shows the macro by its name again, so the restore brought back the binding as well
    // as the macro.
    EXPECT_NE(ok({"keys", "--profile", "2"}).out.find("G1  macro:Greet"), std::string::npos);
}

// A profile file that is cut, longer than its header declares or damaged
// in its body is bad input, said as such, and nothing reaches the keyboard.
TEST_F(Tavrinexctl, ACutOverlongOrDamagedFileIsBadInputAndSendsNothing) {
    ok({"macro", "add", "Greet", "H down 30, H up 0"});
    ok({"backup", (folder_ / "good.fwc").string()});
    const std::string good = TempFolder::read(folder_ / "good.fwc");
    ASSERT_EQ(good.size(), 32832u + 16512u);
    const auto before = memory();
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        const char* said;
    };
    const Case cases[] = {
        {"one byte more", [](std::string& b) { b.push_back('\0'); }, "is not a profile file"},
        {"a megabyte more", [](std::string& b) { b.append(1 << 20, 'x'); },
         "is not a profile file"},
        {"the macro cut", [](std::string& b) { b.resize(b.size() - 100); }, "is truncated"},
        {"2001 events",
         [](std::string& b) {
             b[32832 + 509] = 0x07;
             b[32832 + 508] = static_cast<char>(0xD1);
         },
         "2001 events"},
        {"record type 9", [](std::string& b) { b[64 + 16 * 30] = 9; }, "type 9"},
        {"event key", [](std::string& b) { b[32832 + 512 + 5] = 0x0F; }, "is not a key"},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.change(bytes);
        TempFolder::writeAt(folder_ / "changed.fwc", bytes);
        const Outcome outcome = run({"--virtual", "restore", (folder_ / "changed.fwc").string()});
        EXPECT_EQ(outcome.code, 2) << c.what << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << c.what << "\n" << outcome.err;
        EXPECT_TRUE(memory() == before) << c.what;
    }
}

// Backup into a place that takes no new file says so, not that the folder
// is missing; a temporary that a killed backup left beside the file goes
// with the next backup of that file, one of a live writer stays.
TEST_F(Tavrinexctl, BackupSaysWhyAndClearsWhatAKilledBackupLeft) {
    const Outcome proc = run({"--virtual", "backup", "/proc/self/environ"});
    EXPECT_EQ(proc.code, 2) << proc.err;
    EXPECT_NE(proc.err.find("cannot replace /proc/self/environ"), std::string::npos) << proc.err;
    EXPECT_EQ(proc.err.find("does not exist"), std::string::npos) << proc.err;

    pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ::waitpid(dead, nullptr, 0);
    const std::string left = ".keys.fwc.tmp-" + std::to_string(dead) + "-abcdefghij";
    const std::string live = ".keys.fwc.tmp-" + std::to_string(::getpid()) + "-abcdefghij";
    const std::string other = ".other.fwc.tmp-" + std::to_string(dead) + "-abcdefghij";
    for (const std::string& name : {left, live, other}) {
        folder_.write(name, "part");
    }
    ok({"backup", (folder_ / "keys.fwc").string()});
    EXPECT_FALSE(std::filesystem::exists(folder_ / left));
    EXPECT_TRUE(std::filesystem::exists(folder_ / live));
    EXPECT_TRUE(std::filesystem::exists(folder_ / other));  // another file's, left to its writer
}

// An error repeats at most a cut of what it was given.
TEST_F(Tavrinexctl, AHugeArgumentIsNotEchoedWhole) {
    const std::string huge(100000, 'x');
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--virtual", huge},
          std::vector<std::string>{"--virtual", "restore", "/" + huge},
          std::vector<std::string>{"--virtual", "key", huge, "default"}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.code, 2);
        EXPECT_LT(outcome.err.size(), 1500u) << outcome.err.substr(0, 300);
        if (outcome.err.find("xxxxxxxxxx") != std::string::npos) {  // repeated: cut
            EXPECT_NE(outcome.err.find("x\u2026"), std::string::npos) << outcome.err.substr(0, 300);
        }
    }
}

// A name length byte of 250–255 is a whole macro area: its names are read
// as 249 characters, and the keyboard backs up and lists as any other.
TEST_F(Tavrinexctl, NamesLongerThanARecordHoldsBackUpCut) {
    // Macro i: one press of A, a name of 250 + i units of 'a' + i.
    constexpr std::size_t kMacros = 6;
    std::vector<std::uint8_t> area(16 + 2 * kMacros);
    const auto put16 = [&area](std::size_t at, std::size_t value) {
        area[at] = static_cast<std::uint8_t>(value);
        area[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put16(0, 0x55AA);
    put16(4, kMacros);
    put16(6, 1);
    for (std::size_t i = 0; i < kMacros; ++i) {
        put16(16 + 2 * i, area.size());
        const std::size_t units = 250 + i;
        area.insert(area.end(), {1, 0, 1, static_cast<std::uint8_t>(units), 0x01, 0xA0, 2, 4});
        for (std::size_t k = 0; k < units; ++k) {
            area.insert(area.end(), {static_cast<std::uint8_t>('a' + i), 0});
        }
    }
    put16(2, area.size());
    hidserv::VirtualMemory keyboard = hidserv::factoryMemory();
    ASSERT_LE(area.size(), keyboard.macroAreaSize());
    std::copy(area.begin(), area.end(), keyboard.macroStorage.begin());
    hidserv::FileIdentity identity;
    ASSERT_TRUE(hidserv::storeState(folder_ / "keyboard.state", keyboard, identity));

    const auto file = folder_ / "long-names.fwc";
    ok({"backup", file.string()});
    ASSERT_EQ(model::ValidateImageFile(file), 1);
    const std::string bytes = TempFolder::read(file);
    model::ConfigImage image;
    ASSERT_EQ(
        model::loadImageBytes(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), image),
        1);
    ASSERT_EQ(image.macros.size(), kMacros);
    const std::string listed = ok({"macros"}).out;
    for (std::size_t i = 0; i < kMacros; ++i) {
        SCOPED_TRACE(i);
        const auto letter = static_cast<char>('a' + i);
        EXPECT_EQ(image.macros[i].name, std::u16string(249, static_cast<char16_t>(letter)));
        EXPECT_EQ(image.macros[i].events, (std::vector<model::MacroEvent>{{10, 0x01E, 0}}));
        EXPECT_NE(listed.find(std::string(249, letter) + " "), std::string::npos) << listed;
        EXPECT_EQ(listed.find(std::string(250, letter)), std::string::npos);
    }
}

// Names from the keyboard and from files reach the terminal with their
// control characters escaped; JSON carries them as \u escapes.
TEST_F(Tavrinexctl, ControlCharactersInNamesAreEscaped) {
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // "\x9b" would swallow the 1 and "\xae" the f of "fdp". The bytes C2 9B are the control
    // character U+009B, and E2 80 AE is U+202E, which reverses the direction of the text after it.
    const std::string name =
        "evil\x1b[2J\x1b]0;pwn\x07\xc2\x9b"
        "1m\xe2\x80\xae"
        "fdp.exe";
    ok({"macro", "add", name, "A down 0"});
    ok({"key", "A", "macro:" + name});
    // The name is shown in two places, in the list of macros and as the action of a key, each as
    // plain text and as JSON.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"macros"}, {"keys"}, {"--json", "macros"}, {"--json", "keys"}}) {
        const Outcome outcome = ok(args);
        // None of these bytes may appear unescaped in the output, whatever the form.
        for (const std::string_view raw : {"\x1b", "\x07", "\xc2\x9b", "\xe2\x80\xae"}) {
            EXPECT_EQ(outcome.out.find(raw), std::string::npos)
                << args.back() << ": " << outcome.out;
        }
        const bool json = args.front() == "--json";
        EXPECT_NE(
            outcome.out.find(json ? "evil\\u001b[2J\\u001b]0;pwn\\u0007\\u009b1m\\u202efdp.exe"
                                  : "evil\\x1B[2J\\x1B]0;pwn\\x07\\u009B1m\\u202Efdp.exe"),
            std::string::npos)
            << outcome.out;
        // Finding the escapes is not enough: the whole output must still parse.
        if (json) {
            EXPECT_TRUE(JsonCheck(outcome.out).valid()) << outcome.out;
        }
    }
    // A name that matches no macro is repeated in the error message, so text from the command line
    // must be escaped on stderr as well.
    const Outcome missing = run({"--virtual", "macro", "remove", "\x1b[31mred"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("\\x1B[31mred"), std::string::npos) << missing.err;
}

// A keyboard pulled out while a command runs ends it with exit code 3.
TEST_F(Tavrinexctl, AKeyboardPulledOutDuringACommandIsTold) {
    ok({"profile", "0"});
    const std::optional<std::filesystem::path> socket = hidserv::controlSocketPath();
    ASSERT_TRUE(socket.has_value());
    // 100 ms a report: reading the configuration takes about four seconds.
    const pid_t pid = start({"--virtual", "keys"}, {"HIDSERV_VIRTUAL_LATENCY_US=100000"});
    // The tool runs beside the test and opens its control socket at some point after the start, so
    // the connection is tried every 5 ms for up to 20 seconds.
    const auto connect = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (auto client = hidserv::ControlClient::connect(*socket)) {
                return client;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The type is spelled out because both returns of the lambda must have the same one;
        // std::nullopt would not match.
        return std::optional<hidserv::ControlClient>();
    };
    std::optional<hidserv::ControlClient> control = connect();
    ASSERT_TRUE(control.has_value());
    // Past the start, into the reading of the configuration.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The request goes to the virtual keyboard inside the running tool, and its reply shows that
    // the keyboard was unplugged while the command was under way.
    EXPECT_EQ(control->request("unplug"), "ok");
    const Outcome outcome = finish(pid);
    // Exit code 3 is also given when no keyboard is found at all, so the message is needed to tell
    // the two apart.
    EXPECT_EQ(outcome.code, 3) << outcome.err;
    EXPECT_NE(outcome.err.find("the keyboard was disconnected"), std::string::npos) << outcome.err;
}

// With every reply late, a command ends at its deadline with exit code 1,
// leaving neither a file nor a change on the keyboard behind.
TEST_F(Tavrinexctl, ACommandEndsAtItsDeadline) {
    ok({"profile", "0"});  // the state file exists from here on
    ok({"backup", (folder_ / "good.fwc").string()});
    // Taken after the backup, so any difference at the end must come from the late commands.
    const auto before = memory();
    // At 400 ms a reply the third would come after 1.2 s, beyond the timeout of 1 s given below.
    // None of the three commands can finish with so few.
    const std::vector<std::string> slow{"HIDSERV_VIRTUAL_LATENCY_US=400000"};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"backup", (folder_ / "late.fwc").string()},
          {"restore", (folder_ / "good.fwc").string()},
          {"keys"}}) {
        std::vector<std::string> line{"--virtual", "--timeout", "1"};
        line.insert(line.end(), args.begin(), args.end());
        const Outcome outcome = run(line, slow);
        EXPECT_EQ(outcome.code, 1) << args.front() << "\n" << outcome.err;
        EXPECT_NE(outcome.err.find("no answer from the keyboard within 1 s"), std::string::npos)
            << outcome.err;
    }
    // The complete listing is compared, so a partly written late.fwc or a temporary file under any
    // name would be noticed. It is sorted because directory_iterator gives no fixed order.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"good.fwc", "keyboard.state", "stderr", "stdout"}));
    const auto after = memory();
    // The restore in particular must not have written part of its file to the keyboard before the
    // deadline.
    for (int a = 0; a <= 5; ++a) {
        const auto area = static_cast<hidserv::Area>(a);
        EXPECT_TRUE(std::ranges::equal(before.area(area), after.area(area))) << a;
    }
    // A timeout that is not a number is a usage error with code 2, found before the tool looks for
    // a keyboard, which would give 3 here.
    EXPECT_EQ(run({"--timeout", "x", "info"}).code, 2);
}

// Sets the lighting of profile 1 one value at a time and checks the stored bytes, then what the
// tool prints from them. Each command must keep the values set by those before it.
TEST_F(Tavrinexctl, LightingChangesLandInTheProfileRecord) {
    ok({"lighting", "--profile", "1", "effect", "10"});
    ok({"lighting", "--profile", "1", "brightness", "2"});
    ok({"lighting", "--profile", "1", "speed", "4"});
    ok({"lighting", "--profile", "1", "colour", "112233"});
    ok({"lighting", "--profile", "1", "direction", "first"});
    ok({"lighting", "--profile", "1", "report-rate", "3"});
    const hidserv::VirtualMemory keyboard = memory();  // the spans below point into it
    const auto profiles = keyboard.area(hidserv::Area::Profiles);
    // A profile's record takes 42 bytes, so that of profile 1 starts at byte 42. Effect 10 and
    // brightness 2 come first and the colour fills the last three of these eight bytes. The speed
    // given as 4 is not stored as a 4 here, so it is checked through the printed text below.
    const std::vector<std::uint8_t> head(profiles.begin() + 42, profiles.begin() + 50);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{10, 2, 1, 0xFF, 0, 0x11, 0x22, 0x33}));
    // The report rate is byte 15 of the record, byte 57 of the area.
    EXPECT_EQ(profiles[42 + 15], 3);
    EXPECT_EQ(profiles[0], 1);  // profile 0 untouched

    const Outcome shown = ok({"lighting", "--profile", "1", "show"});
    EXPECT_NE(shown.out.find("speed          4\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("colour         112233\n"), std::string::npos) << shown.out;

    ok({"colours", "--profile", "2", "key", "A", "FF8000"});
    const hidserv::VirtualMemory recoloured = memory();  // the span below points into it
    const auto colours = recoloured.area(hidserv::Area::Colours);
    // The colours of profile 2 start at byte 1024 with three bytes a key. A is in place 64, so its
    // red is byte 1024 + 192 = 1216 and its green 1217.
    EXPECT_EQ(colours[1024 + 64 * 3], 0xFF);
    EXPECT_EQ(colours[1024 + 64 * 3 + 1], 0x80);
    ok({"colours", "--profile", "2", "fill", "0000FF"});
    // Filling must reach keys that were never set one by one: place 116 has its blue at 1024 + 348
    // + 2 = byte 1374.
    EXPECT_EQ(memory().area(hidserv::Area::Colours)[1024 + 116 * 3 + 2], 0xFF);  // Fn
}

// "colours mode" to the mode already selected sends nothing: the keyboard
// keeps its colours even where this computer's copy differs. Another mode
// is the person's choice, and its colours go to the keyboard.
TEST_F(Tavrinexctl, ChoosingTheSelectedUserModeAgainSendsNoColours) {
    ok({"colours", "fill", "112233"});
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vornex_MC7310/UserDengColor_0.userd";
    ASSERT_TRUE(platform::iniWriteString(file, "PRESENTMODE", "mode", "0"));
    ASSERT_TRUE(platform::iniWriteString(file, "Mode0", "64", "1,2,3,0"));
    ASSERT_TRUE(platform::iniWriteString(file, "Mode1", "64", "4,5,6,0"));
    const auto ledA = [&] {
        const hidserv::VirtualMemory keyboard = memory();  // the span below points into it
        const auto colours = keyboard.area(hidserv::Area::Colours);
        return std::vector<std::uint8_t>{colours[64 * 3], colours[64 * 3 + 1], colours[64 * 3 + 2]};
    };
    ok({"colours", "mode", "0"});
    EXPECT_EQ(ledA(), (std::vector<std::uint8_t>{0x11, 0x22, 0x33}));
    ok({"colours", "mode", "1"});
    EXPECT_EQ(ledA(), (std::vector<std::uint8_t>{4, 5, 6}));
}

// A key's colour under each of the names and slots KEY takes, written to
// the LED of that key; the G keys share LED 125.
TEST_F(Tavrinexctl, EveryKeyWithALightTakesAColourUnderAnyOfItsNames) {
    struct Case {
        const char* key;
        int led;
    };
    const Case cases[] = {
        {"Num 5", 81}, {"Left Ctrl", 105}, {"Esc", 0},        {"G1", 125},    {"g18", 125},
        {"0x53", 124}, {"0xD1", 58},       {"0x9d", 118},     {"INSERT", 35}, {"right shift", 97},
        {"A", 64},     {"Num Enter", 104}, {"Left Win", 106},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto level = static_cast<std::uint8_t>(0x10 + i);
        char colour[8];
        std::snprintf(colour, sizeof colour, "%02X8040", level);
        ok({"colours", "--profile", "1", "key", c.key, colour});
        const hidserv::VirtualMemory keyboard = memory();  // the span below points into it
        const auto colours = keyboard.area(hidserv::Area::Colours);
        const std::size_t at = 512 + static_cast<std::size_t>(c.led) * 3;
        EXPECT_EQ((std::vector<std::uint8_t>{colours[at], colours[at + 1], colours[at + 2]}),
                  (std::vector<std::uint8_t>{level, 0x80, 0x40}))
            << c.key;
    }
    const Outcome unlit = run({"--virtual", "colours", "key", "Right Win", "FFFFFF"});
    EXPECT_EQ(unlit.code, 2);
    EXPECT_NE(unlit.err.find("the key \"Right Win\" has no light"), std::string::npos) << unlit.err;
}

// The left keys by the name of their side, as the right ones go by theirs.
TEST_F(Tavrinexctl, TheLeftKeysGoByTheirSidesName) {
    ok({"key", "--profile", "1", "Left Ctrl", "disable"});
    ok({"key", "--profile", "1", "Right Ctrl", "key:Left Shift"});
    EXPECT_EQ(entry(1, positionOf(0x01D)), (std::vector<std::uint8_t>{0, 0, 0}));
    EXPECT_EQ(entry(1, positionOf(0x11D)), (std::vector<std::uint8_t>{2, 1, 0x02}));
    EXPECT_EQ(entry(0, positionOf(0x01D)), (std::vector<std::uint8_t>{2, 1, 0x01}));
}

TEST_F(Tavrinexctl, JsonOutputParses) {
    ok({"key", "A", "key:B"});
    // The quote in the name would end the JSON string early if it were printed without an escape.
    ok({"macro", "add", "Quote\"d", "A down 0"});
    // The same strict parse is applied to each kind of listing, as each has a shape of its own.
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
    // The library has found no node this user may not open: the one line
    // says so, and points at nothing else.
    const Outcome none = run({"info"});
    EXPECT_EQ(none.code, 3);
    EXPECT_EQ(none.err, "tavrinexctl: no keyboard attached\n");

    platform::InstanceLock lock = platform::acquireInstanceLock();
    ASSERT_EQ(lock.state, platform::InstanceLockState::Acquired);
    const Outcome busy = run({"--virtual", "info"});
    EXPECT_EQ(busy.code, 4);
    EXPECT_NE(busy.err.find("running"), std::string::npos);
    lock = {};
    EXPECT_EQ(run({"--virtual", "info"}).code, 0);
}

// A FIFO as the virtual keyboard's memory: the tool neither waits on it
// nor replaces it, and says the keyboard cannot be opened without the udev
// advice, which would not help.
TEST_F(Tavrinexctl, AFifoAsTheKeyboardsMemoryIsNamedAndLeftAlone) {
    const std::filesystem::path fifo = folder_ / "fifo.state";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t tool =
        start({"--virtual", "--json", "info"}, {"HIDSERV_VIRTUAL_STATE=" + fifo.string()});
    // A tool held in open() would wait for ever: after 20 s a writer lets it go.
    siginfo_t ended{};
    for (int i = 0; i < 2000; ++i) {
        ended.si_pid = 0;
        if (::waitid(P_PID, static_cast<id_t>(tool), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == tool) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool endedAlone = ended.si_pid == tool;
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    const Outcome outcome = finish(tool);
    EXPECT_TRUE(endedAlone) << "tavrinexctl waited on the FIFO";
    EXPECT_EQ(outcome.code, 5) << outcome.err;
    EXPECT_NE(outcome.err.find(fifo.string() + " is not a regular file"), std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.err.find("udev"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.out.find("\"problem\":\"unusable\""), std::string::npos) << outcome.out;
    EXPECT_TRUE(JsonCheck(outcome.out).valid()) << outcome.out;
    EXPECT_EQ(std::filesystem::symlink_status(fifo).type(), std::filesystem::file_type::fifo);
}

// A run killed while it held the keyboard's configuration in the runtime
// folder leaves a copy; the next run clears it, and only copies of runs that
// are gone.
TEST_F(Tavrinexctl, AStartClearsTheCopiesOfKilledRuns) {
    // value() throws if there is no runtime folder, which ends the test as failed.
    const std::filesystem::path runtime = platform::runtimeFolder().value();
    const std::string dead = std::to_string(testing::endedProcessId());
    // The test's own process surely exists while the tool runs, so its id stands for a living
    // writer.
    const std::string alive = std::to_string(::getpid());
    // One finished copy and one temporary of a copy, which are cleared by different rules: the
    // first carries the id in its own name, the second in its target name and again after the
    // marker.
    const std::filesystem::path leftovers[] = {
        runtime / ("tavrinexctl-" + dead + ".fwc"),
        runtime / (".tavrinexctl-" + dead + ".fwc.tmp-" + dead + "-0123456789")};
    // Each differs from a leftover in one point: the first has a living writer, the second a dead
    // one but a foreign prefix.
    const std::filesystem::path kept[] = {runtime / ("tavrinexctl-" + alive + ".fwc"),
                                          runtime / ("someone-" + dead + ".fwc")};
    for (const auto& file : leftovers) {
        TempFolder::writeAt(file, "part");
    }
    for (const auto& file : kept) {
        TempFolder::writeAt(file, "part");
    }
    // Any command will do, since the clearing belongs to the start of the tool.
    ok({"profile"});
    for (const auto& file : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    }
    for (const auto& file : kept) {
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        // These files lie in the runtime folder and not in the test's own, so they must be removed
        // by hand.
        std::filesystem::remove(file);
    }
}

// Permission bits of every folder and regular file under `root` that are
// not `folder` and `file`, one line each ("" when all are).
std::string moreOpenThan(const std::filesystem::path& root, mode_t folder, mode_t file) {
    std::string found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0) {
            continue;
        }
        const mode_t bits = info.st_mode & 07777;
        if ((S_ISDIR(info.st_mode) && bits != folder) || (S_ISREG(info.st_mode) && bits != file)) {
            char line[16];
            std::snprintf(line, sizeof line, " %04o\n", static_cast<unsigned>(bits));
            found += it->path().string() + line;
        }
    }
    return found;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Folders and files an earlier version left open to everyone (0755/0644:
// macros can hold typed text) are the user's alone after a start, and the
// tool says so with --verbose; what a link points to is not touched.
TEST_F(Tavrinexctl, AStartTakesOthersAccessFromTheProgramsOwnFiles) {
    const std::filesystem::path config = folder_ / "config" / "Vornex_MC7310";
    const std::filesystem::path data = folder_ / "data" / "Vornex_MC7310";
    const std::filesystem::path open[] = {config / "registry.ini", data / "$Profile0",
                                          data / "UserDengColor_1.ini", data / "backup.fwc"};
    for (const auto& file : open) {
        std::filesystem::create_directories(file.parent_path());
        TempFolder::writeAt(file, "");
        std::filesystem::permissions(file, static_cast<std::filesystem::perms>(0644));
    }
    for (const auto& folder : {config, data}) {
        std::filesystem::permissions(folder, static_cast<std::filesystem::perms>(0755));
    }
    const std::filesystem::path shared = folder_.write("shared", "");
    std::filesystem::permissions(shared, static_cast<std::filesystem::perms>(0644));
    std::filesystem::create_symlink(shared, data / "link");

    const Outcome outcome = run({"--virtual", "--verbose", "profile"},
                                {"XDG_CONFIG_HOME=" + (folder_ / "config").string(),
                                 "XDG_DATA_HOME=" + (folder_ / "data").string()});
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_EQ(moreOpenThan(folder_ / "config", 0700, 0600), "");
    EXPECT_EQ(moreOpenThan(data, 0700, 0600), "");
    EXPECT_EQ(modeOf(config), 0700u);
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(shared), 0644u);
    EXPECT_NE(outcome.err.find((data / "$Profile0").string() + " was open to others (0644)"),
              std::string::npos)
        << outcome.err;
}

TEST_F(Tavrinexctl, ProfileSwitchesTheActiveProfile) {
    ok({"profile", "2"});
    EXPECT_EQ(ok({"profile"}).out, "2\n");
    // Byte 10 of the settings holds the active profile. Checking it shows that the switch was
    // stored on the keyboard and not just printed.
    EXPECT_EQ(memory().area(hidserv::Area::Settings)[10], 2);
    // The help is asked for without --virtual and still gives 0, so it needs no keyboard; info
    // gives 3 in the same situation.
    EXPECT_EQ(run({"--help"}).code, 0);
    EXPECT_EQ(run({"key", "--help"}).code, 0);
}

// `text` with every run of white space made one space, trimmed.
std::string oneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// The argument line `COMMAND --help` opens with: its "Usage:" line and the
// lines that go on with it (indented, opening with "|").
std::string usageOf(const std::string& help, const std::string& command) {
    const std::string opening = "Usage: tavrinexctl " + command;
    if (help.rfind(opening, 0) != 0) {
        ADD_FAILURE() << "the help of " << command << " does not open with its usage:\n" << help;
        return {};
    }
    std::istringstream lines(help);
    std::string line;
    std::getline(lines, line);
    std::string usage = line.substr(opening.size());
    while (std::getline(lines, line) && line.find_first_not_of(' ') != std::string::npos &&
           line[line.find_first_not_of(' ')] == '|') {
        usage += " " + line;
    }
    return oneLine(usage);
}

// Each command's help opens with the whole of what may follow its name, and
// the tool's help lists every command with that same line. For lighting,
// whose settings are many: every setting the command takes is in it, and
// every one in it is taken.
TEST_F(Tavrinexctl, TheHelpGivesEachCommandsWholeArgumentLine) {
    const Outcome tool = run({"--help"});
    ASSERT_EQ(tool.code, 0);
    ASSERT_NE(tool.out.find("\nCommands:\n"), std::string::npos) << tool.out;
    const std::string listed = oneLine(tool.out.substr(tool.out.find("\nCommands:\n")));
    for (const char* command : {"info", "profile", "backup", "restore", "keys", "key", "macros",
                                "macro", "lighting", "colours"}) {
        SCOPED_TRACE(command);
        const Outcome help = run({command, "--help"});
        EXPECT_EQ(help.code, 0);
        const std::string usage = usageOf(help.out, command);
        EXPECT_NE(listed.find(oneLine(std::string(command) + " " + usage)), std::string::npos)
            << tool.out;
        EXPECT_TRUE(usage.empty() || usage.back() != '|') << usage;
    }

    const std::string usage = usageOf(run({"lighting", "--help"}).out, "lighting");
    ASSERT_EQ(usage.rfind("[--profile N] ", 0), 0u) << usage;
    std::vector<std::string> inHelp;
    // Alternatives apart by " | " (a bar without spaces is within one value).
    std::istringstream alternatives(std::regex_replace(
        usage.substr(std::string("[--profile N] ").size()), std::regex(" \\| "), "\n"));
    for (std::string alternative; std::getline(alternatives, alternative);) {
        std::istringstream words(alternative);
        std::string word;
        words >> word;
        EXPECT_FALSE(word.empty()) << usage;
        inHelp.push_back(word);
    }
    // The settings as the command itself names them when it is given none:
    // "lighting takes show, effect, … or defaults".
    const Outcome bare = run({"--virtual", "lighting"});
    EXPECT_EQ(bare.code, 2);
    ASSERT_NE(bare.err.find("takes "), std::string::npos) << bare.err;
    std::string named = bare.err.substr(bare.err.find("takes ") + 6);
    named = std::regex_replace(named, std::regex(",| or |\n"), " ");
    std::vector<std::string> taken;
    std::istringstream words(named);
    for (std::string word; words >> word;) {
        taken.push_back(word);
    }
    EXPECT_EQ(inHelp, taken) << bare.err;
    for (const std::string& setting : inHelp) {
        const Outcome outcome = run({"--virtual", "lighting", setting});
        EXPECT_EQ(outcome.err.find("unknown lighting setting"), std::string::npos) << outcome.err;
    }
}

// A keyboard that breaks a command in its middle: the tool says which step
// failed and exits 1, and nothing after the failure is written.
class TavrinexctlFaults : public Tavrinexctl {
  protected:
    // Clears the fault even if a test ended early, so the next one does not inherit it.
    void TearDown() override { ::unsetenv("HIDSERV_VIRTUAL_FAULT"); }
    // Four macros of 200 events: the macro area takes about 60 reports.
    void addMacros() {
        for (const char* name : {"one", "two", "three", "four"}) {
            std::string events;
            // Each round adds a press and a release, so 100 rounds make the 200 events.
            for (int i = 0; i < 100; ++i) {
                events += "A down 10, A up 10, ";
            }
            // Cuts the ", " after the last event, which would otherwise announce another one.
            events.resize(events.size() - 2);
            ok({"macro", "add", name, events});
        }
    }
    // The fault is set for this single run and taken away before the method returns, so ok and
    // memory work on an undisturbed keyboard right after it. The caller checks the exit code, as a
    // failure is usually expected.
    Outcome faulted(const std::string& fault, std::vector<std::string> args) const {
        ::setenv("HIDSERV_VIRTUAL_FAULT", fault.c_str(), 1);
        args.insert(args.begin(), "--virtual");
        Outcome outcome = run(args);
        ::unsetenv("HIDSERV_VIRTUAL_FAULT");
        return outcome;
    }
};

// Reports a command sends before the whole configuration is read: the
// factory table (7), the settings block once; then 21 key-table chunks and
// the macro area's header.
constexpr int kBeforeKeyTables = 8;
// 8 + 21 + 1 = 30 reports go out before the first chunk of the macros themselves.
constexpr int kBeforeMacroBody = kBeforeKeyTables + 21 + 1;

// Lets one chosen report of a command fail and checks the exit code, the step named in the message
// and, where the failure comes early enough, that the key tables were not touched. The numbers
// below depend on the order in which the tool sends its reports, so a change to that order needs
// new sums here.
TEST_F(TavrinexctlFaults, AFailedStepIsNamedAndNothingAfterItIsWritten) {
    addMacros();
    const std::string file = (folder_ / "all.fwc").string();
    ok({"backup", file});
    const hidserv::VirtualMemory written = memory();  // the span below points into it
    const auto area = written.area(hidserv::Area::Macros);
    // Bytes 2 and 3 hold the length of the area, low byte first. Adding 55 before dividing by 56
    // rounds up: 3200 bytes need 58 chunks, the last one partly filled.
    const int n = static_cast<int>(((area[2] | area[3] << 8) + 55) / 56);  // macro chunks
    // Makes the keyboard differ from the backup in its key tables, so a restore that reached them
    // would be noticed.
    ok({"key", "A", "disable"});
    const hidserv::VirtualMemory before = memory();

    // fault is the text for the virtual keyboard, step the wording expected in the error, and
    // keyTablesKept tells whether the failure comes before the first key table is written.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string fault;
        const char* step;
        bool keyTablesKept;
    };
    const std::string refused = "error-status 3 255 ";
    // The sums count the reports before the chosen one. Each profile's key table takes 7 of the 21
    // chunks, so 7 + 2 after the n macro chunks is the third chunk of profile 1. In the backup,
    // chunk 10 of the reading also falls to profile 1, which has chunks 7 to 13. The macros are
    // written before the key tables, which is why only a refusal among the macro chunks leaves the
    // tables as they were.
    const Case cases[] = {
        {"restore, a macro chunk refused",
         {"restore", file},
         refused + std::to_string(kBeforeKeyTables + 1 + 5),
         "writing the macro area",
         true},
        {"restore, profile 1's table refused",
         {"restore", file},
         refused + std::to_string(kBeforeKeyTables + 1 + n + 7 + 2),
         "writing the key table of profile 1",
         false},
        {"key, the macro area refused while read",
         {"key", "B", "disable"},
         refused + std::to_string(kBeforeMacroBody + 4),
         "reading the macro area",
         true},
        {"key, the closing command refused",
         {"key", "B", "disable"},
         refused + std::to_string(kBeforeMacroBody + n + 1 + n + 21),
         "finishing the write",
         false},
        {"backup, a key table never answered",
         {"backup", (folder_ / "new.fwc").string()},
         "drop 3 0 " + std::to_string(kBeforeKeyTables + 10),
         "reading the key table of profile 1",
         true},
    };
    // The cases pick single chunks by small offsets into the macro area. A short area would move
    // these picks into another step, so the size is checked first.
    ASSERT_GT(n, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = faulted(c.fault, c.args);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.err.find(c.step), std::string::npos) << outcome.err;
        if (c.keyTablesKept) {
            // Compared only for failures before the key tables are written; the others may have
            // changed part of them.
            EXPECT_TRUE(std::ranges::equal(memory().area(hidserv::Area::KeyTables),
                                           before.area(hidserv::Area::KeyTables)));
        }
        // Only the backup case names this file, and its failed read must not leave one behind, not
        // even an incomplete one.
        EXPECT_FALSE(std::filesystem::exists(folder_ / "new.fwc"));
        // Brings the keyboard back to the state held in before, as the next case compares against
        // it: first the backup, then the disabled key that was set after it.
        ok({"restore", file});
        ok({"key", "A", "disable"});
    }
}

// A lighting change the keyboard refuses ends with exit code 1 and says so,
// instead of reporting success. The reads before it (four reports) pass.
TEST_F(TavrinexctlFaults, ARefusedLightingWriteIsToldAndEndsWithOne) {
    const std::vector<std::vector<std::string>> changes = {
        {"lighting", "brightness", "2"},
        {"lighting", "effect", "3"},
        {"colours", "key", "Q", "FF0000"},
        {"colours", "fill", "00FF00"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change[0] + " " + change[1]);
        const Outcome outcome = faulted("error-status 100 255 4", change);
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.err.find("writing the lighting"), std::string::npos) << outcome.err;
        ok(change);  // the same change on a keyboard that takes it
    }
}

// A fill goes to the keyboard first and to the user colour file after, in
// one write: wherever the keyboard refuses it (its first report, a chunk,
// the last one), the file stays as it was; a fill it takes leaves the brush
// and every key in the file.
TEST_F(TavrinexctlFaults, AFillTheKeyboardRefusedLeavesTheColourFileAsItWas) {
    ok({"colours", "key", "A", "123456"});
    const std::filesystem::path file =
        std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Vornex_MC7310/UserDengColor_0.userd";
    const std::string before = TempFolder::read(file);
    ASSERT_NE(before.find("18,52,86,0"), std::string::npos) << before;
    // Four reads pass; then the sequence's begin (4), its seven chunks (5-11) and its
    // end (12): every report from the one named on is refused.
    for (const int after : {4, 5, 8, 11, 12}) {
        SCOPED_TRACE(after);
        const Outcome outcome =
            faulted("error-status 100 255 " + std::to_string(after), {"colours", "fill", "00FF00"});
        EXPECT_EQ(outcome.code, 1) << outcome.err;
        EXPECT_EQ(TempFolder::read(file), before);
    }
    ok({"colours", "fill", "00FF00"});
    const std::string after = TempFolder::read(file);
    EXPECT_NE(after.find("color=0,255,0"), std::string::npos) << after;
    EXPECT_NE(after.find("64=0,255,0,0"), std::string::npos) << after;
    EXPECT_EQ(after.find("18,52,86,0"), std::string::npos) << after;
}

// The answer to a chunk comes after the tool has asked again, while a later
// chunk of the same read waits: it is not taken for that chunk's answer, so
// the macros written back are the keyboard's own, byte for byte.
TEST_F(TavrinexctlFaults, ALateAnswerDoesNotShiftTheMacrosReadBack) {
    addMacros();
    ok({"key", "A", "disable"});
    // The span below points into this copy, so it must live until the final comparison.
    const hidserv::VirtualMemory written = memory();
    const auto macros = written.area(hidserv::Area::Macros);
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "5000", 1);
    // The fault picks the third macro chunk, after 30 + 2 reports, and holds back its answer for
    // 1050000 microseconds, just over a second. The general latency of 5 ms set above makes sure
    // that another request is waiting when the late answer arrives.
    const Outcome outcome =
        faulted("delay 1 1050000 " + std::to_string(kBeforeMacroBody + 2), {"key", "B", "disable"});
    ::unsetenv("HIDSERV_VIRTUAL_LATENCY_US");
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    // Changing a key makes the tool read the macros and write them back, so an answer taken for
    // the wrong chunk would change the stored bytes here.
    EXPECT_TRUE(std::ranges::equal(memory().area(hidserv::Area::Macros), macros));
}

// --verbose logs the failed exchange on stderr, once, with its command,
// offset, attempt and result; without it the failure reads as before.
TEST_F(TavrinexctlFaults, VerboseLogsTheFailedExchangeOnStderr) {
    // The complete line is compared, with its line end, so that it can be cut out of the output
    // below.
    const std::string logged =
        "tavrinexctl: device: command 3 offset 0x0000 length 44 failed at attempt 3: error "
        "status (-102)\n";
    // The count of 0 lets nothing pass before the fault, so the first exchange with this command
    // fails, at offset 0.
    const Outcome verbose = faulted("error-status 3 255 0", {"--verbose", "info"});
    EXPECT_EQ(verbose.code, 1);
    EXPECT_NE(verbose.err.find(logged), std::string::npos) << verbose.err;
    // The first and the last place of the line are the same, so it was logged once and not for
    // each of the three attempts.
    EXPECT_EQ(verbose.err.find(logged), verbose.err.rfind(logged)) << verbose.err;

    const Outcome quiet = faulted("error-status 3 255 0", {"info"});
    EXPECT_EQ(quiet.code, 1);
    EXPECT_EQ(quiet.err.find("device:"), std::string::npos) << quiet.err;
    // Without the logged line the verbose output must equal the quiet one, so the option adds to
    // the messages and changes none of them.
    std::string expected = verbose.err;
    expected.erase(expected.find(logged), logged.size());
    EXPECT_EQ(quiet.err, expected);
}

// Bytes from the keyboard are untrusted: an active profile of 255 is no
// index into the profiles.
TEST_F(TavrinexctlFaults, AnActiveProfileOutsideTheThreeIsUnknown) {
    ok({"profile", "0"});
    // The local copy hides the method of the same name, hence the explicit this.
    hidserv::VirtualMemory memory = this->memory();
    // The same byte that the profile command sets. The value is written straight into the state
    // file, as the tool itself refuses numbers above 2.
    memory.settings[10] = 255;
    hidserv::FileIdentity identity;
    ASSERT_TRUE(hidserv::storeState(folder_ / "keyboard.state", memory, identity));
    // These commands name no profile and so depend on the active one, for reading as well as for
    // writing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--virtual", "keys"},
          std::vector<std::string>{"--virtual", "key", "A", "disable"},
          std::vector<std::string>{"--virtual", "lighting", "show"}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(outcome.code, 1) << args[1];
        EXPECT_NE(outcome.err.find("active profile"), std::string::npos) << outcome.err;
    }
    // Setting a profile does not depend on the current one, so it is the way out of this state.
    ok({"profile", "1"});
    EXPECT_EQ(ok({"profile"}).out, "1\n");
}

// A restore cut off part-way (the keyboard pulled out, a refused report)
// leaves the keyboard with part of the new file over the old configuration.
// Every later command says so and names the restore, a read still ends with
// 0 and its JSON carries it, until "rewrite" has sent the same write again.
TEST_F(TavrinexctlFaults, AnInterruptedRestoreIsToldUntilItIsWrittenAgain) {
    addMacros();
    for (const char* profile : {"0", "1", "2"}) {
        ok({"key", "--profile", profile, "A", "disable"});
    }
    const std::string newFile = (folder_ / "new file.fwc").string();
    ok({"backup", newFile});
    const hidserv::VirtualMemory restored = memory();
    const auto macros = restored.area(hidserv::Area::Macros);
    const int n = static_cast<int>(((macros[2] | macros[3] << 8) + 55) / 56);
    // The old configuration: other keys, and one long macro whose events
    // lie where the new file's macros begin.
    for (const char* profile : {"0", "1", "2"}) {
        ok({"key", "--profile", profile, "A", "default"});
    }
    for (const char* name : {"one", "two", "three", "four"}) {
        ok({"macro", "remove", name});
    }
    std::string events;
    for (int i = 0; i < 300; ++i) {
        events += std::string(i == 0 ? "" : ", ") + "B down 30, B up 30";
    }
    ok({"macro", "add", "long", events});
    const std::string oldFile = (folder_ / "old.fwc").string();
    ok({"backup", oldFile});

    struct Case {
        const char* name;
        std::string fault;
        int code;
        bool macrosDamaged;
    };
    const int macroChunk = kBeforeKeyTables + 1 + 5;
    const int profileOneTable = kBeforeKeyTables + 1 + n + 7 + 2;
    const Case cases[] = {
        {"unplugged in profile 1's table", "remove-after " + std::to_string(profileOneTable), 3,
         false},
        {"profile 1's table refused", "error-status 3 255 " + std::to_string(profileOneTable), 1,
         false},
        {"a macro chunk refused", "error-status 3 255 " + std::to_string(macroChunk), 1, true},
    };
    const std::string told = "did not end (restore from " + newFile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(faulted(c.fault, {"restore", newFile}).code, c.code);
        for (const std::vector<std::string>& read :
             {std::vector<std::string>{"info"}, {"profile"}, {"lighting", "show"}, {"keys"}}) {
            const Outcome text = run([&] {
                std::vector<std::string> line{"--virtual"};
                line.insert(line.end(), read.begin(), read.end());
                return line;
            }());
            EXPECT_EQ(text.code, 0) << text.err;
            EXPECT_NE(text.err.find(told), std::string::npos) << read[0] << "\n" << text.err;
            EXPECT_NE(text.err.find("tavrinexctl rewrite"), std::string::npos) << text.err;
            EXPECT_EQ(text.err.find("macro memory is damaged") != std::string::npos,
                      c.macrosDamaged)
                << read[0] << "\n"
                << text.err;
        }
        const Outcome json = ok({"--json", "info"});
        EXPECT_TRUE(JsonCheck(json.out).valid()) << json.out;
        EXPECT_NE(json.out.find("\"unfinishedWrite\":{\"what\":\"restore\",\"source\":\"" +
                                newFile + "\""),
                  std::string::npos)
            << json.out;
        EXPECT_NE(json.out.find("\"profiles\":[0,1,2]"), std::string::npos) << json.out;
        EXPECT_EQ(json.out.find("\"macroAreaDamaged\":true") != std::string::npos, c.macrosDamaged)
            << json.out;

        ok({"rewrite"});
        for (const auto area : {hidserv::Area::KeyTables, hidserv::Area::Macros}) {
            EXPECT_TRUE(std::ranges::equal(memory().area(area), restored.area(area)));
        }
        const Outcome after = ok({"--json", "info"});
        EXPECT_EQ(after.err, "");
        EXPECT_EQ(after.out.find("unfinishedWrite"), std::string::npos) << after.out;
        EXPECT_NE(ok({"rewrite"}).err.find("nothing to write again"), std::string::npos);
        ok({"restore", oldFile});
    }
}

// The tool killed outright in the middle of a restore: the next command
// finds the write begun and never ended, with its copy kept for the user
// alone, and sends it again.
TEST_F(TavrinexctlFaults, ARestoreKilledMidWriteIsFoundByTheNextCommand) {
    addMacros();
    const std::string file = (folder_ / "macros.fwc").string();
    ok({"backup", file});
    const hidserv::VirtualMemory restored = memory();
    ok({"macro", "remove", "one"});
    ok({"key", "B", "disable"});

    // 50 ms a report: the write takes seconds, so that the kill falls in
    // its middle even on a loaded machine.
    const pid_t pid = start({"--virtual", "restore", file}, {"HIDSERV_VIRTUAL_LATENCY_US=50000"});
    const std::filesystem::path journal = state_.path() / "tavrinex" / "journal";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The copy marks a write begun: the journal's entry is there already,
    // ended, from the changes above.
    std::filesystem::path entry;
    while (entry.empty() && std::chrono::steady_clock::now() < end) {
        std::error_code ignored;
        for (const auto& found : std::filesystem::directory_iterator(journal, ignored)) {
            if (found.path().extension() == ".fwc") {
                entry = std::filesystem::path(found.path()).replace_extension(".journal");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(entry.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // into the macro area
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_EQ(finish(pid).code, -1);

    for (const std::filesystem::path& kept :
         {entry, std::filesystem::path(entry).replace_extension(".fwc")}) {
        struct stat info {};
        ASSERT_EQ(::stat(kept.c_str(), &info), 0) << kept;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << kept;
    }
    const Outcome info = ok({"info"});
    EXPECT_NE(info.err.find("did not end (restore from " + file), std::string::npos) << info.err;
    ok({"rewrite"});
    for (const auto area : {hidserv::Area::KeyTables, hidserv::Area::Macros}) {
        EXPECT_TRUE(std::ranges::equal(memory().area(area), restored.area(area)));
    }
    EXPECT_EQ(ok({"info"}).err, "");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(entry).replace_extension(".fwc")));
}

// tavrinexctl while Tavrinex runs: the program (offscreen, on the virtual
// keyboard) on a session bus of the test's own, and the tool through it.
class TavrinexctlWithTheProgram : public Tavrinexctl {
  protected:
    // A skip in here leaves out the test body, but TearDown still runs. It then finds no program
    // to stop, and nothing to restore that was not kept.
    void SetUp() override {
        Tavrinexctl::SetUp();
        // The sanitizer stage builds the tool but not the window program.
        if (!std::filesystem::exists(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex")) {
            GTEST_SKIP() << "the program is not built in this tree";
        }
        if (bus_.address().empty()) {
            GTEST_SKIP() << "dbus-daemon could not start a session bus";
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            // A variable that was not set is kept as an empty text and later restored as one,
            // which the XDG rules treat like an unset variable.
            kept_.emplace_back(variable, std::getenv(variable) ? std::getenv(variable) : "");
        }
    }
    void TearDown() override {
        // The program is ended first, while its bus is still there: bus_ is a member and goes only
        // after TearDown.
        stopProgram(SIGTERM);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        for (const auto& [variable, value] : kept_) {
            ::setenv(variable.c_str(), value.c_str(), 1);
        }
    }

    // Starts the program on the keyboard kept in `state`; true once it owns
    // its name on the bus.
    bool startProgram(const std::filesystem::path& state) {
        const std::string program = std::string(TAVRINEX_BIN_DIR) + "/tavrinex";
        std::vector<std::string> words{program};
        // The test's own values lead the list, ahead of the inherited environment with its
        // possible entries of the same names.
        std::vector<std::string> variables{"QT_QPA_PLATFORM=offscreen", "HIDSERV_BACKEND=virtual",
                                           "HIDSERV_VIRTUAL_STATE=" + state.string()};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            variables.emplace_back(*entry);  // the first of a name counts
        }
        std::vector<char*> argv{words[0].data(), nullptr};
        std::vector<char*> envp;
        for (std::string& variable : variables) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        const std::string log = (folder_ / "program.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // Sends stderr to the log as well. The actions run in the order they were added, so this
        // must follow the opening of descriptor 1.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&program_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
            0) {
            // 0 stands for no running program, which the loop below and stopProgram both rely on.
            program_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        // Asks up to 300 times with 50 ms between, so the program has at least 15 seconds to take
        // its name. On failure the caller prints the log.
        for (int i = 0; i < 300 && program_ > 0; ++i) {
            if (nameOwned()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void stopProgram(int signal) {
        // The wait makes sure that the process is really gone when the method returns, so its
        // files can be copied or a new program started. Setting the id to 0 makes a second call,
        // as from TearDown, do nothing.
        if (program_ > 0) {
            ::kill(program_, signal);
            ::waitpid(program_, nullptr, 0);
            program_ = 0;
        }
    }
    static bool nameOwned() {
        std::FILE* answer = ::popen(
            "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
            "--method org.freedesktop.DBus.NameHasOwner org.tavrinex.Tavrinex 2>/dev/null",
            "r");
        if (answer == nullptr) {
            return false;
        }
        char line[64] = {};
        // The reply of gdbus is a tuple in text form, "(true,)" when the name has an owner. If
        // gdbus cannot run there is no output, and the answer is false.
        const bool owned = std::fgets(line, sizeof line, answer) != nullptr &&
                           std::string_view(line).starts_with("(true,)");
        ::pclose(answer);
        return owned;
    }
    // Every area of the keyboard's memory, from the program that hosts it
    // or from its state file.
    std::string dump(const std::filesystem::path& state) const {
        const std::string vkbd = std::string(TAVRINEX_BIN_DIR) + "/tavrinex-vkbd";
        // The paths are put in single quotes for the shell, so they may hold spaces but no single
        // quote.
        const std::string command =
            "HIDSERV_VIRTUAL_STATE='" + state.string() + "' '" + vkbd + "' dump all";
        std::FILE* output = ::popen(command.c_str(), "r");
        std::string text;
        char chunk[4096];
        // If the command could not be started the loop is skipped and the text stays empty, which
        // the caller must check for.
        while (output != nullptr && std::fgets(chunk, sizeof chunk, output) != nullptr) {
            text += chunk;
        }
        if (output != nullptr) {
            ::pclose(output);
        }
        return text;
    }

    testing::SessionBus bus_;
    pid_t program_ = 0;
    // The names and earlier values of the variables that a test may point to folders of its own.
    std::vector<std::pair<std::string, std::string>> kept_;
};

// Under a permissive umask every folder and file the tool and the program
// make in the XDG folders is the user's alone (macros can hold typed text,
// passwords included), while a backup the user saves elsewhere gets what
// the umask gives, as any file they save.
TEST_F(TavrinexctlWithTheProgram, FilesOfTheirOwnAreTheUsersAloneUnderAnyUmask) {
    const char* homes[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"};
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* variable : homes) {
        kept.emplace_back(variable, std::getenv(variable) ? std::getenv(variable) : "");
    }
    for (const mode_t mask : {mode_t{022}, mode_t{002}}) {
        char name[16];
        std::snprintf(name, sizeof name, "umask%03o", static_cast<unsigned>(mask));
        const std::filesystem::path root = folder_ / name;
        SCOPED_TRACE(root.string());
        for (const char* variable : homes) {
            ::setenv(variable, (root / variable).c_str(), 1);
        }
        ::setenv("HIDSERV_VIRTUAL_STATE", "", 1);  // its place under XDG_STATE_HOME
        const std::filesystem::path elsewhere = root / "Documents";
        std::filesystem::create_directories(elsewhere);
        const mode_t before = ::umask(mask);
        ok({"macro", "add", "Password", "S down 30, S up 30, E down 30, E up 0"});
        ok({"keys"});
        ok({"backup", (elsewhere / "mine.fwc").string()});
        const bool started =
            startProgram(root / "XDG_STATE_HOME" / "tavrinex" / "virtual-keyboard.state");
        if (started) {
            ok({"colours", "key", "A", "FF0000"});
            ok({"key", "G1", "macro:Password"});
            // Beside the scratch copy, where the profile manager keeps backups.
            ok({"backup", (root / "XDG_DATA_HOME" / "Vornex_MC7310" / "kept.fwc").string()});
        }
        stopProgram(SIGTERM);
        ::umask(before);
        ASSERT_TRUE(started) << TempFolder::read(folder_ / "program.log");

        for (const char* variable : homes) {
            EXPECT_EQ(moreOpenThan(root / variable, 0700, 0600), "");
        }
        for (const std::filesystem::path& file :
             {root / "XDG_CONFIG_HOME" / "Vornex_MC7310" / "registry.ini",
              root / "XDG_DATA_HOME" / "Vornex_MC7310" / "$Profile0",
              root / "XDG_DATA_HOME" / "Vornex_MC7310" / "kept.fwc",
              root / "XDG_STATE_HOME" / "tavrinex" / "virtual-keyboard.state"}) {
            EXPECT_EQ(modeOf(file), 0600u) << file;
        }
        EXPECT_EQ(modeOf(elsewhere / "mine.fwc"), 0666u & ~mask);
    }
    for (const auto& [variable, value] : kept) {
        ::setenv(variable.c_str(), value.c_str(), 1);
    }
}

// The same command lines give the same output, exit codes and keyboard
// bytes whether the tool talks to the keyboard or goes through the program.
TEST_F(TavrinexctlWithTheProgram, CommandsGiveTheSameResultThroughTheProgram) {
    const std::string backup = (folder_ / "backup.fwc").string();
    const std::vector<std::vector<std::string>> lines = {
        {"-j", "info"},
        {"profile", "1"},
        {"profile"},
        {"key", "A", "key:B"},
        {"key", "-p", "2", "G1", "mouse:left"},
        {"macro", "add", "Hello", "-r", "3", "A down 10, A up 0"},
        {"key", "G2", "macro:Hello"},
        {"keys"},
        {"--json", "macros"},
        {"lighting", "brightness", "2"},
        {"lighting", "--profile=2", "effect", "6"},
        {"lighting", "show", "-j"},
        {"colours", "mode", "3"},
        {"colours", "key", "A", "FF0000"},
        {"colours", "fill", "00FF00"},
        {"colours", "key", "Num 5", "FF0000"},
        {"colours", "key", "G1", "0000FF"},
        {"colours", "key", "0xD1", "FFFF00"},
        {"key", "Left Ctrl", "disable"},
        {"backup", backup},
        {"macro", "remove", "Hello"},
        {"restore", backup},
        {"key", "A", "key:Nothing"},
        {"keys", "--profile", "2"},
    };
    struct Results {
        std::vector<Outcome> outcomes;
        std::string memory;
    };
    // Each run has a keyboard and per-user files (the user colour files) of
    // its own.
    const auto useOwnFiles = [&](const std::string& name) {
        for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const std::filesystem::path folder = folder_ / name / variable;
            std::filesystem::create_directories(folder);
            ::setenv(variable, folder.c_str(), 1);
        }
        ::setenv("HIDSERV_VIRTUAL_STATE", (folder_ / name / "keyboard.state").c_str(), 1);
        return folder_ / name / "keyboard.state";
    };
    const auto runAll = [&](const std::filesystem::path& state) {
        Results results;
        for (std::vector<std::string> line : lines) {
            line.insert(line.begin(), "--virtual");
            results.outcomes.push_back(run(line));
        }
        results.memory = dump(state);
        return results;
    };
    // The program's start shows the keyboard's lighting, key colours
    // included, on the keyboard: both runs start from what it leaves.
    const std::filesystem::path state = useOwnFiles("resident");
    ASSERT_TRUE(startProgram(state)) << TempFolder::read(folder_ / "program.log");
    stopProgram(SIGTERM);
    std::filesystem::copy(folder_ / "resident", folder_ / "alone",
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(startProgram(state)) << TempFolder::read(folder_ / "program.log");
    const Results through = runAll(state);
    stopProgram(SIGTERM);
    const Results alone = runAll(useOwnFiles("alone"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(through.outcomes[i].code, alone.outcomes[i].code) << lines[i][0] << "\n"
                                                                    << through.outcomes[i].err;
        EXPECT_EQ(through.outcomes[i].out, alone.outcomes[i].out) << lines[i][0];
        EXPECT_EQ(through.outcomes[i].err, alone.outcomes[i].err) << lines[i][0];
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool refused = lines[i] == std::vector<std::string>{"key", "A", "key:Nothing"};
        EXPECT_EQ(alone.outcomes[i].code, refused ? 2 : 0) << lines[i][0] << "\n"
                                                           << alone.outcomes[i].err;
    }
    EXPECT_FALSE(through.memory.empty());
    // Thousands of bytes: the areas that differ are named, with where.
    std::istringstream a(alone.memory);
    std::istringstream b(through.memory);
    for (std::string left, right; std::getline(a, left) && std::getline(b, right);) {
        const auto at = std::mismatch(left.begin(), left.end(), right.begin(), right.end());
        EXPECT_TRUE(at.first == left.end() && at.second == right.end())
            << left.substr(0, left.find(':')) << " differs at character "
            << (at.first - left.begin()) << ": "
            << left.substr(static_cast<std::size_t>(at.first - left.begin()), 30) << " / "
            << right.substr(static_cast<std::size_t>(at.second - right.begin()), 30);
    }
}

// A caller whose timeout passes is told what becomes of its call: a restore
// still waiting behind another call is taken back and never written; one
// that had begun goes on in the program, the tool ends with 7 instead of
// reporting a failure, and the program logs how it ended.
TEST_F(TavrinexctlWithTheProgram, ACallerThatGivesUpIsToldWhatBecomesOfItsCall) {
    const std::string a = (folder_ / "a.fwc").string();
    const std::string b = (folder_ / "b.fwc").string();
    ok({"profile", "0"});  // the state file exists from here on
    ok({"backup", a});
    const hidserv::VirtualMemory factory = memory();
    for (const char* profile : {"0", "1", "2"}) {
        ok({"key", "--profile", profile, "A", "disable"});
    }
    ok({"backup", b});
    const hidserv::VirtualMemory changed = memory();
    ok({"restore", a});
    // The program may be writing the state file meanwhile.
    const auto holds = [&](const hidserv::VirtualMemory& expected) {
        const hidserv::LoadedState now = hidserv::loadState(folder_ / "keyboard.state");
        return now.memory && std::ranges::equal(now.memory->area(hidserv::Area::KeyTables),
                                                expected.area(hidserv::Area::KeyTables));
    };

    // About 60 ms a report: a restore takes about two seconds.
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "60000", 1);
    ::setenv("HIDSERV_DEBUG", "1", 1);
    const bool started = startProgram(folder_ / "keyboard.state");
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "0", 1);
    ::unsetenv("HIDSERV_DEBUG");
    ASSERT_TRUE(started) << TempFolder::read(folder_ / "program.log");
    const auto idle = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (run({"--virtual", "profile"}).code != 0 && std::chrono::steady_clock::now() < idle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // Behind a restore of b that runs: the restore of a is taken back.
    const pid_t first = start({"--virtual", "restore", b});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Outcome waited = run({"--virtual", "--timeout", "1", "restore", a});
    EXPECT_EQ(waited.code, 1) << waited.err;
    EXPECT_NE(waited.err.find("taken back before it began: nothing was changed"), std::string::npos)
        << waited.err;
    EXPECT_EQ(finish(first).code, 0);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_TRUE(holds(changed));

    // Begun when the time is up: it goes on, and says so.
    const Outcome gaveUp = run({"--virtual", "--timeout", "1", "restore", a});
    EXPECT_EQ(gaveUp.code, 7) << gaveUp.err;
    EXPECT_NE(gaveUp.err.find("the change had begun and goes on in Tavrinex"), std::string::npos)
        << gaveUp.err;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!holds(factory) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(holds(factory));
    const auto logged = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string log;
    while (log.find("whose caller gave up waiting, ended with exit code 0") == std::string::npos &&
           std::chrono::steady_clock::now() < logged) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log = TempFolder::read(folder_ / "program.log");
    }
    EXPECT_NE(log.find("whose caller gave up waiting, ended with exit code 0"), std::string::npos)
        << log;
}

// Right after its start, and again after each change, the program reads
// the whole keyboard: a command meanwhile waits for that read to end
// instead of being sent away to try again (exit 6).
TEST_F(TavrinexctlWithTheProgram, ACommandWaitsForTheProgramsReadOfTheKeyboard) {
    ok({"profile", "0"});  // the state file exists from here on
    // About 20 ms a report: each read of the whole keyboard takes a second.
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "20000", 1);
    const bool started = startProgram(folder_ / "keyboard.state");
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "0", 1);
    ASSERT_TRUE(started) << TempFolder::read(folder_ / "program.log");
    ok({"profile"});
    ok({"key", "A", "disable"});
    const Outcome keys = ok({"keys"});
    EXPECT_NE(keys.out.find("A  disable\n"), std::string::npos) << keys.out;
    ok({"key", "A", "default"});
}

// The program ended by force in the middle of a call: the tool says so and
// ends with an error at once instead of waiting out its timeout.
TEST_F(TavrinexctlWithTheProgram, AProgramKilledMidCallIsToldAtOnce) {
    const std::filesystem::path state = folder_ / "resident.state";
    ASSERT_TRUE(startProgram(state)) << TempFolder::read(folder_ / "program.log");
    // The keyboard's next answer comes 20 s late: the call is under way.
    const std::string vkbd = std::string(TAVRINEX_BIN_DIR) + "/tavrinex-vkbd";
    // Sends the fault to the keyboard that the running program hosts: one answer is held back for
    // 20000000 microseconds. A result of 0 shows that it was accepted.
    ASSERT_EQ(std::system(("HIDSERV_VIRTUAL_STATE='" + state.string() + "' '" + vkbd +
                           "' fault delay 1 20000000")
                              .c_str()),
              0);
    // Started without waiting, since the program has to be killed while the tool is still waiting
    // for its answer.
    const pid_t tool = start({"--virtual", "info"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Taken before the kill, so the measured time covers the end of the program as well as the
    // tool's reaction.
    const auto killed = std::chrono::steady_clock::now();
    // SIGKILL cannot be caught, so the program has no chance to answer the call or to take leave;
    // the tool must notice the loss by itself.
    stopProgram(SIGKILL);
    const Outcome outcome = finish(tool);
    const auto took = std::chrono::steady_clock::now() - killed;
    EXPECT_EQ(outcome.code, 1) << outcome.err;
    // The message is checked besides the code, because 1 is also the code for a timeout.
    EXPECT_NE(outcome.err.find("Tavrinex ended"), std::string::npos) << outcome.err;
    // Far below the delay and the tool's own timeout of 60 s.
    EXPECT_LT(took, std::chrono::seconds(10));
}

}  // namespace
}  // namespace tavrinex
