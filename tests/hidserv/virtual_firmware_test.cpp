// The virtual keyboard's firmware on its own: every command's answer, the
// bounds of every area, and the factory memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "hidserv/virtual_firmware.h"

namespace tavrinex::hidserv {
namespace {

// Feeds hand-built 64-byte frames straight into VirtualFirmware::execute and judges the reply, the
// memory and the changed and store flags of the result. No sink, file or clock takes part: the
// firmware only asks for storing, and the tests check when it does. Writes to the areas need an
// open write sequence, which command 1 opens and command 2 or a power cycle closes, while the
// settings write works without one. Most checks compare the whole memory with an expected copy, so
// a stray byte in another area shows up as well.
constexpr std::uint8_t kPattern = 0xA5;

// A request frame; the payload's first `length` bytes carry kPattern.
Frame request(std::uint8_t command, std::uint8_t length, std::uint16_t offset) {
    // Header layout: report id at 0, checksum at 1 and 2, command at 3, length at 4, offset at 5
    // and 6 with the low byte first. Offset 1078 is 0x0436, so byte 5 gets 0x36 and byte 6 gets
    // 0x04. A reply carries its status at 7, and the payload starts at 8.
    Frame frame{};
    frame[0] = kFrameReportId;
    frame[3] = command;
    frame[4] = length;
    frame[5] = static_cast<std::uint8_t>(offset & 0xFF);
    frame[6] = static_cast<std::uint8_t>(offset >> 8);
    // The header keeps the length as asked, but the filling stops at 56 bytes. The length 57 case
    // would otherwise write index 64, one past the frame.
    for (std::size_t i = 0; i < std::min<std::size_t>(length, kMaxChunk); ++i) {
        frame[kFramePayload + i] = kPattern;
    }
    sealFrame(frame);
    return frame;
}

// Works on its own copy of the frame. Resealing keeps the checksum right, so the changed byte is
// the one thing wrong; for a bad checksum it must be off, since sealing would overwrite the value
// just set.
Frame withByte(Frame frame, std::size_t index, std::uint8_t value, bool reseal = true) {
    frame[index] = value;
    if (reseal) {
        sealFrame(frame);
    }
    return frame;
}

// writes stays empty for reads and for frames that must fail, and the test then demands that the
// memory has not changed.
struct CommandCase {
    const char* name;
    bool inWriteSequence;
    Frame frame;
    std::uint8_t status;
    // For an accepted write: the area the pattern must land in.
    std::optional<Area> writes;
};

TEST(VirtualFirmware, AnswersEveryCommandAndRefusesWhatLiesOutside) {
    // Each limit is the area's size minus the chunk length, the highest offset that still fits:
    // 126 - 56 = 70 covers bytes 70 to 125, and 71 would reach 126.
    constexpr std::uint16_t kLastProfileChunk = kProfilesSize - kMaxChunk;    // 70
    constexpr std::uint16_t kLastKeyTableChunk = kKeyTablesSize - kMaxChunk;  // 1078
    constexpr std::uint16_t kLastMacroChunk = kMacroStorageSize - kMaxChunk;  // 32584
    constexpr std::uint16_t kLastColourChunk = kColoursSize - kMaxChunk;      // 1480
    constexpr std::uint16_t kLastDefaultChunk = kKeyTableSize - 42;           // 336
    // Two kinds of failure are kept apart: Refused is for a well-formed frame with a wrong range
    // or no open sequence, BadFrame for a wrong id, checksum, length or command, even inside a
    // sequence. Reading profile settings is the lenient one: it may run past the end, as long as
    // it starts before 126.
    const CommandCase cases[] = {
        {"begin", false, request(1, 0, 0), kStatusAccepted, {}},
        {"end without begin", false, request(2, 0, 0), kStatusAccepted, {}},
        {"read settings", false, request(3, 44, 0), kStatusAccepted, {}},
        {"read profile settings, last chunk",
         false,
         request(5, 56, kLastProfileChunk),
         kStatusAccepted,
         {}},
        {"read profile settings past the end reads zeros",
         false,
         request(5, 56, 125),
         kStatusAccepted,
         {}},
        {"read profile settings at 126", false, request(5, 1, 126), kStatusRefused, {}},
        {"write profile settings, last byte", true, request(6, 56, kLastProfileChunk),
         kStatusAccepted, Area::Profiles},
        {"write profile settings, one past",
         true,
         request(6, 56, kLastProfileChunk + 1),
         kStatusRefused,
         {}},
        {"write profile settings outside a sequence", false, request(6, 1, 0), kStatusRefused, {}},
        {"read default keys, last chunk",
         false,
         request(7, 42, kLastDefaultChunk),
         kStatusAccepted,
         {}},
        {"read default keys, one past",
         false,
         request(7, 42, kLastDefaultChunk + 1),
         kStatusRefused,
         {}},
        {"write key tables, last byte", true, request(8, 56, kLastKeyTableChunk), kStatusAccepted,
         Area::KeyTables},
        {"write key tables, one past",
         true,
         request(8, 56, kLastKeyTableChunk + 1),
         kStatusRefused,
         {}},
        {"write key tables outside a sequence", false, request(8, 56, 0), kStatusRefused, {}},
        {"read macros, last byte", false, request(9, 56, kLastMacroChunk), kStatusAccepted, {}},
        {"read macros, one past", false, request(9, 56, kLastMacroChunk + 1), kStatusRefused, {}},
        {"write macros, last byte", true, request(10, 56, kLastMacroChunk), kStatusAccepted,
         Area::Macros},
        {"write macros, one past", true, request(10, 56, kLastMacroChunk + 1), kStatusRefused, {}},
        {"write macros outside a sequence", false, request(10, 56, 0), kStatusRefused, {}},
        {"read key tables, last byte",
         false,
         request(15, 56, kLastKeyTableChunk),
         kStatusAccepted,
         {}},
        {"read key tables of profile 3",
         false,
         request(15, 1, 3 * kKeyTableSize),
         kStatusRefused,
         {}},
        {"write colours, last byte", true, request(17, 56, kLastColourChunk), kStatusAccepted,
         Area::Colours},
        {"write colours, one past",
         true,
         request(17, 56, kLastColourChunk + 1),
         kStatusRefused,
         {}},
        {"write colours outside a sequence", false, request(17, 3, 0), kStatusRefused, {}},
        {"length 56", true, request(17, 56, 0), kStatusAccepted, Area::Colours},
        {"length 57", true, request(17, 57, 0), kStatusBadFrame, {}},
        {"report id 5", true, withByte(request(17, 3, 0), 0, 5), kStatusBadFrame, {}},
        {"bad checksum", true, withByte(request(17, 3, 0), 1, 0x00, false), kStatusBadFrame, {}},
        {"unknown command 11", true, request(11, 0, 0), kStatusBadFrame, {}},
        {"unknown command 0", true, request(0, 0, 0), kStatusBadFrame, {}},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new firmware per case, so no open sequence or written pattern carries over into the
        // next one.
        VirtualFirmware firmware;
        if (c.inWriteSequence) {
            ASSERT_EQ(firmware.execute(request(1, 0, 0)).reply[7], kStatusAccepted);
        }
        // A copy is needed: memory() gives access to the live memory, which the command below may
        // change.
        const VirtualMemory before = firmware.memory();
        const VirtualFirmware::Result result = firmware.execute(c.frame);
        const Frame& reply = result.reply;
        EXPECT_EQ(reply[0], kFrameReportId);
        EXPECT_EQ(reply[3], c.frame[3]);
        // Length and offset come back as sent even when the command fails, so a reply can be
        // matched to its request.
        EXPECT_EQ(std::make_tuple(reply[4], reply[5], reply[6]),
                  std::make_tuple(c.frame[4], c.frame[5], c.frame[6]));
        EXPECT_EQ(reply[7], c.status);
        EXPECT_EQ(reply[1] | reply[2] << 8, frameChecksum(reply));
        if (c.writes) {
            const std::size_t offset = c.frame[5] | c.frame[6] << 8;
            VirtualMemory expected = before;
            // Builds the expected memory from the frame's own offset and length. For the last
            // profile chunk that is the pattern in bytes 70 to 125, with all other areas as they
            // were.
            std::fill_n(expected.area(*c.writes).begin() + static_cast<std::ptrdiff_t>(offset),
                        c.frame[4], kPattern);
            EXPECT_TRUE(firmware.memory() == expected);
            EXPECT_TRUE(result.changed);
        } else {
            EXPECT_TRUE(firmware.memory() == before);
            EXPECT_FALSE(result.changed);
        }
        if (c.status != kStatusAccepted) {
            EXPECT_TRUE(std::all_of(reply.begin() + kFramePayload, reply.end(),
                                    [](std::uint8_t b) { return b == 0; }));
        }
    }
}

TEST(VirtualFirmware, ReadsReturnTheAddressedBytes) {
    VirtualFirmware firmware;
    VirtualMemory& memory = firmware.memory();
    // Values 1 to 126 have no zero among them, so the zeros that pad a read past the end cannot be
    // mistaken for stored bytes.
    for (std::size_t i = 0; i < memory.profiles.size(); ++i) {
        memory.profiles[i] = static_cast<std::uint8_t>(i + 1);
    }
    memory.macroStorage[100] = 0x77;
    memory.keyTables[378 * 2 + 5] = 0x66;

    // 56 bytes at 84: profile 2's 42 bytes, then zeros past the area.
    Frame reply = firmware.execute(request(5, 56, 84)).reply;
    for (std::size_t i = 0; i < 56; ++i) {
        EXPECT_EQ(reply[kFramePayload + i], i < 42 ? 85 + i : 0) << i;
    }
    reply = firmware.execute(request(3, 44, 0)).reply;
    EXPECT_TRUE(
        std::equal(memory.settings.begin(), memory.settings.end(), reply.begin() + kFramePayload));
    EXPECT_EQ(firmware.execute(request(9, 1, 100)).reply[kFramePayload], 0x77);
    EXPECT_EQ(firmware.execute(request(15, 1, 378 * 2 + 5)).reply[kFramePayload], 0x66);
    // Table entries take 3 bytes, so offset 24 is position 8, whose entry must be 2, 2, 0x29.
    reply = firmware.execute(request(7, 3, 8 * 3)).reply;
    EXPECT_EQ(std::make_tuple(reply[8], reply[9], reply[10]), std::make_tuple(2, 2, 0x29));
    // A read asks for `length` bytes; the rest of the payload stays zero.
    reply = firmware.execute(request(15, 2, 0)).reply;
    EXPECT_EQ(reply[kFramePayload + 2], 0);
}

TEST(VirtualFirmware, SettingsWriteTakesOnlyTheActiveProfile) {
    VirtualFirmware firmware;
    const VirtualMemory factory = firmware.memory();
    Frame frame = request(4, 44, 0);
    // Fills the bytes that the keyboard must ignore with a value that would show if it were taken.
    // The frame was sealed before these changes, so it has to be sealed again afterwards.
    std::fill(frame.begin() + kFramePayload, frame.end(), 0x42);  // version, capacity, effects
    frame[kFramePayload + kSettingsActiveProfile] = 2;
    sealFrame(frame);
    const VirtualFirmware::Result result = firmware.execute(frame);
    EXPECT_EQ(result.reply[7], kStatusAccepted);
    EXPECT_TRUE(result.store);
    VirtualMemory expected = factory;
    expected.settings[kSettingsActiveProfile] = 2;
    EXPECT_TRUE(firmware.memory() == expected);

    // One thing is wrong in each case: a profile beyond 0 to 2, a block shorter than 44 bytes, or
    // an offset other than 0. The profiles sent differ from the current 2, so a wrongly accepted
    // write would be seen.
    const struct {
        const char* name;
        std::uint8_t length;
        std::uint16_t offset;
        std::uint8_t profile;
    } refused[] = {{"profile 3", 44, 0, 3}, {"short block", 43, 0, 1}, {"offset 1", 44, 1, 1}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        Frame bad = request(4, c.length, c.offset);
        bad[kFramePayload + kSettingsActiveProfile] = c.profile;
        sealFrame(bad);
        const VirtualFirmware::Result answer = firmware.execute(bad);
        EXPECT_EQ(answer.reply[7], kStatusRefused);
        EXPECT_FALSE(answer.store);
        EXPECT_EQ(firmware.memory().settings[kSettingsActiveProfile], 2);
    }
}

TEST(VirtualFirmware, WriteSequenceAsksToStoreOnlyWhenItWroteSomething) {
    VirtualFirmware firmware;
    firmware.execute(request(1, 0, 0));
    firmware.execute(request(5, 56, 0));
    EXPECT_FALSE(firmware.execute(request(2, 0, 0)).store);  // reads only

    firmware.execute(request(1, 0, 0));
    // The write itself does not ask for storing; the end command does, once for the whole
    // sequence.
    EXPECT_FALSE(firmware.execute(request(8, 56, 0)).store);
    EXPECT_TRUE(firmware.writeSequenceOpen());
    EXPECT_TRUE(firmware.execute(request(2, 0, 0)).store);
    EXPECT_FALSE(firmware.writeSequenceOpen());
    // Closed: the next write is refused again.
    EXPECT_EQ(firmware.execute(request(8, 56, 0)).reply[7], kStatusRefused);

    firmware.execute(request(1, 0, 0));
    // Losing power closes the sequence without an end command, so the write that follows is
    // refused.
    firmware.powerCycle();
    EXPECT_EQ(firmware.execute(request(8, 56, 0)).reply[7], kStatusRefused);
}

TEST(VirtualFirmware, FactoryMemory) {
    const VirtualMemory memory = factoryMemory();
    // The last three bytes shown are offsets 9 to 11. Offset 10 is the active profile, 0, and 11
    // the macro capacity, 255, which gives the 255 × 128 bytes checked at the end.
    const std::uint8_t settingsHead[] = {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01, 0, 255};
    EXPECT_TRUE(
        std::equal(std::begin(settingsHead), std::end(settingsHead), memory.settings.begin()));
    std::vector<std::uint8_t> effects(memory.settings.begin() + kSettingsEffects,
                                      memory.settings.end());
    // Effect 19 is not offered, which makes the list jump from 18 to 20. Unused slots hold 0.
    std::vector<std::uint8_t> expectedEffects = {1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                 11, 12, 13, 14, 15, 16, 17, 18, 20};
    expectedEffects.resize(kEffectSlots, 0);
    EXPECT_EQ(effects, expectedEffects);

    // The initializer names 8 of the 42 bytes and the language sets the rest to 0, so the
    // comparison covers the full record. Its first byte is the profile's effect.
    const std::uint8_t record[42] = {1, 5, 3, 0, 1, 0xFF, 0xFF, 0xFF};
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_TRUE(std::equal(std::begin(record), std::end(record),
                               memory.profiles.begin() + static_cast<std::ptrdiff_t>(p * 42)))
            << "profile " << p;
        EXPECT_TRUE(std::equal(memory.defaultKeys.begin(), memory.defaultKeys.end(),
                               memory.keyTables.begin() + static_cast<std::ptrdiff_t>(p * 378)));
    }
    EXPECT_EQ(memory.macroAreaSize(), 255u * 128u);
    EXPECT_TRUE(std::all_of(memory.macroStorage.begin(), memory.macroStorage.end(),
                            [](std::uint8_t b) { return b == 0; }));
}

using Entry = std::tuple<int, int, int>;

Entry entryAt(const std::array<std::uint8_t, kKeyTableSize>& table, std::size_t position) {
    return {table[position * 3], table[position * 3 + 1], table[position * 3 + 2]};
}

TEST(VirtualFirmware, FactoryKeyTableHoldsEveryKeyOnce) {
    const auto& table = factoryKeyTable();
    static_assert(sizeof(table) == 126 * 3);

    // The positions the program knows before it reads the keyboard hold
    // what its own default table says: checked against the program's table
    // in the device tests (TheProgramsDefaultTableIsTheVirtualKeyboards).
    // Every other key of the keyboard and the G keys it has.
    std::set<Entry> others;
    // The set drops duplicates, so the size checks also guard these lists: 58 usages and 3 bits
    // make 61, and 13 more entries make 74. A code typed twice would leave the count short.
    for (int usage :
         {0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x12, 0x13, 0x18, 0x24, 0x25, 0x26, 0x27, 0x28, 0x2A, 0x2D,
          0x2F, 0x30, 0x31, 0x33, 0x34, 0x36, 0x37, 0x38, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x49,
          0x4C, 0x4A, 0x4D, 0x4B, 0x4E, 0x52, 0x51, 0x50, 0x4F, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E,
          0x5F, 0x60, 0x61, 0x62, 0x53, 0x58, 0x63, 0x54, 0x55, 0x56, 0x57, 0x64, 0x87}) {
        others.insert({2, 2, usage});
    }
    for (int bit : {0x10, 0x20, 0x80}) {
        others.insert({2, 1, bit});
    }
    ASSERT_EQ(others.size(), 61u);
    for (int n : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 6, 7, 8}) {
        others.insert({6, 0xA2, n});
    }
    ASSERT_EQ(others.size(), 74u);

    std::set<Entry> seen;
    for (std::size_t position = 0; position < kKeyEntryCount; ++position) {
        const Entry entry = entryAt(table, position);
        // The entry 5, 0, 0 may occur at several positions and is left out. For the rest, insert
        // reports false when the same entry was already seen.
        if (entry != Entry{5, 0, 0}) {
            EXPECT_TRUE(seen.insert(entry).second) << "position " << position << " twice";
        }
    }
    // Each of them somewhere, once: with the known positions they fill all
    // 126 entries.
    EXPECT_TRUE(std::includes(seen.begin(), seen.end(), others.begin(), others.end()));
    // The free positions are taken in ascending order: I first, G8 last.
    EXPECT_EQ(entryAt(table, 6), (Entry{2, 2, 0x0C}));
    // 0x27 is the 12th usage in the list above, so this pins the order in the middle of the table
    // as well as at its ends.
    EXPECT_EQ(entryAt(table, 63), (Entry{2, 2, 0x27}));  // the 12th free position: 0
    EXPECT_EQ(entryAt(table, 125), (Entry{6, 0xA2, 8}));
}

TEST(VirtualFirmware, LightingKeyMovesTheActiveProfileToTheNextOfferedEffect) {
    // The key follows the list of offered effects rather than adding 1. From 18 the next is 20,
    // from the last it goes back to the first, and a code that is not in the list also leads to
    // the first.
    const struct {
        const char* name;
        std::uint8_t activeProfile;
        std::uint8_t effect;
        std::uint8_t next;
    } cases[] = {
        {"1 → 2", 0, 1, 2},
        {"18 → 20, skipping 19", 1, 18, 20},
        {"20 wraps to 1", 2, 20, 1},
        {"a code not offered → the first", 0, 19, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualFirmware firmware;
        firmware.memory().settings[kSettingsActiveProfile] = c.activeProfile;
        firmware.memory().profiles[c.activeProfile * kProfileRecordSize] = c.effect;
        const VirtualMemory before = firmware.memory();
        EXPECT_TRUE(firmware.pressLightingKey());
        VirtualMemory expected = before;
        expected.profiles[c.activeProfile * kProfileRecordSize] = c.next;
        EXPECT_TRUE(firmware.memory() == expected);
    }
    // With an empty effect list there is nothing to move to: the key reports false and profile 0
    // keeps effect 1.
    VirtualFirmware nothingOffered;
    std::fill(nothingOffered.memory().settings.begin() + kSettingsEffects,
              nothingOffered.memory().settings.end(), 0);
    EXPECT_FALSE(nothingOffered.pressLightingKey());
    EXPECT_EQ(nothingOffered.memory().profiles[0], 1);
}

}  // namespace
}  // namespace tavrinex::hidserv
