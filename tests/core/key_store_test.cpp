/*
 * Exercises a registry-like store that keeps typed values in an ini file, grouped by key path and
 * found by name. Reads return a status and hand the value back through a reference, so the tests
 * check both the status and what became of the caller's variable. RegistryKey ties a shared store
 * to one key, and its handles see each other's writes through that store. Each test works in a
 * temporary folder of its own, but the diagnostic sink is set through a free function and has to
 * be put back after use.
 */
#include "platform/key_store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/diagnostics.h"
#include "platform/ini_cache.h"

#include "support/child_processes.h"
#include "support/temp_folder.h"

namespace tavrinex::platform {
namespace {

using tavrinex::testing::TempFolder;

constexpr char kKey[] = "HKEY_CURRENT_USER\\Software\\Vornex_MC7310";

TEST(KeyStore, KeepsTypedValuesAndTellsMissingFromWrongType) {
    TempFolder folder;
    KeyStore store(folder / "config/registry.ini");  // folder made on first write
    // Starts at a value that is never stored, so the check after the first read shows that a
    // Missing result leaves the variable alone.
    std::uint32_t number = 99;
    std::string text = "unchanged";
    EXPECT_EQ(store.readDword(kKey, "dwLanguageId", number), ValueStatus::Missing);
    EXPECT_EQ(number, 99u);

    ASSERT_TRUE(store.writeDword(kKey, "dwLanguageId", 0x1046));
    // A line break, quotes, a backslash and trailing spaces would each be damaged in a line-based
    // file unless the text is quoted and escaped.
    ASSERT_TRUE(store.writeString(kKey, "Name", "line\none \"quoted\" back\\slash  "));
    // Key paths and value names match in any letter case.
    EXPECT_EQ(store.readDword("hkey_current_user\\software\\VORNEX_MC7310", "DWLANGUAGEID", number),
              ValueStatus::Ok);
    EXPECT_EQ(number, 0x1046u);
    EXPECT_EQ(store.readString(kKey, "Name", text), ValueStatus::Ok);
    EXPECT_EQ(text, "line\none \"quoted\" back\\slash  ");

    // A value of the other type is told apart from an absent one, and the failed read keeps the
    // earlier number.
    EXPECT_EQ(store.readString(kKey, "dwLanguageId", text), ValueStatus::WrongType);
    EXPECT_EQ(store.readDword(kKey, "Name", number), ValueStatus::WrongType);
    EXPECT_EQ(number, 0x1046u);

    ASSERT_TRUE(store.deleteValue(kKey, "Name"));
    // Deleting a value that is already gone counts as success.
    ASSERT_TRUE(store.deleteValue(kKey, "Name"));
    EXPECT_EQ(store.readString(kKey, "Name", text), ValueStatus::Missing);
    EXPECT_EQ(store.readDword(kKey, "dwLanguageId", number), ValueStatus::Ok);
}

// A settings file far larger than any of ours is not read at all (a huge
// one would stall every command), is told once, and is never replaced by a
// write that started from nothing.
TEST(KeyStore, AFileTooLargeToBeOursIsNeitherReadNorReplaced) {
    TempFolder folder;
    KeyStore store(folder / "registry.ini");
    ASSERT_TRUE(store.writeDword(kKey, "dwLanguageId", 0x1046));
    std::string big = TempFolder::read(store.file());
    // The valid entry stays at the front and only padding is added, so the Missing results below
    // come from the size alone.
    big.append(kMaxIniFile, ';');
    TempFolder::writeAt(store.file(), big);

    std::vector<std::string> lines;
    // The sink refers to a local vector, so it is cleared before the first ASSERT, which could
    // leave the test early.
    setDiagnosticSink([&lines](std::string_view line) { lines.emplace_back(line); });
    std::uint32_t number = 7;
    EXPECT_EQ(store.readDword(kKey, "dwLanguageId", number), ValueStatus::Missing);
    EXPECT_EQ(store.readDword(kKey, "dwLanguageId", number), ValueStatus::Missing);
    // Had this write started from an empty store, it would have replaced the file and lost
    // dwLanguageId. It must fail and leave every byte as it was.
    EXPECT_FALSE(store.writeDword(kKey, "Other", 1));
    setDiagnosticSink({});
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(TempFolder::read(store.file()), big);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("registry.ini"), std::string::npos) << lines[0];
    // The list is searched, not compared as a whole, since it is not tied to this store and may
    // name other files.
    const std::vector<std::filesystem::path> refused = oversizedIniFiles();
    EXPECT_NE(std::find(refused.begin(), refused.end(), store.file()), refused.end());
}

TEST(KeyStore, WritesSeveralValuesOfAKeyTogether) {
    TempFolder folder;
    KeyStore store(folder / "registry.ini");
    // This value must survive the joint write, which adds to the key instead of replacing its
    // contents.
    ASSERT_TRUE(store.writeString(kKey, "Other", "kept"));
    const std::pair<std::string_view, std::uint32_t> values[] = {{"dwLanguageId", 0x1046},
                                                                 {"dwLanguageChosen", 0x1046}};
    ASSERT_TRUE(store.writeDwords(kKey, values));
    std::uint32_t number = 0;
    std::string text;
    EXPECT_EQ(store.readDword(kKey, "dwLanguageId", number), ValueStatus::Ok);
    EXPECT_EQ(number, 0x1046u);
    EXPECT_EQ(store.readDword(kKey, "dwLanguageChosen", number), ValueStatus::Ok);
    EXPECT_EQ(number, 0x1046u);
    EXPECT_EQ(store.readString(kKey, "Other", text), ValueStatus::Ok);
    EXPECT_EQ(text, "kept");
}

TEST(KeyStore, DamagedValuesReadAsWrongType) {
    TempFolder folder;
    // Numbers are hexadecimal: 123456789 has nine digits, 36 bits, and cannot fit a dword. The
    // type binary is unknown, so c fails as a number and as a string.
    const auto file = folder.write("registry.ini",
                                   "[K]\n"
                                   "a=dword:zz\n"
                                   "b=dword:123456789\n"
                                   "c=binary:00\n"
                                   "d=sz:unquoted\n"
                                   "e=sz:\"bad \\q escape\"\n"
                                   "f=dword:\n");
    KeyStore store(file);
    std::uint32_t number = 0;
    std::string text;
    for (const char* name : {"a", "b", "c", "f"}) {
        EXPECT_EQ(store.readDword("K", name, number), ValueStatus::WrongType) << name;
    }
    for (const char* name : {"c", "d", "e"}) {
        EXPECT_EQ(store.readString("K", name, text), ValueStatus::WrongType) << name;
    }
}

TEST(RegistryKey, OpensOnlyExistingKeysAndCreatesMissingOnes) {
    TempFolder folder;
    auto store = std::make_shared<KeyStore>(folder / "registry.ini");
    EXPECT_FALSE(RegistryKey::open(store, kKey).has_value());
    auto created = RegistryKey::create(store, kKey);
    ASSERT_TRUE(created.has_value());
    // The key is found before it holds any value, so create itself records it.
    auto opened = RegistryKey::open(store, kKey);
    ASSERT_TRUE(opened.has_value());
    ASSERT_TRUE(created->writeDword("v", 7));
    std::uint32_t value = 0;
    EXPECT_EQ(opened->readDword("v", value), ValueStatus::Ok);
    EXPECT_EQ(value, 7u);

    // A store whose folder cannot be created gives no key at all.
    const auto blocker = folder.write("blocker", "a file, not a folder");
    // The parent path is a regular file, so no folder can be made there and create has to report
    // failure.
    auto unusable = std::make_shared<KeyStore>(blocker / "registry.ini");
    EXPECT_FALSE(RegistryKey::create(unusable, kKey).has_value());
    EXPECT_FALSE(RegistryKey::create(nullptr, kKey).has_value());
}

TEST(KeyStore, TwoProcessesWritingAtOnceKeepEveryValue) {
    TempFolder folder;
    const auto file = folder / "registry.ini";
    constexpr int kWrites = 40;
    // Each child opens its own store on the same file. Child 0 writes v0 to v39 and child 1 writes
    // v40 to v79, so an update based on a stale copy would show up as a missing name.
    ASSERT_TRUE(tavrinex::testing::runInChildProcesses(2, [&](int child) {
        KeyStore store(file);
        bool ok = true;
        for (int i = 0; i < kWrites; ++i) {
            // The write stands left of && so that it still runs after an earlier one has failed.
            ok = store.writeDword(kKey, "v" + std::to_string(child * kWrites + i),
                                  static_cast<std::uint32_t>(i)) &&
                 ok;
        }
        return ok;
    }));
    KeyStore store(file);
    for (int n = 0; n < 2 * kWrites; ++n) {
        std::uint32_t value = 0;
        ASSERT_EQ(store.readDword(kKey, "v" + std::to_string(n), value), ValueStatus::Ok) << n;
        // The name carries the overall number and the value the child's own count: v57 is 1 * 40 +
        // 17 and holds 17.
        EXPECT_EQ(value, static_cast<std::uint32_t>(n % kWrites));
    }
}

}  // namespace
}  // namespace tavrinex::platform
