// The shipped language files against the table of keys the program looks
// up, and the program's sources against that table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/language_keys.h"
#include "app/language_texts.h"
#include "platform/atomic_file.h"
#include "platform/ini_document.h"

namespace tavrinex {
namespace {

// The order matters: the second test passes a position in this array to the lookups as the
// language index and uses the same position to name the file in failure traces. Swapping the
// entries would make those traces point at the wrong file.
const char* const kLanguageFiles[] = {"Lang0409.ini", "Lang1046.ini"};

// An unreadable file is reported and then parsed as empty text, so the caller still gets a map to
// compare. A section header without entries adds nothing to the map, because a section's set is
// created only when its first key is inserted.
std::map<std::string, std::set<std::string>> keysBySection(const std::filesystem::path& file) {
    std::optional<std::string> bytes = platform::readWholeFile(file);
    EXPECT_TRUE(bytes.has_value()) << file;
    const platform::IniDocument doc = platform::IniDocument::parse(bytes.value_or(""));
    std::map<std::string, std::set<std::string>> keys;
    for (const std::string& section : doc.sectionNames()) {
        for (const auto& entry : doc.entries(section)) {
            // Duplicates have to be caught here: the set keeps one copy of a repeated key, so the
            // later comparison with the table could not see them.
            EXPECT_TRUE(keys[section].insert(entry.first).second)
                << file.filename() << ": " << section << "/" << entry.first << " appears twice";
        }
    }
    return keys;
}

// Counts the percent signs directly followed by the given letter. For 'd', "%d of %s" gives 1,
// while "%5d" and a percent sign at the very end give 0.
int countConversions(const std::string& text, char conversion) {
    int count = 0;
    for (std::size_t pos = text.find('%'); pos != std::string::npos;
         pos = text.find('%', pos + 1)) {
        count += (pos + 1 < text.size() && text[pos + 1] == conversion) ? 1 : 0;
    }
    return count;
}

TEST(LanguageFiles, HoldExactlyTheKeysTheProgramLooksUp) {
    std::map<std::string, std::set<std::string>> expected;
    for (const LanguageKey& key : languageKeys()) {
        EXPECT_TRUE(
            expected[std::string(sectionName(key.section))].insert(std::string(key.key)).second)
            << key.key << " is listed twice";
    }
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        // Map equality works in both directions, so a key missing from the file and a key the
        // table does not list both fail. The order of entries in the file plays no part.
        EXPECT_EQ(keysBySection(std::filesystem::path(TAVRINEX_SOURCE_DIR) / "resources" / name),
                  expected);
    }
}

TEST(LanguageFiles, EveryTextReadsBackAndFormatsHoldTheirOneArgument) {
    // Read through the program's own lookup, from the copies beside the executable.
    const LanguageContext context{nullptr, TAVRINEX_BIN_DIR, nullptr};
    // The language index is given explicitly to each lookup, so this loop covers both files
    // without a stored choice or a system language; the context's key and language function are
    // null.
    for (int index : {0, 1}) {
        SCOPED_TRACE(kLanguageFiles[index]);
        for (const LanguageKey& key : languageKeys()) {
            SCOPED_TRACE(std::string(key.key));
            std::string text;
            switch (key.section) {
                case TextSection::Text:
                    text = GetText(context, key.key, index);
                    break;
                case TextSection::Light:
                    text = GetLightText(context, key.key, index);
                    break;
                case TextSection::Mode:
                    text = GetModeText(context, key.key, index);
                    break;
            }
            // A missing key reads as "#Error" and a key without a value reads as "", so it takes
            // both checks to prove that a real text came back.
            EXPECT_NE(text, "#Error");
            EXPECT_FALSE(text.empty());
            // The total catches what counting one conversion would miss: "%d %s" has exactly one
            // 'd' conversion but two percent signs, so it fails for an Integer text. An escaped
            // "%%" also counts as two.
            const int percents = static_cast<int>(std::count(text.begin(), text.end(), '%'));
            switch (key.argument) {
                case TextArgument::None:
                    EXPECT_EQ(percents, 0) << text;
                    break;
                case TextArgument::Integer:
                    EXPECT_EQ(countConversions(text, 'd'), 1) << text;
                    EXPECT_EQ(percents, 1) << text;
                    break;
                case TextArgument::String:
                    EXPECT_EQ(countConversions(text, 's'), 1) << text;
                    EXPECT_EQ(percents, 1) << text;
                    break;
            }
        }
    }
}

// Every key written literally in a lookup anywhere in the program must be in
// the table (and so, by the tests above, in both language files).
TEST(LanguageFiles, EveryLiteralLookupInTheSourcesIsListed) {
    std::set<std::pair<std::string, std::string>> listed;
    for (const LanguageKey& key : languageKeys()) {
        listed.emplace(sectionName(key.section), key.key);
    }
    // Group 1 is "Light", "Mode" or unmatched, and group 2 is the key. A plain or dotted name may
    // come before the key, and a comma must follow it: GetLightText(ctx, "LIGHT_SPEED", i) yields
    // "Light" and "LIGHT_SPEED".
    const std::regex lookup(
        R"re(Get(Light|Mode)?Text\(\s*(?:[A-Za-z_][\w.]*\s*,\s*)?"([^"]+)"\s*,)re");
    const std::filesystem::path root = TAVRINEX_SOURCE_DIR;
    int lookups = 0;
    for (const char* folder : {"app", "device", "model", "lighting", "ui", "cli", "platform"}) {
        // The directory iterator throws on a folder that does not exist, so absent folders are
        // skipped first.
        if (!std::filesystem::exists(root / folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") {
                continue;
            }
            const std::string source = platform::readWholeFile(entry.path()).value_or("");
            for (auto it = std::sregex_iterator(source.begin(), source.end(), lookup);
                 it != std::sregex_iterator(); ++it) {
                // For plain GetText the group took no part in the match and str() is empty, which
                // selects the TEXT section.
                const std::string kind = (*it)[1].str();
                const std::string section = kind.empty()      ? "TEXT"
                                            : kind == "Light" ? "LIGHT"
                                                              : "MODE";
                ++lookups;
                EXPECT_TRUE(listed.count({section, (*it)[2].str()}))
                    << entry.path() << ": " << section << "/" << (*it)[2] << " is not listed";
            }
        }
    }
    EXPECT_GT(lookups, 0);  // the pattern still finds the program's lookups
}

}  // namespace
}  // namespace tavrinex
