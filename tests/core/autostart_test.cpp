// Starting at login: the user's entry overrides the system's, both ways of
// switching an entry off are honoured, and the switch writes an entry that
// starts the program hidden, whatever its path holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/autostart.h"
#include "support/temp_folder.h"

namespace tavrinex::platform {
namespace {

using testing::TempFolder;

// Replaces an entry already in the folder. The extra text lands after the Exec line, so a bare
// "Hidden=true\n" still belongs to the [Desktop Entry] group, while text that opens with its own
// group header puts its keys there instead. The unnamed stream closes at the end of the statement,
// so the entry is complete on disk when this returns.
void writeEntry(const std::filesystem::path& folder, const std::string& extra) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / kAutostartEntryName)
        << "[Desktop Entry]\nType=Application\nExec=tavrinex /Start\n"
        << extra;
}

TEST(Autostart, TheUsersEntryDecidesOverTheSystems) {
    // An empty string is not the same as nullptr here: it gives an entry with the common lines
    // only, which counts as switched on.
    const struct {
        const char* name;
        const char* system;  // nullptr: no system entry
        const char* user;    // nullptr: no user entry
        bool enabled;
    } cases[] = {
        {"no entry at all", nullptr, nullptr, false},
        {"the package's entry", "", nullptr, true},
        {"switched off by the person", "", "Hidden=true\n", false},
        {"switched off the GNOME way", "", "X-GNOME-Autostart-enabled=false\n", false},
        {"a user entry without a system one", nullptr, "", true},
        {"a system entry switched off", "Hidden=true\n", nullptr, false},
        {"a key of another group", "", "[Desktop Action x]\nHidden=true\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // Only etc2 ever gets a system entry and etc1 is never created, so the lookup has to go
        // past a missing folder to the next one.
        AutostartFolders folders{folder / "user", {folder / "etc1", folder / "etc2"}};
        if (c.system != nullptr) {
            writeEntry(folder / "etc2", c.system);
        }
        if (c.user != nullptr) {
            writeEntry(folder / "user", c.user);
        }
        EXPECT_EQ(autostartEnabled(folders), c.enabled);
    }
}

TEST(Autostart, TheSwitchWritesTheUsersEntry) {
    TempFolder folder;
    AutostartFolders folders{folder / "config" / "autostart", {folder / "etc"}};
    writeEntry(folder / "etc", "");
    const std::filesystem::path program = "/opt/my apps/tavrinex";

    // The system entry stays in place and switched on, so off can only come from what is written
    // to the user's folder. Switching on afterwards must undo that, hence the check below that no
    // Hidden key is left.
    ASSERT_TRUE(setAutostart(folders, false, program));
    EXPECT_FALSE(autostartEnabled(folders));
    ASSERT_TRUE(setAutostart(folders, true, program));
    EXPECT_TRUE(autostartEnabled(folders));
    const std::string entry = TempFolder::read(folders.user / kAutostartEntryName);
    // The path holds a space; without the quotes, Exec would split it into a program "/opt/my" and
    // an argument.
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/tavrinex\" /Start\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("Hidden"), std::string::npos) << entry;
}

// What a session starts at login from the entries under `configHome` (the
// units systemd's autostart generator makes of them); empty when it made none.
std::vector<std::string> unitsStartedAtLogin(const std::filesystem::path& generator,
                                             const std::filesystem::path& configHome,
                                             const std::filesystem::path& out) {
    std::filesystem::create_directories(out);
    // The generator takes three output folders, for normal, early and late units; giving the same
    // one each time gathers all units in one place.
    std::vector<std::string> words = {generator.string(), out.string(), out.string(), out.string()};
    // The child gets this environment alone, so the login entries and desktop settings of whoever
    // runs the test have no influence.
    std::vector<std::string> environment = {
        "XDG_CONFIG_HOME=" + configHome.string(),
        "XDG_CONFIG_DIRS=" + (out / "no-system-entries").string(), "PATH=/usr/bin:/bin"};
    // These pointers lead into the strings of words, which must stay alive and unchanged until the
    // spawn; the list has to end in a null pointer.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: pid is only valid after a successful spawn, and the exit status only has
    // a meaning after a normal exit.
    if (started != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        // An empty result is also a valid answer, so a failed run has to be reported here or the
        // caller expecting no units would pass.
        ADD_FAILURE() << "the autostart generator did not run";
        return {};
    }
    std::vector<std::string> units;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        if (entry.path().extension() == ".service") {
            units.push_back(entry.path().filename().string());
        }
    }
    return units;
}

// Left behind when the program is removed, the person's entry starts
// nothing; with the program there it starts it.
TEST(Autostart, TheUsersEntryStartsOnlyAProgramThatIsThere) {
    const std::filesystem::path generator =
        "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";
    if (::access(generator.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "no " << generator << " (package systemd)";
    }
    TempFolder folder;
    AutostartFolders folders{folder / "config" / "autostart", {}};
    const std::filesystem::path program = folder / "my apps" / "tavrinex";
    ASSERT_TRUE(setAutostart(folders, true, program));

    // Each run has its own output folder, so units of one cannot be counted in the other.
    EXPECT_TRUE(unitsStartedAtLogin(generator, folder / "config", folder / "gone").empty());
    std::filesystem::create_directories(program.parent_path());
    folder.write("my apps/tavrinex", "#!/bin/sh\n");
    // A newly written file is not executable, and the generator passes over a program that cannot
    // be executed.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // The generator builds the unit's name from the entry's file name, so a change of
    // kAutostartEntryName changes this too.
    EXPECT_EQ(unitsStartedAtLogin(generator, folder / "config", folder / "there"),
              std::vector<std::string>{"app-org.tavrinex.Tavrinex@autostart.service"});
}

}  // namespace
}  // namespace tavrinex::platform
