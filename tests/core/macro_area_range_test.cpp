// The macro area over the whole range of its layout: every area the encoder
// makes and every area laid out with any field values the layout's widths
// allow is taken as whole and decodes; an area is refused only when reading
// it by the decoding rules would leave its bytes, or when its offsets and
// size do not describe the macros that follow (an interrupted write).
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "model/key_function.h"
#include "model/key_tables.h"
#include "model/macro_area.h"
#include "model/macro_area_check.h"

namespace tavrinex::model {
namespace {

const std::u16string kPrefix = u"Macro ";
// The most the keyboard's macro memory holds: 255 units of 128 bytes.
constexpr std::size_t kLargestCapacity = 255 * 128;
// The most an area's 16-bit size field can describe.
constexpr std::size_t kLargestArea = 0xFFFF;

std::size_t u16At(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::size_t>(bytes[at] | bytes[at + 1] << 8);
}

void putU16At(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::u16string defaultName(std::size_t position) {
    std::u16string name = kPrefix;
    for (char c : std::to_string(position + 1)) {
        name += static_cast<char16_t>(c);
    }
    return name;
}

MacroEvent eventFromBytes(std::uint16_t word, std::uint8_t sub, std::uint8_t code) {
    return {static_cast<std::uint32_t>(word & 0x0FFF) * 10,
            keyCodeFromAction({static_cast<std::uint8_t>((word >> 12) & 0x7), sub, code}),
            static_cast<std::uint16_t>((word & 0x8000) ? 0 : 1)};
}

// The area read step by step as the decoding rules read it, each read
// checked against the area's own bytes (as many as its size field gives).
enum class Reading {
    Readable,
    PastTheEnd,     // some read would leave the area's bytes
    NotLaidOut,     // readable, but the macros are not where the offsets and size put them
    TooManyMacros,  // more than a macro list holds
};

struct RuleReading {
    Reading reading = Reading::Readable;
    std::vector<MacroRecord> macros;
};

RuleReading readByTheRules(std::span<const std::uint8_t> held) {
    if (held.size() < 16 || u16At(held, 0) != 0x55AA) {
        return {};  // no macros
    }
    const std::size_t size = u16At(held, 2);
    const std::size_t count = u16At(held, 4);
    if (size > held.size()) {
        return {Reading::PastTheEnd, {}};
    }
    if (count > 100) {
        return {Reading::TooManyMacros, {}};
    }
    const std::span<const std::uint8_t> area = held.first(size);
    const auto fits = [&area](std::size_t at, std::size_t length) {
        return at + length <= area.size();
    };
    RuleReading result;
    std::size_t next = 16 + 2 * count;  // where the layout puts the next macro
    bool laidOut = true;
    for (std::size_t i = 0; i < count; ++i) {
        if (!fits(16 + 2 * i, 2)) {
            return {Reading::PastTheEnd, {}};
        }
        const std::size_t offset = u16At(area, 16 + 2 * i);
        if (!fits(offset, 4)) {
            return {Reading::PastTheEnd, {}};
        }
        MacroRecord macro;
        macro.repeatCount = area[offset + 2];
        macro.macroId = static_cast<std::uint16_t>(i + 1);
        const std::size_t events = u16At(area, offset);
        std::size_t at = offset + 4;
        for (std::size_t j = 0; j < events; ++j, at += 4) {
            if (!fits(at, 4)) {
                return {Reading::PastTheEnd, {}};
            }
            if (j < 2000) {
                macro.events.push_back(eventFromBytes(static_cast<std::uint16_t>(u16At(area, at)),
                                                      area[at + 2], area[at + 3]));
            }
        }
        const std::size_t nameUnits = area[offset + 3];
        if (nameUnits != 0) {
            if (!fits(at, 2 * nameUnits)) {
                return {Reading::PastTheEnd, {}};
            }
            for (std::size_t k = 0; k < std::min<std::size_t>(nameUnits, 249); ++k) {
                macro.name += static_cast<char16_t>(u16At(area, at + 2 * k));
            }
        } else {
            macro.name = defaultName(i);
        }
        laidOut = laidOut && offset == next;
        next = at + 2 * nameUnits;
        result.macros.push_back(std::move(macro));
    }
    result.reading = laidOut && next == size ? Reading::Readable : Reading::NotLaidOut;
    return result;
}

// Keys that have a device code, so that an event with them reads back the
// same: every key of the keyboard, the mouse functions, Power, Sleep, Wake
// and a media key.
std::vector<KeyCode> keysWithADeviceCode() {
    std::vector<KeyCode> keys;
    for (const KeyButton& button : keyButtonTable()) {
        keys.push_back(button.keyCode);
    }
    for (KeyCode key : {0x171, 0x172, 0x173, 0x161, 0x162, 0x15E, 0x15F, 0x163, 0x120}) {
        keys.push_back(key);
    }
    return keys;
}

class Random {
  public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    std::size_t upTo(std::size_t most) {
        return std::uniform_int_distribution<std::size_t>(0, most)(engine_);
    }
    std::size_t between(std::size_t least, std::size_t most) {
        return std::uniform_int_distribution<std::size_t>(least, most)(engine_);
    }
    bool chance(int percent) { return upTo(99) < static_cast<std::size_t>(percent); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(upTo(0xFF)); }
    std::uint16_t word() { return static_cast<std::uint16_t>(upTo(0xFFFF)); }
    // Mostly short, sometimes up to `most`: long lists stay possible
    // without every area being a long one.
    std::size_t count(std::size_t most) {
        return chance(95) ? upTo(std::min<std::size_t>(most, 12)) : upTo(most);
    }

  private:
    std::mt19937 engine_;
};

// A list the encoder is given: 0–100 macros, 0–2000 events, names of 0–249
// characters, all of it within `capacity` with names.
std::vector<MacroRecord> randomMacroList(Random& random, const std::vector<KeyCode>& keys,
                                         std::size_t capacity) {
    const std::size_t count = random.chance(10) ? 100 : random.count(100);
    std::size_t room = capacity - 16 - 2 * count - 4 * count;
    std::vector<MacroRecord> macros(count);
    const std::size_t fullest = count > 0 && random.chance(20) ? random.upTo(count - 1) : count;
    for (std::size_t i = 0; i < count; ++i) {
        MacroRecord& macro = macros[i];
        macro.repeatCount = random.byte();
        macro.macroId = static_cast<std::uint16_t>(random.upTo(100));
        const std::size_t nameUnits =
            std::min(random.chance(10) ? 249 : random.count(249), room / 2);
        for (std::size_t k = 0; k < nameUnits; ++k) {
            macro.name += static_cast<char16_t>(random.between(1, 0xFFFF));
        }
        room -= 2 * nameUnits;
        const std::size_t events = std::min(i == fullest ? 2000 : random.count(2000), room / 4);
        for (std::size_t j = 0; j < events; ++j) {
            macro.events.push_back({static_cast<std::uint32_t>(random.upTo(4095) * 10),
                                    keys[random.upTo(keys.size() - 1)],
                                    static_cast<std::uint16_t>(random.upTo(1))});
        }
        room -= 4 * events;
    }
    return macros;
}

std::vector<std::uint8_t> encode(const std::vector<MacroRecord>& macros, bool names) {
    const MacroAreaSizes sizes = macroAreaSize(macros);
    std::vector<std::uint8_t> area(names ? sizes.withNames : sizes.withoutNames);
    encodeMacroArea(macros, area, names);
    return area;
}

// One macro as the layout places it, with raw field values.
struct LaidOutMacro {
    std::uint8_t repeatCount = 0;
    std::vector<std::array<std::uint8_t, 4>> events;  // the head's count is their number
    std::vector<std::uint16_t> name;                  // the head's length is its size
};

struct LaidOutArea {
    std::uint16_t namesFlag = 0;
    std::vector<LaidOutMacro> macros;
};

// Any values over the fields' full widths, as far as the 16-bit size field
// reaches: repeat count and name length 0–255, name units and event words
// 0–0xFFFF, sub and code 0–255, event counts past 2000 (in one macro of
// some areas). The names flag is 0 or 1 (with no names when 0), now and then
// any other value. All of it within `largest` bytes.
LaidOutArea randomLaidOutArea(Random& random, std::size_t largest) {
    LaidOutArea laid;
    laid.namesFlag = random.chance(10) ? random.word() : static_cast<std::uint16_t>(random.upTo(1));
    const std::size_t count = random.chance(10) ? 100 : random.count(100);
    std::size_t room = largest - 16 - 2 * count - 4 * count;
    laid.macros.resize(count);
    const std::size_t longest = count > 0 && random.chance(10) ? random.upTo(count - 1) : count;
    for (std::size_t i = 0; i < count; ++i) {
        LaidOutMacro& macro = laid.macros[i];
        macro.repeatCount = random.byte();
        if (laid.namesFlag != 0) {
            const std::size_t units =
                random.chance(20) ? random.between(250, 255) : random.count(255);
            macro.name.resize(std::min(units, room / 2));
            for (std::uint16_t& unit : macro.name) {
                unit = random.word();
            }
            room -= 2 * macro.name.size();
        }
        const std::size_t events = i == longest ? random.between(2001, 0xFFFF) : random.count(2000);
        macro.events.resize(std::min(events, room / 4));
        for (auto& event : macro.events) {
            event = {random.byte(), random.byte(), random.byte(), random.byte()};
        }
        room -= 4 * macro.events.size();
    }
    return laid;
}

std::vector<std::uint8_t> layOut(const LaidOutArea& laid) {
    std::vector<std::uint8_t> area(16 + 2 * laid.macros.size());
    putU16At(area, 0, 0x55AA);
    putU16At(area, 4, laid.macros.size());
    putU16At(area, 6, laid.namesFlag);
    for (std::size_t i = 0; i < laid.macros.size(); ++i) {
        const LaidOutMacro& macro = laid.macros[i];
        putU16At(area, 16 + 2 * i, area.size());
        const std::size_t head = area.size();
        area.resize(head + 4);
        putU16At(area, head, macro.events.size());
        area[head + 2] = macro.repeatCount;
        area[head + 3] = static_cast<std::uint8_t>(macro.name.size());
        for (const auto& event : macro.events) {
            area.insert(area.end(), event.begin(), event.end());
        }
        for (std::uint16_t unit : macro.name) {
            area.push_back(static_cast<std::uint8_t>(unit));
            area.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
    }
    putU16At(area, 2, area.size());
    return area;
}

// What the laid-out values read back as: the first 2000 events, the first
// 249 name units, the default name for a macro without one.
std::vector<MacroRecord> expectedMacros(const LaidOutArea& laid) {
    std::vector<MacroRecord> macros;
    for (std::size_t i = 0; i < laid.macros.size(); ++i) {
        const LaidOutMacro& from = laid.macros[i];
        MacroRecord macro;
        macro.repeatCount = from.repeatCount;
        macro.macroId = static_cast<std::uint16_t>(i + 1);
        for (std::size_t j = 0; j < std::min<std::size_t>(from.events.size(), 2000); ++j) {
            const auto& bytes = from.events[j];
            macro.events.push_back(eventFromBytes(
                static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8), bytes[2], bytes[3]));
        }
        for (std::size_t k = 0; k < std::min<std::size_t>(from.name.size(), 249); ++k) {
            macro.name += static_cast<char16_t>(from.name[k]);
        }
        if (from.name.empty()) {
            macro.name = defaultName(i);
        }
        macros.push_back(std::move(macro));
    }
    return macros;
}

TEST(MacroAreaRange, EveryAreaTheEncoderMakesIsWholeAndReadsBack) {
    Random random(0x4D41);
    const std::vector<KeyCode> keys = keysWithADeviceCode();
    std::map<std::string, int> seen;
    for (int round = 0; round < 1000; ++round) {
        const std::vector<MacroRecord> macros = randomMacroList(random, keys, kLargestCapacity);
        seen["no macros"] += macros.empty() ? 1 : 0;
        seen["100 macros"] += macros.size() == 100 ? 1 : 0;
        for (const MacroRecord& macro : macros) {
            seen["2000 events"] += macro.events.size() == 2000 ? 1 : 0;
            seen["249 characters"] += macro.name.size() == 249 ? 1 : 0;
        }
        for (const bool names : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " names " << names);
            const std::vector<std::uint8_t> area = encode(macros, names);
            ASSERT_LE(area.size(), kLargestCapacity);
            ASSERT_TRUE(macroAreaConsistent(area));
            std::vector<MacroRecord> expected = macros;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                expected[i].macroId = static_cast<std::uint16_t>(i + 1);
                if (!names || expected[i].name.empty()) {
                    expected[i].name = defaultName(i);
                }
            }
            ASSERT_EQ(decodeMacroArea(area, kPrefix), expected);
        }
    }
    for (const char* what : {"no macros", "100 macros", "2000 events", "249 characters"}) {
        EXPECT_GT(seen[what], 0) << what;
    }
}

TEST(MacroAreaRange, EveryAreaLaidOutWithAnyFieldValuesIsWholeAndDecodes) {
    Random random(0x4C41);
    std::map<std::string, int> seen;
    for (int round = 0; round < 1000; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const LaidOutArea laid = randomLaidOutArea(random, kLargestArea);
        const std::vector<std::uint8_t> area = layOut(laid);
        ASSERT_LE(area.size(), kLargestArea);
        ASSERT_TRUE(macroAreaConsistent(area));
        const std::vector<MacroRecord> expected = expectedMacros(laid);
        ASSERT_EQ(decodeMacroArea(area, kPrefix), expected);
        const RuleReading byRules = readByTheRules(area);
        ASSERT_EQ(byRules.reading, Reading::Readable);
        ASSERT_EQ(byRules.macros, expected);
        for (const LaidOutMacro& macro : laid.macros) {
            seen["name of 250-255"] += macro.name.size() >= 250 ? 1 : 0;
            seen["more than 2000 events"] += macro.events.size() > 2000 ? 1 : 0;
        }
        seen["100 macros"] += laid.macros.size() == 100 ? 1 : 0;
        seen["names flag past 1"] += laid.namesFlag > 1 ? 1 : 0;
    }
    // The values at the edges of the ranges were really made.
    for (const char* what :
         {"name of 250-255", "more than 2000 events", "100 macros", "names flag past 1"}) {
        EXPECT_GT(seen[what], 0) << what;
    }
}

// Damaged areas: a refused one is one the rules cannot read or whose parts
// do not describe each other; an accepted one decodes within its bytes to
// what the rules read.
TEST(MacroAreaRange, AnAreaIsRefusedOnlyWhenTheRulesCannotTakeIt) {
    Random random(0x4441);
    const std::vector<KeyCode> keys = keysWithADeviceCode();
    std::map<Reading, int> seen;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // Smaller areas than above: the damage is what varies here.
        std::vector<std::uint8_t> area =
            random.chance(50) ? encode(randomMacroList(random, keys, 4096), random.chance(50))
                              : layOut(randomLaidOutArea(random, 12000));
        const std::size_t count = u16At(area, 4);
        const std::size_t damages = random.between(1, 3);
        bool onlyCut = area.size() > 16;  // an empty area is left as it is
        for (std::size_t d = 0; d < damages && area.size() > 16; ++d) {
            const std::size_t entry = count > 0 ? 16 + 2 * random.upTo(count - 1) : 16;
            const std::size_t head = count > 0 && entry + 2 <= area.size()
                                         ? std::min(u16At(area, entry), area.size() - 4)
                                         : 16;
            const std::size_t damage = random.upTo(9);
            onlyCut = onlyCut && damage <= 1;
            switch (damage) {
                case 0:  // cut short, the size field left as it was
                    area.resize(random.between(16, area.size() - 1));
                    break;
                case 1:  // cut short with a size field to match
                    area.resize(random.between(16, area.size() - 1));
                    putU16At(area, 2, area.size());
                    break;
                case 2:  // an offset anywhere, or just beside where it was
                    if (entry + 2 <= area.size()) {
                        putU16At(area, entry,
                                 random.chance(50) ? random.word()
                                                   : u16At(area, entry) + random.between(1, 4));
                    }
                    break;
                case 3:  // a size field off by a little, or anything
                    putU16At(area, 2,
                             random.chance(50) ? random.word()
                                               : u16At(area, 2) + random.between(1, 3) - 2);
                    break;
                case 4:  // a macro count off by one, or anything
                    putU16At(area, 4, random.chance(50) ? random.word() : count + 1);
                    break;
                case 5:  // an event count off by one, or anything
                    putU16At(area, head, random.chance(50) ? random.word() : u16At(area, head) + 1);
                    break;
                case 6:  // a name length
                    area[head + 3] = random.byte();
                    break;
                case 7:  // bytes after the area
                    area.resize(area.size() + random.between(1, 8), random.byte());
                    if (random.chance(50)) {
                        putU16At(area, 2, area.size());
                    }
                    break;
                default:  // any byte
                    area[random.upTo(area.size() - 1)] = random.byte();
                    break;
            }
        }
        const RuleReading byRules = readByTheRules(area);
        seen[byRules.reading] += 1;
        const bool whole = macroAreaConsistent(area);
        ASSERT_EQ(whole, byRules.reading == Reading::Readable)
            << "read by the rules: " << static_cast<int>(byRules.reading);
        if (onlyCut) {
            // However the size field was left, a cut area cannot be read.
            ASSERT_EQ(byRules.reading, Reading::PastTheEnd);
        }
        const std::vector<MacroRecord> decoded = decodeMacroArea(area, kPrefix);
        EXPECT_LE(decoded.size(), 100u);
        if (whole) {
            ASSERT_EQ(decoded, byRules.macros);
        }
    }
    for (const Reading reading :
         {Reading::Readable, Reading::PastTheEnd, Reading::NotLaidOut, Reading::TooManyMacros}) {
        EXPECT_GT(seen[reading], 0) << static_cast<int>(reading);
    }
}

}  // namespace
}  // namespace tavrinex::model
