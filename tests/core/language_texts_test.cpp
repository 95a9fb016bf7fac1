#include "app/language_texts.h"

#include <gtest/gtest.h>

#include "app/cini_file.h"
#include "app/help_page.h"
#include "support/temp_folder.h"

namespace tavrinex {
namespace {

using platform::KeyStore;
using platform::RegistryKey;
using platform::ValueStatus;
using tavrinex::testing::TempFolder;

std::vector<std::uint16_t> g_desktop{0x0409};
std::vector<std::uint16_t> fakeDesktopLanguages() {
    return g_desktop;
}

class LanguageTexts : public ::testing::Test {
  protected:
    LanguageTexts()
        : store_(std::make_shared<KeyStore>(folder_ / "registry.ini")),
          key_(*RegistryKey::create(store_, "HKEY_CURRENT_USER\\Software\\Vornex_MC7310")) {
        folder_.write("Lang0409.ini",
                      "[TEXT]\nMAIN_CAPTION=Keyboard\nEMPTY=\nLONG=" + std::string(300, 'e') +
                          "\n[LIGHT]\nLIGHT_SPEED=Speed\n[MODE]\n1=Static\n");
        folder_.write("Lang1046.ini",
                      "[TEXT]\nMAIN_CAPTION=Teclado\n[LIGHT]\nLIGHT_SPEED=Velocidade\n"
                      "[MODE]\n1=Est\xC3\xA1tico\n");
        g_desktop = {0x0409};
    }

    LanguageContext context(bool withKey = true) {
        return LanguageContext{withKey ? &key_ : nullptr, folder_.path(), &fakeDesktopLanguages};
    }
    std::optional<std::uint32_t> stored(const char* name = "dwLanguageId") {
        std::uint32_t value = 0;
        if (key_.readDword(name, value) != ValueStatus::Ok) {
            return std::nullopt;
        }
        return value;
    }
    std::string caption() {
        return GetText(context(), "MAIN_CAPTION", GetLanguageIndex(context()));
    }

    // Members are initialised in declaration order: the store's path needs the folder, and the key
    // needs the store.
    TempFolder folder_;
    std::shared_ptr<KeyStore> store_;
    RegistryKey key_;
};

TEST_F(LanguageTexts, FollowsTheDesktopUntilThePersonChooses) {
    struct Case {
        std::vector<std::uint16_t> desktop;  // LANGUAGE's entries, then the locale's
        const char* caption;
    };
    const Case cases[] = {
        {{0x0809}, "Keyboard"},                  // English (United Kingdom)
        {{0x0C09}, "Keyboard"},                  // English (Australia)
        {{0x0407}, "Keyboard"},                  // German: no file, English
        {{0x0416}, "Teclado"},                   // Portuguese (Brazil)
        {{0x0816}, "Teclado"},                   // Portuguese (Portugal)
        {{0x0407, 0x0416, 0x0409}, "Teclado"},   // the first entry with files wins
        {{0x0409, 0x0416}, "Keyboard"},          // ... English too
        {{0x040C, 0x0407, 0x0411}, "Keyboard"},  // none has files: English
    };
    ASSERT_TRUE(key_.deleteValue("dwLanguageId"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        g_desktop = c.desktop;
        EXPECT_EQ(caption(), c.caption);
        // Nothing is chosen by looking: "nothing chosen" is stored, so that
        // the next start follows the desktop as it is then.
        EXPECT_EQ(stored(), 0u);
        EXPECT_EQ(chosenLanguage(context()), std::nullopt);
    }
}

TEST_F(LanguageTexts, ALanguageStoredByAnOlderVersionIsNoChoice) {
    // Older versions stored the language detected at the first start, and
    // nothing else: it is followed no longer, and left for them to read.
    ASSERT_TRUE(key_.writeDword("dwLanguageId", 0x0409));
    g_desktop = {0x0416};
    EXPECT_EQ(caption(), "Teclado");
    EXPECT_EQ(stored(), 0x0409u);
    EXPECT_EQ(stored("dwLanguageChosen"), std::nullopt);

    // A choice, then a value written over it by an older version (after its
    // "dwLanguageId" was lost): the two no longer agree, so no choice holds.
    ASSERT_EQ(chooseLanguage(context(), 0x1046), ChoiceResult::Kept);
    ASSERT_TRUE(key_.writeDword("dwLanguageId", 0x0409));
    g_desktop = {0x0409};
    EXPECT_EQ(chosenLanguage(context()), std::nullopt);
    EXPECT_EQ(caption(), "Keyboard");
}

TEST_F(LanguageTexts, AChoiceWinsOverTheDesktopUntilItIsTakenBack) {
    g_desktop = {0x0409};
    ASSERT_EQ(chooseLanguage(context(), 0x1046), ChoiceResult::Kept);
    EXPECT_EQ(chosenLanguage(context()), 0x1046u);
    EXPECT_EQ(GetLanguageIndex(context()), 1);
    EXPECT_EQ(caption(), "Teclado");
    EXPECT_EQ(GetModeText(context(), "1", 1), "Est\xC3\xA1tico");
    EXPECT_EQ(GetLightText(context(), "LIGHT_SPEED", 1), "Velocidade");
    // What an older version reads: the chosen language, as it always did.
    EXPECT_EQ(stored(), 0x1046u);

    ASSERT_EQ(chooseLanguage(context(), std::nullopt), ChoiceResult::Kept);
    EXPECT_EQ(stored(), 0u);
    EXPECT_EQ(chosenLanguage(context()), std::nullopt);
    EXPECT_EQ(caption(), "Keyboard");
    g_desktop = {0x0416};
    EXPECT_EQ(caption(), "Teclado");
}

TEST_F(LanguageTexts, UnlistedChoicesReadEnglishAndDamagedValuesCountAsNone) {
    g_desktop = {0x0416};
    ASSERT_EQ(chooseLanguage(context(), 0x0407), ChoiceResult::Kept);
    EXPECT_EQ(GetLanguageId(context()), 0x0407u);
    EXPECT_EQ(GetLanguageIndex(context()), 0);
    EXPECT_EQ(caption(), "Keyboard");
    EXPECT_EQ(stored(), 0x0407u);

    // A value of the wrong type is set to "nothing chosen": the desktop's.
    ASSERT_TRUE(key_.writeString("dwLanguageId", "1046"));
    EXPECT_EQ(GetLanguageId(context()), 0x1046u);
    EXPECT_EQ(stored(), 0u);
}

TEST_F(LanguageTexts, WithoutASettingsKeyTheDesktopDecidesAndNothingIsKept) {
    g_desktop = {0x0816};
    EXPECT_EQ(GetLanguageIndex(context(false)), 1);
    g_desktop = {0x0809};
    EXPECT_EQ(GetLanguageIndex(context(false)), 0);
    EXPECT_EQ(chooseLanguage(context(false), 0x1046), ChoiceResult::NotWritten);
    EXPECT_EQ(GetLanguageIndex(context(false)), 0);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST(HelpPage, OpensThePageOfTheLanguageWhenThereIsOne) {
    // The shipped help folder holds a page for every shipped language.
    const std::filesystem::path shipped = std::filesystem::path(TAVRINEX_BIN_DIR) / "Help";
    EXPECT_EQ(helpPagePath(shipped, 0x0409), shipped / "index.html");
    EXPECT_EQ(helpPagePath(shipped, 0x1046), shipped / "index_1046.html");
    EXPECT_TRUE(std::filesystem::is_regular_file(shipped / "index_1046.html"));
    // A language without its own page, or a folder without it: English.
    EXPECT_EQ(helpPagePath(shipped, 0x0407), shipped / "index.html");
    TempFolder folder;
    EXPECT_EQ(helpPagePath(folder.path(), 0x1046), folder / "index.html");
}

TEST_F(LanguageTexts, MissingTextsReadErrorAndEmptyOnesReadEmpty) {
    const LanguageContext c = context();
    EXPECT_EQ(GetText(c, "NO_SUCH_KEY", 0), "#Error");
    EXPECT_EQ(GetText(c, "EMPTY", 0), "");
    EXPECT_EQ(GetText(c, "LONG", 0), std::string(259, 'e'));
    EXPECT_EQ(GetText(c, "MAIN_CAPTION", 2), "#Error");    // entry without a file
    EXPECT_EQ(GetText(c, "MAIN_CAPTION", 6), "Keyboard");  // out of range counts as 0
    EXPECT_EQ(GetText(c, "MAIN_CAPTION", -1), "Keyboard");
    EXPECT_EQ(GetLightText(c, "MAIN_CAPTION", 0), "#Error");  // sections are apart
    EXPECT_EQ(GetModeText(c, "1", 0), "Static");
    // The id is written as four hex digits with leading zeros, so 0x409 becomes 0409.
    EXPECT_EQ(languageFilePath("/opt/t", 0x1046), "/opt/t/Lang1046.ini");
    EXPECT_EQ(languageFilePath("/opt/t", 0x409), "/opt/t/Lang0409.ini");
}

TEST(CIniFile, GetStringReturnsNothingForAnEmptyResult) {
    TempFolder folder;
    CIniFile ini;
    ini.SetPath(folder.write(
        "Main.ini", "[SCREEN]\nMain=main.jpg\nEmpty=\nLong=" + std::string(3000, 'l') + "\n"));
    // Section and key names match regardless of case.
    EXPECT_EQ(ini.GetString("screen", "main", "x"), "main.jpg");
    EXPECT_EQ(ini.GetString("SCREEN", "Empty", "x"), std::nullopt);  // present, empty
    EXPECT_EQ(ini.GetString("SCREEN", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.GetString("SCREEN", "Missing", ""), std::nullopt);
    // The 3000-character value is cut to 2046 characters.
    EXPECT_EQ(ini.GetString("SCREEN", "Long", "")->size(), 2046u);

    ASSERT_TRUE(ini.WriteString("SCREEN", "Mask", "mask.bmp"));
    EXPECT_EQ(ini.GetString("SCREEN", "Mask", ""), "mask.bmp");
    EXPECT_EQ(ini.GetString("SCREEN", "Main", ""), "main.jpg");

    // With no file to read, the default is returned.
    ini.SetPath(folder / "missing.ini");
    EXPECT_EQ(ini.GetString("SCREEN", "Main", "dflt"), "dflt");
}

}  // namespace
}  // namespace tavrinex
