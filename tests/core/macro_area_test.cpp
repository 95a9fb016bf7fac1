#include "model/macro_area.h"

#include "model/macro_area_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace tavrinex::model {
namespace {

constexpr std::uint16_t kPress = 0;
constexpr std::uint16_t kRelease = 1;

MacroRecord macro(std::u16string name, std::vector<MacroEvent> events, std::uint8_t repeat = 1) {
    MacroRecord m;
    m.name = std::move(name);
    m.repeatCount = repeat;
    m.events = std::move(events);
    return m;
}

std::vector<std::uint8_t> encode(const std::vector<MacroRecord>& macros, bool names) {
    const MacroAreaSizes sizes = macroAreaSize(macros);
    std::vector<std::uint8_t> area(names ? sizes.withNames : sizes.withoutNames);
    encodeMacroArea(macros, area, names);
    return area;
}

TEST(MacroArea, EncodesByteForByte) {
    EXPECT_EQ(encode({}, true), (std::vector<std::uint8_t>{0xAA, 0x55, 0x10, 0x00, 0x00, 0x00, 0x01,
                                                           0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encode({}, false)[6], 0x00);

    const MacroRecord ab = macro(u"ab", {{120, 0x01E, kPress}, {0, 0x01E, kRelease}});
    EXPECT_EQ(macroAreaSize(std::vector{ab}).withNames, 34u);
    EXPECT_EQ(macroAreaSize(std::vector{ab}).withoutNames, 30u);
    EXPECT_EQ(encode({ab}, true),
              (std::vector<std::uint8_t>{0xAA, 0x55, 0x22, 0x00, 0x01, 0x00, 0x01, 0x00,  // header
                                         0,    0,    0,    0,    0,    0,    0,    0,     //
                                         0x12, 0x00,                                      // offset
                                         0x02, 0x00, 0x01, 0x02,                          // head
                                         0x0C, 0xA0, 0x02, 0x04,                          // press A
                                         0x00, 0x20, 0x02, 0x04,  // release A
                                         0x61, 0x00, 0x62, 0x00}));
}

TEST(MacroArea, EventsCarryTheKeyboardsActions) {
    struct Case {
        MacroEvent event;
        std::array<std::uint8_t, 4> bytes;
    };
    const Case cases[] = {
        {{123, 0x01E, kPress}, {0x0C, 0xA0, 0x02, 0x04}},     // 12 units
        {{0, 0x02A, kPress}, {0x00, 0xA0, 0x01, 0x02}},       // left Shift: modifier bit
        {{0, 0x138, kRelease}, {0x00, 0x20, 0x01, 0x40}},     // right Alt
        {{10, 0x162, kPress}, {0x01, 0x90, 0x05, 0xFF}},      // Roll Down: kind 1
        {{0, 0x171, kPress}, {0x00, 0x90, 0x01, 0x01}},       // Left Button
        {{0, 0x15E, kPress}, {0x00, 0xC0, 0x81, 0x00}},       // Power: kind 4
        {{0, 0x120, kPress}, {0x00, 0xA0, 0x02, 0xCD}},       // Mute: its device code
        {{0, 0x176, kPress}, {0x00, 0x80, 0x00, 0x00}},       // Copy: no device code
        {{40950, 0x01E, kPress}, {0xFF, 0xAF, 0x02, 0x04}},   // 4095 units, the most
        {{100000, 0x01E, kPress}, {0xFF, 0xAF, 0x02, 0x04}},  // longer: still 4095, not wrapped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeMacroEvent(c.event), c.bytes) << c.event.key << " " << c.event.pauseMs;
    }
}

TEST(MacroArea, DecodesWhatWasEncoded) {
    const std::vector<MacroRecord> macros = {
        macro(u"ab", {{123, 0x01E, kPress}, {0, 0x01E, kRelease}}, 3),
        macro(u"", {{10, 0x15E, kPress}, {20, 0x162, kRelease}, {30, 0x02A, kPress}}),
        macro(u"x", {}),
    };
    for (bool names : {true, false}) {
        SCOPED_TRACE(names);
        const auto decoded = decodeMacroArea(encode(macros, names), u"Macro ");
        ASSERT_EQ(decoded.size(), 3u);
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            EXPECT_EQ(decoded[i].macroId, i + 1);
            EXPECT_EQ(decoded[i].isNew, 0);
            EXPECT_EQ(decoded[i].repeatCount, macros[i].repeatCount);
        }
        EXPECT_EQ(decoded[0].events[0], (MacroEvent{120, 0x01E, kPress}));
        EXPECT_EQ(decoded[0].events[1], (MacroEvent{0, 0x01E, kRelease}));
        EXPECT_EQ(decoded[1].events[0], (MacroEvent{10, 0x15E, kPress}));
        EXPECT_EQ(decoded[1].events[1].key, 0x162);
        EXPECT_EQ(decoded[1].events[2].key, 0x02A);
        EXPECT_EQ(decoded[0].name, names ? u"ab" : u"Macro 1");
        EXPECT_EQ(decoded[1].name, u"Macro 2");  // nameless in the area either way
        EXPECT_EQ(decoded[2].name, names ? u"x" : u"Macro 3");
    }
    std::vector<std::uint8_t> noHeader = encode(macros, true);
    noHeader[0] = 0;
    EXPECT_TRUE(decodeMacroArea(noHeader, u"M").empty());
}

// Whatever the keyboard or a file hands over, decoding never reads past the
// area and never keeps more than a record holds.
TEST(MacroArea, DamagedAreasAreReadOnlyAsFarAsTheyGo) {
    const std::vector<MacroRecord> macros = {
        macro(u"first", {{10, 0x01E, kPress}, {10, 0x01E, kRelease}}),
        macro(u"second", {{10, 0x030, kPress}}),
    };
    const std::vector<std::uint8_t> area = encode(macros, true);
    // Every truncation: whole macros that fit survive, nothing else.
    for (std::size_t size = 0; size < area.size(); ++size) {
        const auto decoded =
            decodeMacroArea(std::span<const std::uint8_t>(area.data(), size), u"M");
        EXPECT_LE(decoded.size(), 2u);
        for (const MacroRecord& m : decoded) {
            EXPECT_LE(m.events.size(), 2u);
        }
    }

    std::vector<std::uint8_t> lying = area;
    lying[4] = 0xFF;  // 255 macros declared, the offset table holds 2 real ones
    lying[5] = 0x00;
    EXPECT_LE(decodeMacroArea(lying, u"M").size(), kMaxMacros);

    std::vector<std::uint8_t> farOffset = area;
    farOffset[18] = 0xF0;  // the second macro's offset points past the end
    farOffset[19] = 0xFF;
    EXPECT_EQ(decodeMacroArea(farOffset, u"M").size(), 1u);

    std::vector<std::uint8_t> manyEvents = area;
    const std::size_t first = manyEvents[16];
    manyEvents[first] = 0xFF;  // 0xFFFF events declared for the first macro
    manyEvents[first + 1] = 0xFF;
    const auto decoded = decodeMacroArea(manyEvents, u"M");
    ASSERT_FALSE(decoded.empty());
    EXPECT_LE(decoded[0].events.size(), (manyEvents.size() - first - 4) / 4);
    EXPECT_EQ(decoded[0].name, u"M1");  // the name would lie past the area

    // More than 2000 events: a record keeps 2000.
    MacroRecord big = macro(u"big", std::vector<MacroEvent>(2000, {10, 0x01E, kPress}));
    std::vector<std::uint8_t> bigArea = encode({big}, false);
    const std::size_t head = 18;
    bigArea[head] = 0x34;  // declare 2100 events, and add room for them
    bigArea[head + 1] = 0x08;
    bigArea.resize(bigArea.size() + 4 * 100, 0);
    EXPECT_EQ(decodeMacroArea(bigArea, u"M")[0].events.size(), kMaxMacroEvents);
}

// An area whose header, offsets and macros do not fit together (the
// keyboard pulled out part-way through a write) is told apart from a whole
// one, however it was cut; any value a field's width allows is whole.
TEST(MacroArea, OnlyAWholeAreaCountsAsConsistent) {
    const MacroRecord ab = macro(u"ab", {{120, 0x01E, kPress}, {0, 0x01E, kRelease}});
    const MacroRecord c = macro(u"c", {{10, 0x02E, kPress}});
    const std::vector<std::uint8_t> named = encode({ab, c}, true);
    const std::vector<std::uint8_t> plain = encode({ab, c}, false);
    EXPECT_TRUE(macroAreaConsistent(named));
    EXPECT_TRUE(macroAreaConsistent(plain));
    EXPECT_TRUE(macroAreaConsistent(encode({}, true)));
    EXPECT_TRUE(macroAreaConsistent(std::vector<std::uint8_t>(64, 0)));  // never held macros

    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"size field larger than the area",
         [](auto& a) { a[2] = static_cast<std::uint8_t>(a.size() + 1); }},
        {"bytes past the last macro",
         [](auto& a) {
             a.push_back(0);
             a[2] += 1;
         }},
        {"cut before the last macro ends",
         [](auto& a) {
             a.resize(a.size() - 2);
             a[2] -= 2;
         }},
        {"one macro more than the offsets", [](auto& a) { a[4] = 3; }},
        {"more than 100 macros", [](auto& a) { a[4] = 101; }},
        {"second macro elsewhere", [](auto& a) { a[18] += 2; }},
        {"more events than the macro holds", [](auto& a) { a[20] = 3; }},
        {"an event count from an old body",
         [](auto& a) {
             a[20] = 0xD0;
             a[21] = 0x07;
         }},
        {"a longer name than the macro holds", [](auto& a) { a[23] = 3; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::uint8_t> area = named;
        k.damage(area);
        EXPECT_FALSE(macroAreaConsistent(area));
    }
    std::vector<std::uint8_t> nameWithoutFlag = plain;
    nameWithoutFlag[23] = 1;  // a name the offsets leave no room for
    EXPECT_FALSE(macroAreaConsistent(nameWithoutFlag));
}

// Values the fields' widths allow and decoding reads are whole, however
// far they are from what the program writes itself.
TEST(MacroArea, AnyFieldValueDecodingReadsIsWhole) {
    // One macro: head at 18, `events` events of press A, then the name.
    const auto area = [](std::size_t events, std::size_t nameUnits, std::uint8_t namesFlag) {
        const std::size_t size = 18 + 4 + 4 * events + 2 * nameUnits;
        std::vector<std::uint8_t> a(size, 0);
        a[0] = 0xAA;
        a[1] = 0x55;
        a[2] = static_cast<std::uint8_t>(size);
        a[3] = static_cast<std::uint8_t>(size >> 8);
        a[4] = 1;
        a[6] = namesFlag;
        a[16] = 18;
        a[18] = static_cast<std::uint8_t>(events);
        a[19] = static_cast<std::uint8_t>(events >> 8);
        a[20] = 1;
        a[21] = static_cast<std::uint8_t>(nameUnits);
        for (std::size_t j = 0; j < events; ++j) {
            a[22 + 4 * j] = 0x01;
            a[23 + 4 * j] = 0xA0;
            a[24 + 4 * j] = 0x02;
            a[25 + 4 * j] = 0x04;
        }
        for (std::size_t k = 0; k < nameUnits; ++k) {
            a[22 + 4 * events + 2 * k] = static_cast<std::uint8_t>('a' + k % 26);
        }
        return a;
    };
    struct Case {
        const char* name;
        std::size_t events;
        std::size_t nameUnits;
        std::uint8_t namesFlag;
        std::size_t keptEvents;
        std::size_t keptName;
    };
    const Case cases[] = {
        {"a name of 249 units", 1, 249, 1, 1, 249},
        {"a name of 250 units", 1, 250, 1, 1, 249},
        {"a name of 255 units", 2, 255, 1, 2, 249},
        {"2001 events", 2001, 3, 1, 2000, 3},
        {"a names flag of 2", 1, 3, 2, 1, 3},
        {"a name in an area that says it has none", 1, 3, 0, 1, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<std::uint8_t> bytes = area(k.events, k.nameUnits, k.namesFlag);
        EXPECT_TRUE(macroAreaConsistent(bytes));
        const auto decoded = decodeMacroArea(bytes, u"M");
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(decoded[0].events.size(), k.keptEvents);
        EXPECT_EQ(decoded[0].events.back(), (MacroEvent{10, 0x01E, kPress}));
        EXPECT_EQ(decoded[0].name.size(), k.keptName);
        EXPECT_EQ(decoded[0].name.substr(0, 3), u"abc");
    }
    // Bytes past the size field are not the area's.
    std::vector<std::uint8_t> longer = area(1, 3, 1);
    longer.resize(longer.size() + 10, 0xEE);
    EXPECT_TRUE(macroAreaConsistent(longer));
}

TEST(MacroRecord, SerialisesToItsFixedLayout) {
    MacroRecord m = macro(std::u16string(300, u'n'), {{1000, 0x01E, kPress}}, 9);
    m.macroId = 42;
    m.isNew = 1;
    std::array<std::uint8_t, kMacroRecordSize> bytes{};
    serializeMacroRecord(m, bytes);
    EXPECT_EQ(bytes[498], 0);  // 249 characters, then the terminator
    EXPECT_EQ(bytes[496], 'n');
    EXPECT_EQ(bytes[500], 9);
    EXPECT_EQ(bytes[502], 1);
    EXPECT_EQ(bytes[506], 42);
    EXPECT_EQ(bytes[508], 1);
    EXPECT_EQ(bytes[512] | bytes[513] << 8, 1000);
    EXPECT_EQ(bytes[516], 0x1E);
    const MacroRecord back = parseMacroRecord(bytes);
    EXPECT_EQ(back.name.size(), kMacroNameChars);
    EXPECT_EQ(back.macroId, 42);
    EXPECT_EQ(back.events, m.events);

    bytes.fill(0x41);  // no terminator anywhere, an absurd event count
    const MacroRecord garbage = parseMacroRecord(bytes);
    EXPECT_EQ(garbage.name.size(), kMacroNameChars);
    EXPECT_EQ(garbage.events.size(), kMaxMacroEvents);
}

}  // namespace
}  // namespace tavrinex::model
