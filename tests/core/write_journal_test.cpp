// The write journal: its entry's text form read back whole, anything the
// format does not allow refused, and the files a write leaves behind.
#include "app/write_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/atomic_file.h"
#include "support/temp_folder.h"

namespace tavrinex {
namespace {

using app::JournalEntry;

TEST(WriteJournalEntry, EveryValueTheFormatAllowsReadsBackAsWritten) {
    std::string everyByte;
    // Byte 0 is left out; every other byte value must survive the round trip, including line ends,
    // the percent sign and bytes above 127.
    for (int c = 1; c < 256; ++c) {
        everyByte += static_cast<char>(c);
    }
    // The entries also cover an empty profile list, profiles out of ascending order, which must
    // come back in the order given, and a line break inside the time text.
    const JournalEntry entries[] = {
        {"restore", "/home/a/B.fwc", {0, 1, 2}, "2024-05-01 14:03:22", false},
        {"key", "A disable on profile 2", {2}, "", true},
        {"apply", "", {}, "then", false},
        {"macro add", everyByte, {2, 0}, "100% sure\nand a line", false},
    };
    for (const JournalEntry& entry : entries) {
        SCOPED_TRACE(entry.what);
        const std::string text = app::formatJournalEntry(entry);
        const std::optional<JournalEntry> read = app::parseJournalEntry(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(read->what, entry.what);
        EXPECT_EQ(read->source, entry.source);
        EXPECT_EQ(read->profiles, entry.profiles);
        EXPECT_EQ(read->began, entry.began);
        EXPECT_EQ(read->ended, entry.ended);
    }
}

TEST(WriteJournalEntry, AnythingElseIsNoEntry) {
    const std::string good =
        "tavrinex write journal 1\nwhat=restore\nsource=/a%25b\nprofiles=0,1,2\nbegan=x\n"
        "state=begun\n";
    // Checked first, so that the refusals below come from what each text changes and not from a
    // mistake in the common form.
    ASSERT_TRUE(app::parseJournalEntry(good).has_value());
    // Keys of a later version are stepped over.
    EXPECT_TRUE(app::parseJournalEntry(good + "extra=1\n").has_value());
    const std::string line = "tavrinex write journal 1\n";
    // The first line must match exactly, "what" and "state" are required, and no key may appear
    // twice. Profiles are 0 to 2, without repeats, leading zeros or a trailing comma. A percent
    // sign needs two upper-case hex digits after it, and a raw tab is refused. The last text has a
    // source of 8193 characters, which is too long.
    const std::string bad[] = {
        "",
        line,
        "tavrinex write journal 2\nwhat=restore\nstate=begun\n",
        good.substr(0, good.size() - 1),  // cut inside the last line
        line + "what=restore\n",          // no state
        line + "state=begun\n",           // no what
        line + "what=\nstate=begun\n",
        line + "what=restore\nstate=done\n",
        line + "what=restore\nwhat=key\nstate=begun\n",
        line + "what=restore\nstate=begun\nprofiles=3\n",
        line + "what=restore\nstate=begun\nprofiles=-1\n",
        line + "what=restore\nstate=begun\nprofiles=0,0\n",
        line + "what=restore\nstate=begun\nprofiles=0,\n",
        line + "what=restore\nstate=begun\nprofiles=01\n",
        line + "what=restore\nstate=begun\nsource=%4\n",
        line + "what=restore\nstate=begun\nsource=%zz\n",
        line + "what=restore\nstate=begun\nsource=%0a\n",  // upper-case digits only
        line + "what=restore\nstate=begun\nsource=a\tb\n",
        line + "what=restore\nstate=begun\nno equals sign\n",
        line + "what=restore\nstate=begun\nsource=" + std::string(8193, 'x') + "\n",
    };
    for (const std::string& text : bad) {
        EXPECT_FALSE(app::parseJournalEntry(text).has_value()) << text;
    }
}

TEST(WriteJournal, AWriteIsUnfinishedUntilItEndsAndItsFilesAreTheUsersAlone) {
    testing::TempFolder folder;
    // Neither folder exists yet, so beginning a write has to create them.
    const std::filesystem::path place = folder.path() / "not yet" / "journal";
    app::WriteJournal journal(place, "virtual/../x");
    EXPECT_EQ(journal.entryFile().parent_path(), place);  // the name stays inside
    EXPECT_FALSE(journal.unfinished().has_value());

    const std::string image = "the configuration";
    // The start time is passed empty and the journal fills it in, as the check on "began" below
    // shows.
    ASSERT_EQ(
        journal.begin({"restore", "/a/B.fwc", {0, 1, 2}, "", false},
                      std::span(reinterpret_cast<const std::uint8_t*>(image.data()), image.size())),
        app::JournalWrite::Written);
    // The entry and the copy hold the user's configuration, so both must be readable and writable
    // by the owner and closed to everyone else.
    for (const std::filesystem::path& file : {journal.entryFile(), journal.copyFile()}) {
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
    const std::optional<JournalEntry> open = journal.unfinished();
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->source, "/a/B.fwc");
    EXPECT_FALSE(open->began.empty());
    EXPECT_EQ(journal.copy(), image);
    EXPECT_NE(app::describeJournalEntry(*open).find("restore from /a/B.fwc, begun "),
              std::string::npos);

    // Ending removes the copy but keeps the entry, now marked as ended. The entry file's existence
    // alone therefore does not mean that a write was cut off; its state has to be read.
    ASSERT_EQ(journal.end(), app::JournalWrite::Written);
    EXPECT_FALSE(journal.unfinished().has_value());
    EXPECT_FALSE(std::filesystem::exists(journal.copyFile()));
    const std::optional<std::string> ended = platform::readWholeFile(journal.entryFile());
    ASSERT_TRUE(ended.has_value());
    EXPECT_NE(ended->find("state=ended\n"), std::string::npos);

    // A damaged entry is ignored, not taken for a write.
    ASSERT_TRUE(platform::writeFileAtomically(journal.entryFile(), "garbage"));
    EXPECT_FALSE(journal.unfinished().has_value());
}

// Each USB keyboard the library can name keeps its own journal: a write
// cut off on one is not offered on another one plugged in after it.
TEST(WriteJournal, EachNamedKeyboardHasItsOwn) {
    testing::TempFolder folder;
    // The value is copied, and an unset variable is told from an empty one, so that the loop at
    // the end can bring back either.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> backend = saved("HIDSERV_BACKEND");
    const std::optional<std::string> state = saved("XDG_STATE_HOME");
    ::unsetenv("HIDSERV_BACKEND");
    ::setenv("XDG_STATE_HOME", folder.path().c_str(), 1);
    // With XDG_STATE_HOME pointing into the temporary folder, the paths asked for below stay away
    // from the user's own journals.
    const std::filesystem::path place = folder.path() / "tavrinex" / "journal";
    const auto entry = [](std::string_view name) {
        return app::WriteJournal::forThisKeyboard(name).entryFile();
    };
    // A keyboard without a name falls back to one common file. Named ones get a file in the same
    // folder, and the same name must lead to the same file each time, or a cut-off write would not
    // be found again.
    EXPECT_EQ(entry(""), place / "usb.journal");
    EXPECT_EQ(entry("serial:0001A7").parent_path(), place);
    EXPECT_EQ(entry("serial:0001A7"), entry("serial:0001A7"));
    EXPECT_NE(entry("serial:0001A7"), entry("serial:0001A8"));
    EXPECT_NE(entry("port:/sys/devices/usb1/1-3"), entry(""));
    // The checks above are EXPECTs, which do not leave the test, so the variables are restored
    // even when one of them fails.
    for (const auto& [name, value] :
         {std::pair{"HIDSERV_BACKEND", backend}, {"XDG_STATE_HOME", state}}) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
}

}  // namespace
}  // namespace tavrinex
