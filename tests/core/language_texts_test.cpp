/*
 * Runs the text lookups and CIniFile against small ini files written to a temporary folder. The
 * fixture supplies two language files, a settings key kept in a file-backed store and a
 * replaceable system language, which each lookup receives through a LanguageContext. Finding the
 * language index reads the stored id or, failing that, detects the system language and stores the
 * result; the index then selects the file that a text is read from. Tests that depend on detection
 * therefore set the system language before their first lookup.
 */
#include "app/language_texts.h"

#include <gtest/gtest.h>

#include "app/cini_file.h"
#include "support/temp_folder.h"

namespace tavrinex {
namespace {

using platform::KeyStore;
using platform::RegistryKey;
using platform::ValueStatus;
using tavrinex::testing::TempFolder;

// Stands in for the operating system's answer. It outlives each fixture, so a test must not rely
// on its initial value.
std::uint16_t g_systemLanguage = 0x0409;
std::uint16_t fakeSystemLanguage() {
    return g_systemLanguage;
}

class LanguageTexts : public ::testing::Test {
  protected:
    LanguageTexts()
        : store_(std::make_shared<KeyStore>(folder_ / "registry.ini")),
          key_(*RegistryKey::create(store_, "HKEY_CURRENT_USER\\Software\\Vornex_MC7310")) {
        // EMPTY and LONG exist for the edge cases: a key that is present without a value, and a
        // 300-character text that exceeds what a lookup returns.
        folder_.write("Lang0409.ini",
                      "[TEXT]\nMAIN_CAPTION=Keyboard\nEMPTY=\nLONG=" + std::string(300, 'e') +
                          "\n[LIGHT]\nLIGHT_SPEED=Speed\n[MODE]\n1=Static\n");
        folder_.write("Lang1046.ini",
                      "[TEXT]\nMAIN_CAPTION=Teclado\n[LIGHT]\nLIGHT_SPEED=Velocidade\n"
                      "[MODE]\n1=Est\xC3\xA1tico\n");
    }

    LanguageContext context(bool withKey = true) {
        return LanguageContext{withKey ? &key_ : nullptr, folder_.path(), &fakeSystemLanguage};
    }
    // Gives nullopt for any status other than Ok, so a missing value and one of another type look
    // the same here.
    std::optional<std::uint32_t> stored() {
        std::uint32_t value = 0;
        if (key_.readDword("dwLanguageId", value) != ValueStatus::Ok) {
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

TEST_F(LanguageTexts, FirstStartDetectsTheSystemLanguageAndStoresIt) {
    struct Case {
        std::uint16_t system;
        std::uint32_t storedAfter;
        const char* caption;
    };
    // The stored id is not always a system id. Brazilian Portuguese is 0x0416, which is 1046 in
    // decimal, yet it is stored as 0x1046, whose hex digits match the file name Lang1046.ini.
    const Case cases[] = {
        {0x0809, 0x0409, "Keyboard"},  // English (United Kingdom)
        {0x0C09, 0x0409, "Keyboard"},  // English (Australia)
        {0x0407, 0x0409, "Keyboard"},  // German: no file, English
        {0x0416, 0x1046, "Teclado"},   // Portuguese (Brazil)
        {0x0816, 0x1046, "Teclado"},   // Portuguese (Portugal)
        {0x0409, 0x0409, "Keyboard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        // Without this the id stored by the previous round would win and detection would not run.
        // In the first round nothing is stored yet, so deleting a missing value must also succeed.
        ASSERT_TRUE(key_.deleteValue("dwLanguageId"));
        g_systemLanguage = c.system;
        EXPECT_EQ(caption(), c.caption);
        EXPECT_EQ(stored(), c.storedAfter);
        // Later lookups read the stored value, whatever the system says now.
        g_systemLanguage = 0x0407;
        EXPECT_EQ(caption(), c.caption);
    }
}

TEST_F(LanguageTexts, StoredChoiceWinsAndUnknownValuesAreLeftAlone) {
    g_systemLanguage = 0x0409;
    ASSERT_TRUE(key_.writeDword("dwLanguageId", 0x1046));
    EXPECT_EQ(GetLanguageIndex(context()), 1);
    EXPECT_EQ(caption(), "Teclado");
    EXPECT_EQ(GetModeText(context(), "1", 1), "Est\xC3\xA1tico");
    EXPECT_EQ(GetLightText(context(), "LIGHT_SPEED", 1), "Velocidade");

    // An id without a language file is returned unchanged, maps to index 0 and is not overwritten.
    ASSERT_TRUE(key_.writeDword("dwLanguageId", 0x0407));
    EXPECT_EQ(GetLanguageId(context()), 0x0407u);
    EXPECT_EQ(GetLanguageIndex(context()), 0);
    EXPECT_EQ(caption(), "Keyboard");
    EXPECT_EQ(stored(), 0x0407u);

    // A value of the wrong type counts as no choice: detection runs again.
    ASSERT_TRUE(key_.writeString("dwLanguageId", "1046"));
    g_systemLanguage = 0x0416;
    EXPECT_EQ(GetLanguageId(context()), 0x1046u);
    EXPECT_EQ(stored(), 0x1046u);
}

TEST_F(LanguageTexts, WithoutASettingsKeyEveryLookupDetectsAgain) {
    g_systemLanguage = 0x0816;
    EXPECT_EQ(GetLanguageIndex(context(false)), 1);
    g_systemLanguage = 0x0809;
    // The index changes from 1 to 0 with the system language, so the first answer was not
    // remembered.
    EXPECT_EQ(GetLanguageIndex(context(false)), 0);
    EXPECT_EQ(stored(), std::nullopt);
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
