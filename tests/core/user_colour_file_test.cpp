// The user colour files: defaults, the reading of values that do not parse,
// the written texts, the first-run preparation and the shipped template.
#include "lighting/user_colour_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "app/app_paths.h"
#include "app/language_texts.h"
#include "lighting/lighting_state.h"
#include "lighting/user_modes.h"
#include "model/key_tables.h"
#include "platform/private_profile.h"
#include "support/child_processes.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace tavrinex::lighting {
namespace {

using tavrinex::testing::TempFolder;

class UserColourFile : public ::testing::Test {
  protected:
    // The paths are built as for the program in the binary folder, so the template read is the
    // shipped one. Only then is the per-user folder moved into the temporary folder: buildAppPaths
    // gives a whole new set of paths and would overwrite an earlier change.
    void SetUp() override {
        appPaths() = buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
        appPaths().perUserFolder = folder_.path() / "Vornex_MC7310";
        std::filesystem::create_directories(appPaths().perUserFolder);
    }
    void TearDown() override { tavrinex::testing::resetProcessState(); }

    TempFolder folder_;
};

TEST_F(UserColourFile, PathsFollowTheProfileNumber) {
    EXPECT_EQ(userColourFile(2), appPaths().perUserFolder / "UserDengColor_2.userd");
    EXPECT_EQ(userColourTemplate(),
              std::filesystem::path(TAVRINEX_BIN_DIR) / "Skins" / "UserDengColor_3.userd");
}

// A number that does not parse or is out of range falls back to its own part of the default, red
// with the flag set, while its neighbours keep their values. "x,-4,3,0" becomes 255,0,3 with the
// flag off. "1;2;3;0" has no commas, so no part of it parses and the entire default comes back.
TEST_F(UserColourFile, KeyEntriesReadEachNumberOnItsOwn) {
    struct Case {
        const char* value;  // nullptr: the key is missing
        KeyEntry expected;
    };
    const Case cases[] = {
        {nullptr, {kRed, true}},
        {"18,52,86,0", {makeColour(18, 52, 86), false}},
        {" 1 , 2 ,3, 7", {makeColour(1, 2, 3), true}},  // any non-zero flag is base
        {"", {kRed, true}},
        {"0,0,255", {makeColour(0, 0, 255), true}},     // the flag missing
        {"300,2,3,0", {makeColour(255, 2, 3), false}},  // out of range: default red
        {"x,-4,3,0", {makeColour(255, 0, 3), false}},
        {"1;2;3;0", {makeColour(255, 0, 0), true}},
        {"9,8,7,0,extra", {makeColour(9, 8, 7), false}},
    };
    // Each case gets an LED number of its own, so no value is overwritten by the next one. The
    // first case writes nothing, which leaves LED 0 truly missing from the file.
    int led = 0;
    for (const Case& c : cases) {
        if (c.value != nullptr) {
            platform::iniWriteString(userColourFile(1), "Mode2", std::to_string(led), c.value);
        }
        EXPECT_EQ(ReadKeyEntry(1, 2, led), c.expected) << (c.value ? c.value : "(missing)");
        ++led;
    }
}

TEST_F(UserColourFile, WritesKeyEntriesAndModeSettingsAsDecimalTexts) {
    WriteKeyEntry(0, 3, 37, makeColour(0x12, 0x34, 0x56), false);
    EXPECT_EQ(platform::iniReadString(userColourFile(0), "Mode3", "37", "", 64), "18,52,86,0");

    writeModeSettings(0, 3, {1, makeColour(1, 2, 3), makeColour(4, 5, 6)});
    // The whole file is compared, so this also fixes the order of the lines, the missing spaces
    // around the equals sign and the single section shared by key entries and mode settings.
    EXPECT_EQ(TempFolder::read(userColourFile(0)),
              "[Mode3]\n37=18,52,86,0\ntool=1\njcolor=1,2,3\ncolor=4,5,6\n");
    const ModeSettings read = readModeSettings(0, 3);
    EXPECT_EQ(read.tool, 1);
    EXPECT_EQ(read.baseColour, makeColour(1, 2, 3));
    EXPECT_EQ(read.brushColour, makeColour(4, 5, 6));
}

TEST_F(UserColourFile, MissingOrBadValuesReadAsDefaults) {
    EXPECT_EQ(ReadPresentMode(0), 0);
    // A mode without a stored name is shown by its number.
    EXPECT_EQ(ReadModeName(0, 5), "0");
    const ModeSettings none = readModeSettings(0, 5);
    EXPECT_EQ(none.tool, 0);
    EXPECT_EQ(none.baseColour, kBlack);
    EXPECT_EQ(none.brushColour, kBlack);

    struct Case {
        const char* mode;
        int expected;
    };
    // The accepted numbers are those of the ten modes, 0 to 9. Anything else reads as mode 0,
    // while blanks around a number do no harm.
    for (const Case& c : {Case{"4", 4}, Case{"9", 9}, Case{"12", 0}, Case{"-1", 0}, Case{"two", 0},
                          Case{" 3 ", 3}}) {
        platform::iniWriteString(userColourFile(0), "PRESENTMODE", "mode", c.mode);
        EXPECT_EQ(ReadPresentMode(0), c.expected) << c.mode;
    }
    platform::iniWriteString(userColourFile(0), "Mode1", "tool", "5");
    platform::iniWriteString(userColourFile(0), "Mode1", "jcolor", "10,abc,30");
    const ModeSettings bad = readModeSettings(0, 1);
    EXPECT_EQ(bad.tool, 0);
    // The default is black here, so the unreadable middle number becomes 0 and the other two are
    // kept.
    EXPECT_EQ(bad.baseColour, makeColour(10, 0, 30));
}

TEST_F(UserColourFile, PreparingCompletesAFirstRunKilledPartWay) {
    const std::string templateText = TempFolder::read(userColourTemplate());
    ASSERT_FALSE(templateText.empty());
    // The name carries the id of a process that has ended. That is how an abandoned temporary is
    // told from one still being written, which further down carries this test's own id.
    const std::string leftover =
        ".UserDengColor_1.userd.tmp-" + std::to_string(testing::endedProcessId()) + "-0123456789";
    // Each state a run killed at some point leaves: before the folder, after
    // it, after each copy (one with its temporary written but not renamed).
    struct Case {
        const char* name;
        bool folder;
        int copied;  // working files present before
        bool temporary;
    };
    for (const Case& c :
         {Case{"nothing", false, 0, false}, Case{"empty folder", true, 0, false},
          Case{"one copied", true, 1, false}, Case{"one copied, second cut off", true, 1, true},
          Case{"two copied", true, 2, false}}) {
        SCOPED_TRACE(c.name);
        // SetUp has already made the folder and earlier cases have filled it, so each case first
        // clears everything and then builds just the state it names.
        std::filesystem::remove_all(appPaths().perUserFolder);
        if (c.folder) {
            std::filesystem::create_directories(appPaths().perUserFolder);
        }
        for (int p = 0; p < c.copied; ++p) {
            TempFolder::writeAt(userColourFile(p), templateText);
        }
        if (c.temporary) {
            // Forty characters of the template stand for a copy cut off in the middle. Preparing
            // must not take them for a working file, and must remove them.
            TempFolder::writeAt(appPaths().perUserFolder / leftover, templateText.substr(0, 40));
        }
        PrepareUserColourFolder();
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(TempFolder::read(userColourFile(p)), templateText) << p;
        }
        EXPECT_FALSE(std::filesystem::exists(appPaths().perUserFolder / leftover));
    }

    // Files that exist are the person's own: a changed one stays, and so does
    // a temporary being written by a process that runs.
    const std::string live = ".UserDengColor_0.userd.tmp-" + std::to_string(::getpid()) + "-abc";
    TempFolder::writeAt(appPaths().perUserFolder / live, "x");
    WriteModeName(0, 0, "Mine");
    std::filesystem::remove(userColourFile(2));
    PrepareUserColourFolder();
    EXPECT_EQ(ReadModeName(0, 0), "Mine");
    EXPECT_EQ(TempFolder::read(userColourFile(2)), templateText);
    EXPECT_TRUE(std::filesystem::exists(appPaths().perUserFolder / live));

    // Unlike preparing, copying the template replaces a file that exists, so the name "Mine" is
    // lost here.
    CopyUserColourTemplate(0);
    EXPECT_EQ(TempFolder::read(userColourFile(0)), templateText);
}

// Without a template the three working files are still created, but empty. Reads from them then
// give the defaults that the tests above fix.
TEST_F(UserColourFile, AMissingTemplateGivesEmptyWorkingFiles) {
    std::filesystem::remove_all(appPaths().perUserFolder);
    appPaths().userColourPrefix = folder_.path() / "nowhere" / "UserDengColor_";
    PrepareUserColourFolder();
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(std::filesystem::exists(userColourFile(p)));
        EXPECT_EQ(TempFolder::read(userColourFile(p)), "");
    }
}

// The shipped template: ten named modes, each with its tool and colours and
// a well-formed entry for every key that has a button, Fn and the key
// without a light.
TEST_F(UserColourFile, TemplateDefinesTenCompleteModes) {
    const std::filesystem::path file = userColourTemplate();
    EXPECT_EQ(platform::iniReadString(file, "PRESENTMODE", "mode", "", 16), "0");
    std::set<std::string> names;
    for (int m = 0; m < kUserModeCount; ++m) {
        SCOPED_TRACE(m);
        const std::string name =
            platform::iniReadString(file, "MODENAME", std::to_string(m), "", 64);
        EXPECT_FALSE(name.empty());
        names.insert(name);
        const std::string section = "Mode" + std::to_string(m);
        for (const char* key : {"tool", "jcolor", "color"}) {
            EXPECT_NE(platform::iniReadString(file, section, key, "", 64), "") << key;
        }
        std::vector<int> leds{model::kFnLed};
        for (const model::KeyButton& button : model::keyButtonTable()) {
            leds.push_back(button.led);
        }
        for (int led : leds) {
            const std::string value =
                platform::iniReadString(file, section, std::to_string(led), "", 64);
            int r = -1, g = -1, b = -1, flag = -1;
            char rest = 0;
            // The trailing %c catches anything after the fourth number: "1,2,3,0" gives 4,
            // "1,2,3,0x" gives 5 and "1,2,3" gives 3. The numbers start at -1, so one that was not
            // read also fails the range checks below.
            EXPECT_EQ(std::sscanf(value.c_str(), "%d,%d,%d,%d%c", &r, &g, &b, &flag, &rest), 4)
                << led << "=" << value;
            EXPECT_TRUE(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255)
                << led << "=" << value;
            EXPECT_TRUE(flag == 0 || flag == 1) << led << "=" << value;
        }
    }
    // A set drops duplicates, so ten entries mean that all ten names differ.
    EXPECT_EQ(names.size(), 10u);
}

// The template's mode names are shown in the language the program speaks,
// without a byte of the files changing; a name the person gave stays.
TEST_F(UserColourFile, DefaultModeNamesShowInTheLanguageAndGivenNamesStay) {
    const char* saved = std::getenv("LANGUAGE");
    // Copied at once, as the setenv calls below may invalidate the pointer from getenv.
    const std::string before = saved != nullptr ? saved : "";
    PrepareUserColourFolder();
    WriteModeName(0, 3, "Minha cor");
    WriteModeName(0, 4, "Teclado num\xC3\xA9rico");  // a default name, typed in Portuguese
    // Both files are read after the names are written and before any language is chosen, so the
    // comparison at the end shows that displaying a name leaves the file alone.
    const std::string file0 = TempFolder::read(userColourFile(0));
    const std::string file1 = TempFolder::read(userColourFile(1));

    ::setenv("LANGUAGE", "pt_BR", 1);
    // Index 1 is Portuguese and 0 is English, also in the GetLightText calls below. Stopping here
    // keeps a language that did not switch from showing up as ten wrong names.
    ASSERT_EQ(GetLanguageIndex(), 1);
    for (int mode = 0; mode < kUserModeCount; ++mode) {
        SCOPED_TRACE(mode);
        // The template names each mode by its English name.
        EXPECT_EQ(platform::iniReadString(userColourTemplate(), "MODENAME", std::to_string(mode),
                                          "", 256),
                  GetLightText("UserMode" + std::to_string(mode), 0));
        EXPECT_EQ(userModeDisplayName(1, mode), GetLightText("UserMode" + std::to_string(mode), 1));
    }
    EXPECT_EQ(userModeDisplayName(0, 0), "Branco puro");
    EXPECT_EQ(userModeDisplayName(0, 3), "Minha cor");

    ::setenv("LANGUAGE", "en", 1);
    EXPECT_EQ(userModeDisplayName(0, 0), "Pure White");
    EXPECT_EQ(userModeDisplayName(0, 3), "Minha cor");
    // The file holds the Portuguese default name for mode 4. It is recognised as a default and
    // shown in English, whereas "Minha cor" matches no default and stays in both languages.
    EXPECT_EQ(userModeDisplayName(0, 4), "Number Pad");

    EXPECT_EQ(TempFolder::read(userColourFile(0)), file0);
    EXPECT_EQ(TempFolder::read(userColourFile(1)), file1);
    ::setenv("LANGUAGE", before.c_str(), 1);
}

}  // namespace
}  // namespace tavrinex::lighting
