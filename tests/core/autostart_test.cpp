// Starting at login: the user's entry overrides the system's, both ways of
// switching an entry off are honoured, and the switch writes an entry that
// starts the program hidden, whatever its path holds.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/autostart.h"
#include "support/temp_folder.h"

namespace tavrinex::platform {
namespace {

using testing::TempFolder;

// The extra text follows directly after the [Desktop Entry] keys, so a bare "Hidden=true" belongs
// to that group, while text that begins with its own header opens another. The temporary stream
// closes at the end of the statement, so the file is complete on return.
void writeEntry(const std::filesystem::path& folder, const std::string& extra) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / kAutostartEntryName)
        << "[Desktop Entry]\nType=Application\nExec=tavrinex /Start\n"
        << extra;
}

TEST(Autostart, TheUsersEntryDecidesOverTheSystems) {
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
        // The system entry goes into the second folder and the first is never created, so the
        // search has to continue past a folder that does not exist.
        AutostartFolders folders{folder / "user", {folder / "etc1", folder / "etc2"}};
        // An empty string still writes an entry, one with no extra keys; only nullptr leaves it
        // out.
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
    // Neither level of the user's folder exists yet, so the switch has to create both.
    AutostartFolders folders{folder / "config" / "autostart", {folder / "etc"}};
    writeEntry(folder / "etc", "");
    const std::filesystem::path program = "/opt/my apps/tavrinex";

    // The system entry is enabled, so merely having no user entry would leave autostart on;
    // switching off needs a user entry that overrides it.
    ASSERT_TRUE(setAutostart(folders, false, program));
    EXPECT_FALSE(autostartEnabled(folders));
    ASSERT_TRUE(setAutostart(folders, true, program));
    EXPECT_TRUE(autostartEnabled(folders));
    const std::string entry = TempFolder::read(folders.user / kAutostartEntryName);
    // The path contains a space. Without the quotes, Exec would name /opt/my as the program and
    // pass the rest as an argument.
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/tavrinex\" /Start\n"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("Hidden"), std::string::npos) << entry;
}

}  // namespace
}  // namespace tavrinex::platform
