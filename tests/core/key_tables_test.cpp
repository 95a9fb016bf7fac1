#include "model/key_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/language_keys.h"
#include "support/temp_folder.h"

namespace tavrinex::model {
namespace {

using tavrinex::testing::TempFolder;

const KeyInfo& rowAt(KeyCode code) {
    return keyInfoTable()[slotFromKeyCode(code)];
}

bool isEmpty(const KeyInfo& row) {
    return row.englishName.empty();
}

// English names in list order: A–Z, 1–9 and 0, Enter … slash, F1–F12, then
// the names of `tail`, separated by '|'.
std::vector<std::string> orderedNames(std::string_view tail) {
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c) {
        names.emplace_back(1, c);
    }
    for (char c = '1'; c <= '9'; ++c) {
        names.emplace_back(1, c);
    }
    names.emplace_back("0");
    for (const char* name : {"Enter", "Esc", "Backspace", "Tab", "Space", "-", "=", "[", "]", "\\",
                             ";", "'", "`", ",", ".", "/"}) {
        names.emplace_back(name);
    }
    for (int f = 1; f <= 12; ++f) {
        names.push_back("F" + std::to_string(f));
    }
    for (std::size_t start = 0;;) {
        const std::size_t bar = tail.find('|', start);
        names.emplace_back(tail.substr(start, bar - start));
        if (bar == std::string_view::npos) {
            return names;
        }
        start = bar + 1;
    }
}

#define ARROW_UP "\xE2\x86\x91"
#define ARROW_DOWN "\xE2\x86\x93"
#define ARROW_LEFT "\xE2\x86\x90"
#define ARROW_RIGHT "\xE2\x86\x92"

TEST(KeyTables, RowsHoldTheKeysAndEmptyRowsHoldNothing) {
    int filled = 0;
    for (const KeyInfo& row : keyInfoTable()) {
        if (isEmpty(row)) {
            EXPECT_EQ(row.vk, 0);
            EXPECT_EQ(row.vkAlt, 0);
            EXPECT_EQ(row.deviceCode, 0);
            EXPECT_EQ(row.listIndex, kNoListIndex);
            EXPECT_TRUE(row.nameKey.empty());
            continue;
        }
        ++filled;
        EXPECT_NE(row.listIndex, kNoListIndex) << row.englishName;
    }
    EXPECT_EQ(filled, 157);

    // Display names are looked up by the row's key, which the language files
    // must therefore hold.
    std::set<std::string_view> textKeys;
    for (const LanguageKey& key : languageKeys()) {
        if (key.section == TextSection::Text && key.argument == TextArgument::None) {
            textKeys.insert(key.key);
        }
    }
    for (const KeyInfo& row : keyInfoTable()) {
        if (!row.nameKey.empty()) {
            EXPECT_TRUE(textKeys.count(row.nameKey)) << row.nameKey;
        }
    }
    EXPECT_TRUE(isEmpty(keyInfoTable()[0]));

    // Right Shift twice, alike but for the button.
    const KeyInfo& first = keyInfoTable()[0x36];
    const KeyInfo& second = keyInfoTable()[0xB6];
    for (const KeyInfo* row : {&first, &second}) {
        EXPECT_EQ(row->englishName, "Right Shift");
        EXPECT_EQ(row->nameKey, "IDS_KEYBOARD_RSHIFT");
        EXPECT_EQ(row->vk, 0xA1);
        EXPECT_EQ(row->deviceCode, 0xE5);
        EXPECT_EQ(row->listIndex, 104);
    }

    EXPECT_EQ(keyInfoTable()[0x29].englishName, "`");
    EXPECT_EQ(keyInfoTable()[0xC8].englishName, ARROW_UP);
    EXPECT_EQ(keyInfoTable()[0xD0].englishName, ARROW_DOWN);
    EXPECT_EQ(keyInfoTable()[0xCB].englishName, ARROW_LEFT);
    EXPECT_EQ(keyInfoTable()[0xCD].englishName, ARROW_RIGHT);
    EXPECT_EQ(keyInfoTable()[0x64].englishName, "F13");
    EXPECT_TRUE(keyInfoTable()[0x64].nameKey.empty());
}

TEST(KeyTables, ListIndexesFollowTheKeySelectionList) {
    // 107 is not assigned: it finds no row, whose name reads empty.
    const std::vector<std::string> listed = orderedNames(
        "Print Screen|Pause|Break|Insert|Delete|Home|End|Page Up|Page Down|" ARROW_UP "|" ARROW_DOWN
        "|" ARROW_LEFT "|" ARROW_RIGHT
        "|Scroll Lock|Caps Lock|Num Lock|Num /|Num *|Num -|Num +|Num Enter|Num 1|Num 2|"
        "Num 3|Num 4|Num 5|Num 6|Num 7|Num 8|Num 9|Num 0|Num .|K45|K56|App|Ctrl|Shift|Alt|Win|"
        "Right Ctrl|Right Shift|Right Alt|Right Win||Left Button|Right Button|Middle Button|"
        "Roll Up|Roll Down");
    ASSERT_EQ(listed.size(), 113u);
    for (std::uint16_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        const KeyCode code = keyCodeFromListIndex(i);
        EXPECT_EQ(rowAt(code).englishName, listed[i]);
        if (code != 0) {
            EXPECT_EQ(listIndexFromKeyCode(code), i);
        }
    }

    // Every other row is one of the functions 0x8001–0x802C, each once.
    std::multiset<std::uint16_t> functions;
    for (const KeyInfo& row : keyInfoTable()) {
        if (row.listIndex >= 0x8000 && row.listIndex != kNoListIndex) {
            functions.insert(row.listIndex);
        }
    }
    EXPECT_EQ(functions.size(), 0x2Cu);
    for (std::uint16_t n = 0x8001; n <= 0x802C; ++n) {
        EXPECT_EQ(functions.count(n), 1u) << std::hex << n;
    }
}

TEST(KeyTables, NumericPadRowsCarryTheirNumLockOffKeys) {
    // With Num Lock off a pad key sends the virtual key of the grey key that
    // sits 0x80 slots above it; the pad 5 sends Clear, which has no key.
    for (std::size_t slot = 0; slot < 256; ++slot) {
        const KeyInfo& row = keyInfoTable()[slot];
        if (row.vkAlt == row.vk) {
            continue;
        }
        SCOPED_TRACE(row.englishName);
        EXPECT_EQ(row.englishName.substr(0, 4), "Num ");
        if (slot == 0x4C) {
            EXPECT_EQ(row.vkAlt, 0x0C);
            EXPECT_EQ(vkSlotTable()[row.vkAlt], 0);
        } else {
            EXPECT_EQ(vkSlotTable()[row.vkAlt], slot + 0x80);
        }
    }
    for (std::uint8_t slot : {0x47, 0x48, 0x49, 0x4B, 0x4C, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53}) {
        EXPECT_NE(keyInfoTable()[slot].vkAlt, keyInfoTable()[slot].vk) << int{slot};
    }
}

TEST(KeyTables, VirtualKeysFindTheirSlot) {
    struct Rule {
        std::uint8_t vk;
        std::uint8_t slot;
    };
    // clang-format off
    const Rule rules[] = {
        // Main Enter, not the pad's; Print Screen, not Sys Req; the first
        // Right Shift row.
        {0x0D, 0x1C}, {0x2C, 0xB7}, {0xA1, 0x36},
        // The generic modifiers are the left keys.
        {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38},
        // Mouse buttons, private mouse and office codes, no virtual key.
        {0x01, 0}, {0x02, 0}, {0x04, 0}, {0x88, 0}, {0x89, 0}, {0x8A, 0}, {0x97, 0}, {0x98, 0},
        {0x99, 0}, {0x9A, 0}, {0x9B, 0}, {0x9E, 0}, {0x9F, 0}, {0xFF, 0},
        // Zoom and office codes that land on fixed slots.
        {0x8B, 0xD2}, {0x8C, 0xD3}, {0x9C, 0xD4}, {0x9D, 0xD5},
    };
    // clang-format on
    std::set<int> ruled;
    for (const Rule& r : rules) {
        ruled.insert(r.vk);
        EXPECT_EQ(vkSlotTable()[r.vk], r.slot) << std::hex << int{r.vk};
        EXPECT_EQ(keyCodeFromVk(r.vk), keyCodeFromSlot(r.slot)) << std::hex << int{r.vk};
    }
    // Every other virtual key: the first row carrying it, or none.
    for (int vk = 0; vk < 256; ++vk) {
        if (ruled.count(vk) != 0) {
            continue;
        }
        int first = 0;
        for (int slot = 1; slot < 256 && first == 0; ++slot) {
            if (!isEmpty(keyInfoTable()[slot]) && keyInfoTable()[slot].vk == vk) {
                first = slot;
            }
        }
        EXPECT_EQ(vkSlotTable()[vk], first) << std::hex << vk;
    }
    EXPECT_EQ(keyCodeFromVk(0x24), 0x147);  // Home: the grey key, not the pad 7
    EXPECT_EQ(keyCodeFromVk(0x7C), 0x064);  // F13
    EXPECT_EQ(keyCodeFromVk(0x7D), 0);      // F14 has no row
}

TEST(KeyTables, ConsumerUsagesLeadToTheMultimediaRows) {
    const auto& usages = consumerUsageTable();
    for (std::size_t i = 0; i < usages.size(); ++i) {
        if (i >= 18) {
            EXPECT_EQ(usages[i], 0) << i;
            continue;
        }
        const KeyCode code = keyCodeFromUsage({12, usages[i]});
        EXPECT_EQ(rowAt(code).deviceCode, 0xC0 + i) << i;
        EXPECT_GE(code, 0x100) << i;
    }
}

TEST(KeyTables, KeyButtonsFollowTheLoopOrder) {
    const std::vector<std::string> placed = orderedNames(
        "Print Screen|Pause|Insert|Delete|Home|End|Page Up|Page Down|" ARROW_UP "|" ARROW_DOWN
        "|" ARROW_LEFT "|" ARROW_RIGHT
        "|Scroll Lock|Caps Lock|App|Ctrl|Right Ctrl|Shift|Right Shift|Alt|Right Alt|"
        "Win|Right Win|Num 1|Num 2|Num 3|Num 4|Num 5|Num 6|Num 7|Num 8|Num 9|Num 0|Num Lock|"
        "Num Enter|Num .|Num /|Num *|Num -|Num +|K45|K56");
    ASSERT_EQ(placed.size(), keyButtonTable().size());

    std::set<int> ids;
    std::set<int> leds;
    for (std::size_t position = 0; position < placed.size(); ++position) {
        const KeyButton& button = keyButtonTable()[position];
        SCOPED_TRACE(placed[position]);
        EXPECT_EQ(rowAt(button.keyCode).englishName, placed[position]);
        EXPECT_EQ(keyCodeFromSlot(slotFromKeyCode(button.keyCode)), button.keyCode);
        EXPECT_LE(listIndexFromKeyCode(button.keyCode), 106);
        EXPECT_TRUE(ids.insert(button.controlId).second);
        EXPECT_EQ(ledIndexForButton(button.controlId), button.led);
        if (button.led != kNoLed) {
            EXPECT_LT(button.led, 126);
            EXPECT_TRUE(leds.insert(button.led).second);
        }
    }
    EXPECT_EQ(leds.size(), 105u);  // every key but the right Win

    struct Case {
        std::size_t position;
        int controlId;
        KeyCode code;
        LedIndex led;
    };
    const Case cases[] = {
        {0, 1058, 0x01E, 64},   {36, 1070, 0x01C, 76},     {79, 1083, 0x01D, 105},
        {80, 1089, 0x11D, 118}, {86, 1087, 0x15C, kNoLed}, {98, 1118, 0x11C, 104},
        {104, 1199, 0x056, 85}, {105, 1200, 0x073, 96},
    };
    for (const Case& c : cases) {
        const KeyButton& button = keyButtonTable()[c.position];
        EXPECT_EQ(button.controlId, c.controlId) << c.position;
        EXPECT_EQ(button.keyCode, c.code) << c.position;
        EXPECT_EQ(button.led, c.led) << c.position;
    }
}

TEST(KeyTables, LedOfEachButton) {
    const std::array<int, 9> gKeys{1000, 1001, 1002, 1003, 1004, 1140, 1141, 1142, 1143};
    EXPECT_EQ(gKeyButtonTable(), gKeys);
    for (int id : gKeys) {
        EXPECT_EQ(ledIndexForButton(id), kGKeyLed) << id;
        for (const KeyButton& button : keyButtonTable()) {
            EXPECT_NE(button.controlId, id);
        }
    }
    EXPECT_EQ(ledIndexForButton(kFnButtonId), kFnLed);
    EXPECT_EQ(ledIndexForButton(1087), kNoLed);  // right Win
    EXPECT_EQ(ledIndexForButton(1022), 0);       // Esc really has LED 0
    for (int other : {0, 999, 1005, 1006, 1139, 1144, 1201, -1}) {
        EXPECT_EQ(ledIndexForButton(other), 0) << other;
    }
}

// The LED of every slot: a key button's own, 125 for each G key of both
// banks, none for the right Win key, the rows without a button and the
// slots past the G keys.
TEST(KeyTables, LedOfEachSlot) {
    std::map<KeySlot, LedIndex> lit;
    for (const KeyButton& button : keyButtonTable()) {
        if (button.led != kNoLed) {
            lit[slotFromKeyCode(button.keyCode)] = button.led;
        }
    }
    for (KeySlot slot = 0x100; slot <= 0x111; ++slot) {
        lit[slot] = kGKeyLed;
    }
    ASSERT_EQ(lit.size(), 105u + 18u);
    for (KeySlot slot = 0; slot < 0x200; ++slot) {
        const auto found = lit.find(slot);
        const std::optional<LedIndex> expected =
            found == lit.end() ? std::nullopt : std::optional<LedIndex>(found->second);
        EXPECT_EQ(ledIndexForSlot(slot), expected) << "slot " << slot;
    }
    EXPECT_EQ(ledIndexForSlot(0x4C), 81);            // Num 5
    EXPECT_EQ(ledIndexForSlot(0x9D), 118);           // right Ctrl, an E0 key
    EXPECT_EQ(ledIndexForSlot(0xDC), std::nullopt);  // right Win
    EXPECT_EQ(ledIndexForSlot(0xB6), std::nullopt);  // Right Shift's second row has no button
    EXPECT_EQ(ledIndexForSlot(0xFFFF), std::nullopt);
}

// Each row by its English name in any case (the first of two rows that
// share one), and the left keys by the name of their side as well.
TEST(KeyTables, SlotsByEnglishName) {
    for (KeySlot slot = 0; slot < 256; ++slot) {
        const std::string name(keyInfoTable()[slot].englishName);
        if (name.empty()) {
            continue;
        }
        const KeySlot expected = slot == 0xB6 ? 0x36 : slot;
        std::string lower = name;
        std::string upper = name;
        for (std::size_t i = 0; i < name.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
        }
        for (const std::string& form : {name, lower, upper}) {
            EXPECT_EQ(slotFromEnglishName(form), expected) << form;
        }
    }
    struct Case {
        const char* name;
        std::optional<KeySlot> slot;
    };
    const Case cases[] = {
        {"Left Ctrl", 0x1D},      {"left ctrl", 0x1D},
        {"Left Shift", 0x2A},     {"LEFT SHIFT", 0x2A},
        {"Left Alt", 0x38},       {"Left Win", 0xDB},
        {"Right Ctrl", 0x9D},     {"Right Shift", 0x36},
        {"Right Alt", 0xB8},      {"Right Win", 0xDC},
        {"Ctrl", 0x1D},           {"Left", std::nullopt},
        {"Left A", std::nullopt}, {"LeftCtrl", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(slotFromEnglishName(c.name), c.slot) << c.name;
    }
}

TEST(KeyTables, CodeConversions) {
    // Slots and codes.
    EXPECT_EQ(slotFromKeyCode(0x152), 0xD2);
    EXPECT_EQ(keyCodeFromSlot(0xD2), 0x152);
    EXPECT_EQ(slotFromKeyCode(0x01E), 0x1E);
    EXPECT_EQ(keyCodeFromSlot(0x7F), 0x7F);
    EXPECT_EQ(keyCodeFromSlot(0x80), 0x100);
    EXPECT_EQ(slotFromKeyCode(0x100), 0x80);
    EXPECT_EQ(slotFromKeyCode(0x1FF), 0x7F);
    EXPECT_EQ(slotFromKeyCode(0x200), 0x100);  // a G key's record number
    EXPECT_EQ(slotFromKeyCode(0x211), 0x111);
    for (KeySlot slot = 0; slot < 256; ++slot) {
        EXPECT_EQ(slotFromKeyCode(keyCodeFromSlot(slot)), slot);
    }

    // List positions.
    EXPECT_EQ(listIndexFromKeyCode(0x0D2), 67);  // Insert, by slot
    EXPECT_EQ(listIndexFromKeyCode(0x152), 67);  // and by code
    EXPECT_EQ(listIndexFromKeyCode(0x000), kNoListIndex);
    EXPECT_EQ(listIndexFromKeyCode(0x201), kNoListIndex);  // G2's code: past the table, not Esc
    EXPECT_EQ(listIndexFromKeyCode(0xFFFF), kNoListIndex);
    EXPECT_EQ(keyCodeFromListIndex(104), 0x036);  // the first Right Shift row
    EXPECT_EQ(keyCodeFromListIndex(107), 0);
    EXPECT_EQ(keyCodeFromListIndex(0x802C), 0x064);
    EXPECT_EQ(keyCodeFromListIndex(0x8001), 0x15E);

    EXPECT_TRUE(isSingleEventKey(0x054));
    EXPECT_TRUE(isSingleEventKey(0x071));
    EXPECT_TRUE(isSingleEventKey(0x072));
    EXPECT_TRUE(isSingleEventKey(0x137));
    EXPECT_FALSE(isSingleEventKey(0x037));
    EXPECT_FALSE(isSingleEventKey(0x0B7));
    EXPECT_FALSE(isSingleEventKey(0x154));
}

TEST(KeyTables, UsagesBothWays) {
    struct ToUsage {
        KeyCode code;
        KeyUsage usage;
    };
    // clang-format off
    const ToUsage toUsage[] = {
        {0x120, {7, 0xCD}},  // Mute
        {0x0DE, {1, 0x81}},  // Power, by slot
        {0x15E, {1, 0x81}},  // Power, by code
        {0x0F1, {2, 0xF1}},  // Left Button
        {0x0E2, {2, 0xF5}},  // Roll Down
        {0x0F6, {0, 0}},     // Copy: the keyboard has no code for it
        {0x054, {0, 0}},     // Sys Req
        {0x000, {0, 0}},     // empty row
        {0x01E, {7, 0x04}},  // A
        {0x036, {7, 0xE5}},  // Right Shift
        {0x0B6, {7, 0xE5}},  // Right Shift, second row
        {0x17B, {7, 0xD4}},  // Word
        {0x2F1, {0, 0}},     // past the table, not the Left Button row
    };
    // clang-format on
    for (const ToUsage& c : toUsage) {
        EXPECT_EQ(usageFromKeyCode(c.code), c.usage) << std::hex << c.code;
    }

    struct ToCode {
        KeyUsage usage;
        KeyCode code;
    };
    // clang-format off
    const ToCode toCode[] = {
        {{12, 0x0E2}, 0x120},  // Mute
        {{12, 0x0E3}, 0},      // no such consumer usage
        {{12, 0x0B5}, 0x119},  // Next Track, the last used entry
        {{12, 0x000}, 0x174},  // the unused entries are 0 and count too: 0xD2, Zoom-
        {{7, 0x04}, 0x01E},    // A
        {{7, 0x104}, 0},       // not the byte 0x04
        {{7, 0xE5}, 0x036},    // the first Right Shift row
        {{7, 0x48}, 0x045},    // Pause comes before Break
        {{7, 0xCD}, 0x120},    // Mute
        {{7, 0x00}, 0},        // no key
        {{1, 0x81}, 0x15E},    // Power
        {{1, 0x83}, 0x163},    // Wake
        {{1, 0x84}, 0},        // not a system control usage
        {{2, 0xF1}, 0},        // mouse functions are not converted back
        {{3, 0x04}, 0},        // no such page
    };
    // clang-format on
    for (const ToCode& c : toCode) {
        EXPECT_EQ(keyCodeFromUsage(c.usage), c.code)
            << c.usage.page << " " << std::hex << c.usage.usage;
    }

    // Every key the keyboard knows comes back as itself, except the second
    // Right Shift row and Break, whose device codes an earlier row shares.
    for (KeySlot slot = 0; slot < 256; ++slot) {
        const KeyCode code = keyCodeFromSlot(slot);
        const KeyUsage usage = usageFromKeyCode(code);
        if (usage.page != 1 && usage.page != 7) {
            continue;
        }
        const KeyCode expected = slot == 0xB6 ? 0x036 : slot == 0xC6 ? 0x045 : code;
        EXPECT_EQ(keyCodeFromUsage(usage), expected) << std::hex << slot;
    }
}

// The lParam of a key message with a scan code and extended flag.
std::uint32_t lParamFor(std::uint8_t scan, bool extended) {
    return (std::uint32_t{scan} << 16) | (extended ? 1u << 24 : 0u) | 1u;
}

TEST(KeyTables, KeyEventsPreferAConsistentScanCode) {
    struct Case {
        const char* what;
        std::uint8_t vk;
        std::uint32_t lParam;
        KeyCode code;
    };
    const Case cases[] = {
        {"pad 7, Num Lock off", 0x24, lParamFor(0x47, false), 0x047},
        {"grey Home", 0x24, lParamFor(0x47, true), 0x147},
        {"pad 7, Num Lock on", 0x67, lParamFor(0x47, false), 0x047},
        {"pad 5, Num Lock off", 0x0C, lParamFor(0x4C, false), 0x04C},
        {"pad Enter", 0x0D, lParamFor(0x1C, true), 0x11C},
        {"main Enter", 0x0D, lParamFor(0x1C, false), 0x01C},
        {"generic Shift, no scan code", 0x10, 0, 0x02A},
        {"generic Shift, right scan code", 0x10, lParamFor(0x36, false), 0x036},
        {"generic Ctrl, right scan code", 0x11, lParamFor(0x1D, true), 0x11D},
        {"generic Alt, right scan code", 0x12, lParamFor(0x38, true), 0x138},
        {"right Ctrl", 0xA3, lParamFor(0x1D, true), 0x11D},
        {"no virtual key: the scan code", 0xFF, lParamFor(0x5E, true), 0x15E},
        {"Sys Req", 0x2C, lParamFor(0x54, false), 0x054},
        {"Print Screen", 0x2C, lParamFor(0x37, true), 0x137},
        {"scan code of another key", 0x41, lParamFor(0x30, false), 0x01E},
        {"bits above the extended flag", 0x41, lParamFor(0x1E, false) | 0xFE000000u, 0x01E},
        {"unknown key", 0x7D, lParamFor(0x65, false), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyCodeFromKeyEvent(c.vk, c.lParam), c.code) << c.what;
    }
}

class KeyDisplayNames : public ::testing::Test {
  protected:
    KeyDisplayNames() {
        folder_.write("Lang0409.ini",
                      "[TEXT]\n"
                      "IDS_KEYBOARD_A=A key\n"
                      "IDS_KEYBOARD_ESC=\n"
                      "IDS_KEYBOARD_HOME=H\xC3\xB6\xF0\x9F\x98\x80me\n"  // Hö😀me: 6 UTF-16 units
                      "UNKNOWN_KEY=Key %d\n");
        folder_.write("Lang1046.ini",
                      "[TEXT]\n"
                      "IDS_KEYBOARD_A=Tecla A\n"
                      "UNKNOWN_KEY=%s%n%d%x%d\n");
    }

    std::string name(int language, KeyCode code, std::size_t capacity = 260) {
        return keyDisplayName(context_, language, code, capacity);
    }

    TempFolder folder_;
    LanguageContext context_{nullptr, folder_.path(), nullptr};
};

TEST_F(KeyDisplayNames, NamesComeFromTheLanguageOrTheUnknownKeyText) {
    struct Case {
        int language;
        KeyCode code;
        const char* name;
    };
    const Case cases[] = {
        {0, 0x01E, "A key"},
        {1, 0x01E, "Tecla A"},                      // in the second language
        {0, 0x0C7, "H\xC3\xB6\xF0\x9F\x98\x80me"},  // Home by its slot
        {0, 0x064, "Key 100"},                      // F13 has no name key
        {0, 0x1E4, "Key 484"},                      // F13's row, named with the code as passed
        {0, 0x001, "Key 1"},                        // an empty text counts as no name
        {0, 0x030, "#Error"},                       // a missing text is not empty
        {0, 0x201, "Key 513"},                      // past the table
        {1, 0x064, "%s%n100%x%d"},                  // a hostile text is filled, never run
        {2, 0x064, "#Error"},                       // no file for the language
    };
    for (const Case& c : cases) {
        EXPECT_EQ(name(c.language, c.code), c.name) << c.language << " " << std::hex << c.code;
    }
}

TEST_F(KeyDisplayNames, CutsToTheCapacityWithoutSplittingACharacter) {
    const std::string h = "H", ho = "H\xC3\xB6", hoSmile = "H\xC3\xB6\xF0\x9F\x98\x80";
    struct Case {
        std::size_t capacity;
        std::string name;
    };
    const Case cases[] = {
        {0, ""},
        {1, ""},
        {2, h},
        {3, ho},
        {4, ho},  // the emoji needs two units
        {5, hoSmile},
        {6, hoSmile + "m"},
        {7, hoSmile + "me"},
        {260, hoSmile + "me"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(name(0, 0x147, c.capacity), c.name) << c.capacity;
    }
    EXPECT_EQ(name(0, 0x064, 5), "Key ");
}

TEST_F(KeyDisplayNames, ListEntriesAreNamedByTheirFirstRow) {
    EXPECT_EQ(keyNameFromListIndex(context_, 0, 0), "A key");
    EXPECT_EQ(keyNameFromListIndex(context_, 1, 0), "Tecla A");
    EXPECT_EQ(keyNameFromListIndex(context_, 0, 37), "");       // Esc: empty text
    EXPECT_EQ(keyNameFromListIndex(context_, 0, 1), "#Error");  // B: no text
    EXPECT_EQ(keyNameFromListIndex(context_, 0, 0x802C), "");   // F13: no name key
    EXPECT_EQ(keyNameFromListIndex(context_, 0, 107), "");      // unassigned
    EXPECT_EQ(keyNameFromListIndex(context_, 0, kNoListIndex), "");
}

}  // namespace
}  // namespace tavrinex::model
