// What this computer remembers of each keyboard's key colours: the file's
// text both ways, damaged entries, the number of keyboards kept, the file's
// permissions, and what names a keyboard.
#include "lighting/colour_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/atomic_file.h"
#include "support/temp_folder.h"

namespace tavrinex::lighting {
namespace {

using tavrinex::testing::TempFolder;

// Marks LEDs 0, 17 and 125 of profile index 2 as written, three bytes to an LED, so LED 17 fills
// bytes 51 to 53. The middle byte stays zero and the last one holds the LED's number, so a colour
// read back at the wrong LED breaks the comparison.
KeyboardColours sample(std::string name) {
    KeyboardColours keyboard;
    keyboard.keyboard = std::move(name);
    for (std::size_t led : {0u, 17u, 125u}) {
        keyboard.colours[2][led * 3] = 0xAB;
        keyboard.colours[2][led * 3 + 2] = static_cast<std::uint8_t>(led);
        keyboard.written[2].set(led);
    }
    return keyboard;
}

TEST(ColourMemory, TheFileTextReadsBackAsWritten) {
    KeyboardColours answered;
    // The length 13 is passed because the plain constructor would stop at the zero byte and keep
    // only "serial 12". The closing bracket would end the heading early if names were not written
    // as hex.
    answered.keyboard = std::string("serial 12\0|\xff]", 13);  // any bytes name a keyboard
    answered.answered = true;
    const std::vector<KeyboardColours> keyboards{sample("one"), answered};
    EXPECT_EQ(parseColourMemory(formatColourMemory(keyboards)), keyboards);
    EXPECT_TRUE(answered.known());
    EXPECT_TRUE(sample("x").known());
    EXPECT_FALSE(KeyboardColours{}.known());
}

// A damaged entry is left out; the others are kept.
TEST(ColourMemory, ADamagedEntryIsSkipped) {
    const std::string good = formatColourMemory(std::vector{sample("good")});
    const std::string profile = formatColourMemory(std::vector{sample("bad")});
    // The search text is nine characters long, so this is the first colour character; the cases
    // below cut, replace or insert there.
    const std::size_t at = profile.find("profile2=") + 9;
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"odd name", "[keyboard 6]\nanswered=1\n"},
        {"name not hex", "[keyboard zz]\nanswered=1\n"},
        {"empty name", "[keyboard ]\nanswered=1\n"},
        {"no closing bracket", "[keyboard 6162\nanswered=1\n"},
        {"answered 2", "[keyboard 6162]\nanswered=2\n"},
        {"line without =", "[keyboard 6162]\nanswered\n"},
        {"short profile", profile.substr(0, at + 10) + "\n"},
        {"colour not hex", profile.substr(0, at) + "g" + profile.substr(at + 1)},
        {"long profile", profile.substr(0, at) + "------" + profile.substr(at)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sound entry comes first, so this also shows that damage further down does not take
        // back an entry already read.
        const std::vector<KeyboardColours> read = parseColourMemory(good + c.text);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0], sample("good"));
    }
}

TEST(ColourMemory, NotesAreSavedPrivatelyAndTheOldestKeyboardGoesFirst) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "state" / "written-colours";
    ColourMemory memory;
    memory.attach(file, "first");
    EXPECT_TRUE(memory.asksAboutColours());
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(memory.noteWritten(1, 124, rgb));  // the LED past 125 is dropped
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second object attached to the same path plays the next start, which has to find the first
    // one's notes again.
    ColourMemory again;
    again.attach(file, "first");
    EXPECT_TRUE(again.knewKeyboard());
    EXPECT_FALSE(again.asksAboutColours());
    EXPECT_TRUE(again.entry().written[1].test(124));
    EXPECT_FALSE(again.entry().written[1].test(123));
    EXPECT_EQ(again.entry().colours[1][124 * 3 + 2], 3);

    // With "first" already stored, these entries make one more than the limit, so the oldest has
    // to go. Each comes from its own object, so every note must carry over the entries stored
    // before it.
    for (std::size_t i = 0; i < kRememberedKeyboards; ++i) {
        ColourMemory other;
        other.attach(file, "other " + std::to_string(i));
        ASSERT_TRUE(other.noteAnswered());
    }
    const auto kept = parseColourMemory(platform::readWholeFile(file).value_or(""));
    ASSERT_EQ(kept.size(), kRememberedKeyboards);
    EXPECT_EQ(kept.front().keyboard, "other 0");
    ColourMemory forgotten;
    forgotten.attach(file, "first");
    EXPECT_TRUE(forgotten.asksAboutColours());
}

// The active profile changes while the keyboard is used; nothing else of
// the settings block does.
TEST(ColourMemory, TheActiveProfileDoesNotNameAnotherKeyboard) {
    device::SettingsBlock block{};
    block[0] = 0x11;
    const std::string identity = keyboardIdentity(block);
    block[device::kSettingsActiveProfile] = 2;
    EXPECT_EQ(keyboardIdentity(block), identity);
    // The block still holds active profile 2 here, which was just shown not to matter, so a
    // different identity can only come from the one bit flipped in the copy.
    for (std::size_t byte : {0u, 9u, 11u, 43u}) {
        device::SettingsBlock other = block;
        other[byte] ^= 0x40;
        EXPECT_NE(keyboardIdentity(other), identity) << byte;
    }
}

}  // namespace
}  // namespace tavrinex::lighting
