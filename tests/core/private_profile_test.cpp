#include "platform/private_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/ini_document.h"
#include "support/child_processes.h"
#include "support/temp_folder.h"

namespace tavrinex::platform {
namespace {

using tavrinex::testing::TempFolder;

// The odd spacing, quoting and repeats are deliberate, because expected values in two tests depend
// on them. "[screen]" repeats "[Screen]" in another case, so its key Later must stay unreachable,
// while "twice" repeats "Twice" inside one section.
constexpr char kSample[] =
    "; skin layout\n"
    "[Screen]\n"
    "Main = main.png \n"
    "Empty=\n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Unbalanced=\"open\n"
    "Inner=a \"b\" c\n"
    "Twice=first\n"
    "twice=second\n"
    "Number= 42px\n"
    "Negative=-7\n"
    "NoDigits=abc\n"
    "no equals sign here\n"
    "[screen]\n"
    "Later=hidden by the first section of the same name\n"
    "[Other]\n"
    "Main=other\n";

// One lookup in the sample and the exact text it must return, blanks included.
struct ReadCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

TEST(PrivateProfile, ReadsLikeTheWindowsFunctions) {
    TempFolder folder;
    const auto file = folder.write("layout.ini", kSample);
    const ReadCase cases[] = {
        {"Screen", "Main", "d", "main.png"},      // blanks around the value go
        {"SCREEN", "MAIN", "d", "main.png"},      // names ignore case
        {"Screen", "Empty", "d", ""},             // present but empty: empty, not the default
        {"Screen", "Missing", "dflt", "dflt"},    // missing key: the default
        {"Screen", "Missing", "dflt  ", "dflt"},  // ... without its trailing blanks
        {"Nowhere", "Main", "dflt", "dflt"},      // missing section
        {"Screen", "Quoted", "d", "  spaced  "},  // one pair of quotes goes, inside stays
        {"Screen", "Single", "d", "x"},
        {"Screen", "Unbalanced", "d", "\"open"},  // unmatched quote stays
        {"Screen", "Inner", "d", "a \"b\" c"},
        {"Screen", "Twice", "d", "first"},  // the first key of a name wins
        {"Screen", "Later", "d", "d"},      // only the first section of a name is read
        {"Other", "Main", "d", "other"},
    };
    for (const ReadCase& c : cases) {
        // Names the section and key in a failure message, since all rows share the same assertion
        // line.
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(iniReadString(file, c.section, c.key, c.defaultValue, 260), c.expected);
    }
    // A file that does not exist reads like a missing key and yields the default.
    EXPECT_EQ(iniReadString(folder / "absent.ini", "Screen", "Main", "#Error", 260), "#Error");
}

// The size counts wide characters and includes the terminator, so 260 leaves room for 259. "Wide"
// has 258 letters plus one accented character, which is 259 units and fits although it takes 260
// bytes in UTF-8. "Pair" would need 258 + 2 = 260 units, so its last character is dropped whole.
TEST(PrivateProfile, ReadsAreCutToTheBuffer) {
    TempFolder folder;
    const std::string longValue(300, 'x');
    // "é" is two bytes in UTF-8 but one wide character; "𝄞" is two wide characters.
    const auto file = folder.write(
        "cut.ini", "[S]\nLong=" + longValue + "\nWide=" + std::string(258, 'a') + "\xC3\xA9" +
                       "tail\nPair=" + std::string(258, 'a') + "\xF0\x9D\x84\x9E\n");
    EXPECT_EQ(iniReadString(file, "S", "Long", "", 260), std::string(259, 'x'));
    EXPECT_EQ(iniReadString(file, "S", "Long", "", 2047), longValue);
    EXPECT_EQ(iniReadString(file, "S", "Wide", "", 260), std::string(258, 'a') + "\xC3\xA9");
    // A character that needs two wide units never gets split in half.
    EXPECT_EQ(iniReadString(file, "S", "Pair", "", 260), std::string(258, 'a'));
    // A size of 1 holds only the terminator, which leaves an empty string.
    EXPECT_EQ(iniReadString(file, "S", "Long", "", 1), "");
    // The default is cut by the same limit as a stored value.
    EXPECT_EQ(iniReadString(file, "S", "Missing", std::string(300, 'd'), 260),
              std::string(259, 'd'));
}

TEST(PrivateProfile, ReadsWholeNumbers) {
    TempFolder folder;
    const auto file = folder.write("n.ini", kSample);
    // Leading blanks are skipped and parsing stops at the first non-digit, so " 42px" gives 42.
    EXPECT_EQ(iniReadInt(file, "Screen", "Number", 5), 42);
    EXPECT_EQ(iniReadInt(file, "Screen", "Negative", 5), -7);
    // The default stands in only for a missing key. A key that is present but holds no digits, or
    // nothing at all, gives 0.
    EXPECT_EQ(iniReadInt(file, "Screen", "NoDigits", 5), 0);
    EXPECT_EQ(iniReadInt(file, "Screen", "Empty", 5), 0);
    EXPECT_EQ(iniReadInt(file, "Screen", "Missing", 5), 5);
    const auto huge = folder.write("h.ini", "[S]\nBig=99999999999999999999999\n");
    // Too large a number stops at the largest 32-bit int instead of wrapping around.
    EXPECT_EQ(iniReadInt(huge, "S", "Big", 0), 2147483647);
}

TEST(PrivateProfile, ReadsUtf16AndByteOrderMarkedFiles) {
    TempFolder folder;
    // "[T]\r\nK=Olá\r\n" in UTF-16LE with its byte-order mark.
    std::string wide = "\xFF\xFE";
    // Going through u16string leaves out the literal's terminating null, which a loop over the
    // array itself would write to the file.
    for (char16_t unit : std::u16string(u"[T]\r\nK=Ol\u00E1\r\n")) {
        // Low byte first, as the FF FE mark announces.
        wide += static_cast<char>(unit & 0xFF);
        wide += static_cast<char>(unit >> 8);
    }
    const auto utf16 = folder.write("w.ini", wide);
    EXPECT_EQ(iniReadString(utf16, "T", "K", "", 260), "Ol\xC3\xA1");
    const auto bom = folder.write("b.ini", "\xEF\xBB\xBF[T]\nK=v\n");
    // The three mark bytes must be skipped, or the first line would not start with "[" and section
    // T would not be found.
    EXPECT_EQ(iniReadString(bom, "T", "K", "", 260), "v");

    // A write keeps the file's encoding and line endings.
    ASSERT_TRUE(iniWriteString(utf16, "T", "New", "n\xC3\xA3o"));
    EXPECT_EQ(iniReadString(utf16, "T", "New", "", 260), "n\xC3\xA3o");
    const std::string bytes = TempFolder::read(utf16);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(IniDocument::parse(bytes).encoding(), IniDocument::Encoding::Utf16LeBom);
}

TEST(PrivateProfile, WritesKeepTheRestOfTheFile) {
    TempFolder folder;
    const auto file = folder.write("w.ini",
                                   "; comment stays\r\n"
                                   "[A]\r\n"
                                   "x=1\r\n"
                                   "\r\n"
                                   "[B]\r\n"
                                   "y=2\r\n");
    ASSERT_TRUE(iniWriteString(file, "a", "X", "10"));  // replace, any case
    ASSERT_TRUE(iniWriteString(file, "A", "z", "3"));   // new key after the last entry
    ASSERT_TRUE(iniWriteString(file, "C", "w", "4"));   // new section at the end
    // The replaced key keeps the file's spelling "x" although "X" was written. The new key z goes
    // before the blank line that separates [A] from [B], and the new section gets a blank line of
    // its own.
    EXPECT_EQ(TempFolder::read(file),
              "; comment stays\r\n"
              "[A]\r\n"
              "x=10\r\n"
              "z=3\r\n"
              "\r\n"
              "[B]\r\n"
              "y=2\r\n"
              "\r\n"
              "[C]\r\n"
              "w=4\r\n");

    ASSERT_TRUE(iniDeleteKey(file, "B", "y"));
    // Deleting a key that is not there counts as success.
    ASSERT_TRUE(iniDeleteKey(file, "B", "never there"));
    ASSERT_TRUE(iniDeleteSection(file, "C"));
    EXPECT_EQ(iniReadString(file, "B", "y", "gone", 260), "gone");
    // B is still listed after losing its only key; only deleting a section removes its header.
    EXPECT_EQ(iniSectionNames(file), (std::vector<std::string>{"A", "B"}));
}

TEST(PrivateProfile, WriteCreatesTheFileAndRefusesNamesThatCannotBeReadBack) {
    TempFolder folder;
    const auto file = folder / "new.ini";
    ASSERT_TRUE(iniWriteString(file, "S", "k", "v"));
    EXPECT_EQ(TempFolder::read(file), "[S]\nk=v\n");

    // Read back, "a=b" would split at its first equals sign into key "a", and "S]" would close the
    // header early.
    EXPECT_FALSE(iniWriteString(file, "S", "a=b", "v"));
    EXPECT_FALSE(iniWriteString(file, "S]", "k", "v"));
    EXPECT_FALSE(iniWriteString(file, "S", "", "v"));
    // A value can never add lines (and so keys or sections) to the file.
    ASSERT_TRUE(iniWriteString(file, "S", "k", "one\n[Evil]\nk=two"));
    EXPECT_EQ(iniSectionNames(file), std::vector<std::string>{"S"});
    // Each line break in the value is stored as one blank.
    EXPECT_EQ(iniReadString(file, "S", "k", "", 260), "one [Evil] k=two");
}

// The program's INI files (lighting, colour files) are its own: a write
// leaves them the owner's alone, whatever they had.
TEST(PrivateProfile, WriteIsAtomicAndLeavesTheFileTheOwnersAlone) {
    TempFolder folder;
    const auto file = folder.write("p.ini", "[S]\nk=v\n");
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(iniWriteString(file, "S", "k", "w"));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    // An unwritable folder fails the write and leaves the old file whole.
    if (::geteuid() != 0) {
        ::chmod(folder.path().c_str(), 0500);
        EXPECT_FALSE(iniWriteString(file, "S", "k", "lost"));
        ::chmod(folder.path().c_str(), 0700);
        EXPECT_EQ(iniReadString(file, "S", "k", "", 260), "w");
    }
    // A path whose folder does not exist fails cleanly.
    EXPECT_FALSE(iniWriteString(folder / "no/such/folder.ini", "S", "k", "v"));
}

// Every write changes one key in a file both processes share. If two of them overlapped unguarded,
// the later would put back a copy lacking the other's key, so all 80 distinct keys must be found
// at the end.
TEST(PrivateProfile, TwoProcessesWritingAtOnceKeepEveryValue) {
    TempFolder folder;
    const auto file = folder / "shared.ini";
    constexpr int kWrites = 40;
    ASSERT_TRUE(tavrinex::testing::runInChildProcesses(2, [&](int child) {
        bool ok = true;
        for (int i = 0; i < kWrites; ++i) {
            // The call stands before "&& ok" so that the remaining writes still run after one has
            // failed.
            ok = iniWriteString(file, "S", "p" + std::to_string(child) + "_" + std::to_string(i),
                                "v") &&
                 ok;
        }
        return ok;
    }));
    for (int child = 0; child < 2; ++child) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(
                iniReadString(file, "S", "p" + std::to_string(child) + "_" + std::to_string(i),
                              "missing", 16),
                "v");
        }
    }
}

}  // namespace
}  // namespace tavrinex::platform

namespace tavrinex::platform {
namespace {

// Changes the file by replacement, by rewriting and by removal, with a read after each, so a
// remembered copy of the old contents would show up as a stale value.
TEST(PrivateProfile, ReadsSeeEveryChangeToTheFile) {
    TempFolder folder;
    const auto file = folder.write("c.ini", "[S]\nk=one\n");
    EXPECT_EQ(iniReadString(file, "S", "k", "", 260), "one");
    ASSERT_TRUE(iniWriteString(file, "S", "k", "two"));  // replaced by rename
    EXPECT_EQ(iniReadString(file, "S", "k", "", 260), "two");
    folder.write("c.ini", "[S]\nk=three\n");  // rewritten in place by another program
    EXPECT_EQ(iniReadString(file, "S", "k", "", 260), "three");
    std::filesystem::remove(file);
    EXPECT_EQ(iniReadString(file, "S", "k", "gone", 260), "gone");
}

}  // namespace
}  // namespace tavrinex::platform
