/*
 * Drives the keyboard command functions against a virtual keyboard and checks both ends of the
 * exchange: the reports that went out and the bytes the keyboard then holds. chunksOf turns logged
 * reports into command, length and offset, which shows how a block was cut into pieces of at most
 * 56 bytes. Successful writes run between BeginDeviceWrite and EndDeviceWrite, which add one
 * report apiece. The log grows until clearLog, so a test clears it before counting a new step. The
 * profile number is cached in appShared(), where -1 stands for unknown.
 */
#include "device/command_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>
#include <tuple>

#include "app/app_shared.h"
#include "device/virtual_keyboard_fixture.h"
#include "model/key_function.h"

namespace tavrinex::device {
namespace {

using CommandSet = tavrinex::testing::VirtualKeyboardTest;

// Holds only what describes the split of a transfer; the payload is compared through the
// keyboard's memory instead.
struct Chunk {
    std::uint8_t command;
    std::uint8_t length;
    std::uint16_t offset;
};

// A report that does not parse fails the test and is left out of the result, so later indexes
// would shift; callers check the size before they index deeper.
std::vector<Chunk> chunksOf(const std::vector<ReportFrame>& reports) {
    std::vector<Chunk> chunks;
    for (const ReportFrame& report : reports) {
        const std::optional<ParsedFrame> frame = parseReportFrame(report);
        EXPECT_TRUE(frame.has_value());
        if (frame) {
            chunks.push_back({frame->command, frame->length, frame->offset});
        }
    }
    return chunks;
}

TEST_F(CommandSet, KeyTablesTravelInSevenChunksAtTheProfilesBase) {
    KeyTable table{};
    // The bytes wrap at 256, so position 256 holds 0 again. Chunks 56 bytes apart still differ,
    // which makes a swapped or shifted chunk visible.
    std::iota(table.begin(), table.end(), 0);
    ASSERT_EQ(BeginDeviceWrite(), CommandResult::Ok);
    ASSERT_EQ(WriteKeyTableBlock(table, 2), CommandResult::Ok);
    ASSERT_EQ(EndDeviceWrite(), CommandResult::Ok);
    auto chunks = chunksOf(sentReports());
    ASSERT_EQ(chunks.size(), 9u);  // begin, seven chunks, end
    EXPECT_EQ(chunks.front().command, 1);
    EXPECT_EQ(chunks.back().command, 2);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(chunks[1 + k].command, 8);
        // 378 bytes make six chunks of 56 (336 bytes) and a last one of 42.
        EXPECT_EQ(chunks[1 + k].length, k < 6 ? 56 : 42);
        // Profile 2 starts at 2 * 378 = 756. Its last chunk starts at 756 + 336 = 1092 and ends at
        // 1134, exactly the end of the three tables.
        EXPECT_EQ(chunks[1 + k].offset, 2 * 378 + 56 * k);
    }
    const auto stored = area(HIDSERV_AREA_KEY_TABLES);
    ASSERT_EQ(stored.size(), 3u * 378);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), stored.begin() + 2 * 378));

    // Without this the nine write reports would still be in the log and the count of seven below
    // would fail. The read runs with no begin or end around it.
    keyboard().clearLog();
    KeyTable back{};
    ASSERT_EQ(ReadKeyTableBlock(back, 2), CommandResult::Ok);
    EXPECT_EQ(back, table);
    chunks = chunksOf(sentReports());
    ASSERT_EQ(chunks.size(), 7u);
    EXPECT_EQ(chunks[6].length, 42);
    EXPECT_EQ(chunks[6].command, 15);

    keyboard().clearLog();
    KeyTable factory{};
    ASSERT_EQ(ReadDefaultKeyTable(factory), CommandResult::Ok);
    // Comparing vectors also compares their sizes, so the factory area must be exactly one table
    // long.
    EXPECT_EQ(std::vector<std::uint8_t>(factory.begin(), factory.end()),
              area(HIDSERV_AREA_DEFAULT_KEYS));
    EXPECT_EQ(chunksOf(sentReports())[0].command, 7);
}

// The log is not cleared first: the count covers the whole test, so the fixture must start with an
// empty log. The check works at both ends of the range, since -1 is refused as well as 3.
TEST_F(CommandSet, ProfilesAboveTwoAreRefusedBeforeAnythingIsSent) {
    KeyTable table{};
    EXPECT_EQ(WriteKeyTableBlock(table, 3), CommandResult::BadProfile);
    EXPECT_EQ(ReadKeyTableBlock(table, 3), CommandResult::BadProfile);
    EXPECT_EQ(ReadKeyTableBlock(table, -1), CommandResult::BadProfile);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
}

TEST_F(CommandSet, MacroAreaChunksFollowTheByteCount) {
    struct Case {
        std::size_t count;
        std::vector<std::uint8_t> lengths;
    };
    // The number of chunks is the byte count divided by 56, rounded up: 57 gives 56 + 1 and 120
    // gives 56 + 56 + 8. A count of 0 gives no chunk, so the write sends just its begin and end,
    // and the read sends nothing.
    const Case cases[] = {{0, {}}, {1, {1}}, {56, {56}}, {57, {56, 1}}, {120, {56, 56, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        keyboard().clearLog();
        // A constant fill cannot show chunks in the wrong order; the offsets checked below do that
        // here, and the patterned data of the next test does it for the content.
        std::vector<std::uint8_t> data(c.count, 0x5A);
        ASSERT_EQ(BeginDeviceWrite(), CommandResult::Ok);
        ASSERT_EQ(WriteMacroArea(data), CommandResult::Ok);
        ASSERT_EQ(EndDeviceWrite(), CommandResult::Ok);
        auto chunks = chunksOf(sentReports());
        ASSERT_EQ(chunks.size(), c.lengths.size() + 2);
        for (std::size_t k = 0; k < c.lengths.size(); ++k) {
            EXPECT_EQ(chunks[1 + k].command, 10);
            EXPECT_EQ(chunks[1 + k].length, c.lengths[k]);
            EXPECT_EQ(chunks[1 + k].offset, 56 * k);
        }
        keyboard().clearLog();
        std::vector<std::uint8_t> back(c.count);
        ASSERT_EQ(ReadMacroArea(back), CommandResult::Ok);
        EXPECT_EQ(back, data);
        EXPECT_EQ(keyboard().outputReportCount(), c.lengths.size());
    }
}

TEST_F(CommandSet, AFullMacroAreaRoundTrips) {
    std::vector<std::uint8_t> data(255 * 128);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // i * 7 alone repeats after 256 bytes. Adding i >> 8, which runs from 0 to 127 here, makes
        // those blocks differ: byte 0 is 0 and byte 256 is 1, so data landing 256 bytes off is
        // noticed.
        data[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    }
    ASSERT_EQ(BeginDeviceWrite(), CommandResult::Ok);
    ASSERT_EQ(WriteMacroArea(data), CommandResult::Ok);
    ASSERT_EQ(EndDeviceWrite(), CommandResult::Ok);
    std::vector<std::uint8_t> back(data.size());
    ASSERT_EQ(ReadMacroArea(back), CommandResult::Ok);
    EXPECT_EQ(back, data);
}

// The program places keys with its own default table until it has read the
// keyboard's: every position it fills holds the same action in the virtual
// keyboard's factory table, and every position it leaves empty holds a key
// of the keyboard's own (one the program learns only by reading).
TEST_F(CommandSet, TheProgramsDefaultTableIsTheVirtualKeyboards) {
    const model::KeyTable& program = model::builtInDefaultKeyTable();
    const std::vector<std::uint8_t> factory = area(HIDSERV_AREA_DEFAULT_KEYS);
    ASSERT_EQ(factory.size(), program.size());
    // This local table hides the fixture's keyboard() for the rest of the test. The size check
    // above has to come first, because the copy trusts the two lengths to agree.
    KeyTable keyboard{};
    std::copy(factory.begin(), factory.end(), keyboard.begin());
    for (std::size_t position = 0; position < model::kKeyPositions; ++position) {
        SCOPED_TRACE(position);
        const model::DeviceAction own = model::actionAt(program, position);
        const model::DeviceAction theirs = model::actionAt(keyboard, position);
        if (own.kind != 0) {
            // The tied fields are compared as one value, so a single mismatch fails the position,
            // which SCOPED_TRACE names.
            EXPECT_EQ(std::tie(own.kind, own.sub, own.code),
                      std::tie(theirs.kind, theirs.sub, theirs.code));
        } else {
            EXPECT_NE(theirs.kind, 0);
        }
    }
}

TEST_F(CommandSet, RefusalsBecomeResultsAndStopTheTransfer) {
    // Outside a write sequence the keyboard refuses key-table writes.
    KeyTable table{};
    EXPECT_EQ(WriteKeyTableBlock(table, 0), CommandResult::ReplyRefused);
    // Three refusals are sent; the transfer stops at the first chunk.
    EXPECT_EQ(keyboard().outputReportCount(), 3u);

    keyboard().clearLog();
    // Three faults cover the first try and both repeats. With fewer, a repeat would succeed and
    // the read would return Ok.
    keyboard().injectFault(HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF);
    SettingsBlock block{};
    // A marker value: if the function copied the reply before looking at its status, the first
    // byte would no longer be 0xAB.
    block.fill(0xAB);
    EXPECT_EQ(ReadSettingsBlock(block), CommandResult::ReplyError);
    EXPECT_EQ(block[0], 0xAB);  // nothing copied from an error reply

    // A macro area the 16-bit offset cannot address is not sent at all.
    keyboard().clearLog();
    // 0x10001 bytes put the last one at offset 0x10000, one more than 16 bits can hold. The size
    // is checked before the first chunk goes out, so no partial area is left behind.
    std::vector<std::uint8_t> huge(0x10001);
    EXPECT_EQ(WriteMacroArea(huge), CommandResult::NotSent);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
}

TEST_F(CommandSet, SettingsAndProfileSettingsReadAndWrite) {
    SettingsBlock block{};
    ASSERT_EQ(ReadSettingsBlock(block), CommandResult::Ok);
    EXPECT_EQ(block[kSettingsFirmwareVersion] | block[kSettingsFirmwareVersion + 1] << 8, 0x0101);
    EXPECT_EQ(block[kSettingsMacroCapacity], 255);
    EXPECT_EQ(block[kSettingsEffects], 1);

    // The eight listed values are followed by 27 zero bytes, which are written and compared too.
    const std::uint8_t defaults[35] = {0x01, 0x05, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(BeginDeviceWrite(), CommandResult::Ok);
    ASSERT_EQ(WriteProfileSettings(defaults, 84), CommandResult::Ok);
    ASSERT_EQ(EndDeviceWrite(), CommandResult::Ok);
    std::array<std::uint8_t, 56> record{};
    ASSERT_EQ(BeginDeviceWrite(), CommandResult::Ok);
    ASSERT_EQ(ReadProfileSettings(record, 56, 84),
              CommandResult::Ok);  // reaches past the area's end
    ASSERT_EQ(EndDeviceWrite(), CommandResult::Ok);
    // Only the 35 bytes written are compared; the rest of the 56-byte record is not looked at.
    EXPECT_TRUE(std::equal(std::begin(defaults), std::end(defaults), record.begin()));

    // 57 bytes are one more than a frame carries. This write is not split into chunks as the key
    // tables and macros are, so it is turned down.
    const std::uint8_t tooLong[57] = {};
    EXPECT_EQ(WriteProfileSettings(tooLong, 0), CommandResult::NotSent);

    // Key colours of LED 90 in profile 1: offset 512 + 270.
    keyboard().clearLog();
    // LED 90 starts at byte 90 * 3 = 270 of its profile's colours, and profile 1 starts at 512.
    // The third byte, 0x33, therefore belongs at 512 + 270 + 2 = 784.
    const std::uint8_t colours[54] = {0x11, 0x22, 0x33};
    ASSERT_EQ(BeginDeviceWrite(), CommandResult::Ok);
    ASSERT_EQ(WriteKeyColours(colours, 90, 1), CommandResult::Ok);
    ASSERT_EQ(EndDeviceWrite(), CommandResult::Ok);
    const auto sent = sentReports();
    ASSERT_EQ(sent.size(), 3u);
    const std::optional<ParsedFrame> colourFrame = parseReportFrame(sent[1]);
    ASSERT_TRUE(colourFrame.has_value());
    EXPECT_EQ(colourFrame->length, 54);
    EXPECT_EQ(colourFrame->offset, 512 + 270);
    EXPECT_EQ(area(HIDSERV_AREA_COLOURS)[512 + 270 + 2], 0x33);
}

TEST_F(CommandSet, CurrentProfileIsAskedOnceThenCached) {
    // Byte 10 of the settings area holds the current profile. The temporary array lives until the
    // end of the statement, long enough for the call to read from its pointer.
    keyboard().writeArea(HIDSERV_AREA_SETTINGS, 10, std::array<std::uint8_t, 1>{2}.data(), 1);
    EXPECT_EQ(GetCurrentProfile(), 2);
    EXPECT_EQ(GetCurrentProfile(), 2);
    EXPECT_EQ(keyboard().outputReportCount(), 1u);

    // The cache still holds 2, which would be returned even with the keyboard gone. Only an
    // unknown value makes the next call ask.
    appShared().currentProfile.store(-1);
    keyboard().unplug();
    EXPECT_EQ(GetCurrentProfile(), -1);
    EXPECT_EQ(appShared().currentProfile.load(), -1);
}

TEST_F(CommandSet, SetCurrentProfileFollowsTheKeyboardsAnswers) {
    SetCurrentProfile(1);
    EXPECT_EQ(area(HIDSERV_AREA_SETTINGS)[10], 1);
    EXPECT_EQ(appShared().currentProfile.load(), 1);
    EXPECT_EQ(GetCurrentProfile(), 1);

    // A failed read changes nothing, on the keyboard or in the cache.
    keyboard().clearLog();
    // The settings are read before they are written back, so three failed tries at the read end
    // the call with no write sent.
    keyboard().injectFault(HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF);
    SetCurrentProfile(2);
    EXPECT_EQ(area(HIDSERV_AREA_SETTINGS)[10], 1);
    EXPECT_EQ(appShared().currentProfile.load(), 1);
    for (const ReportFrame& frame : sentReports()) {
        EXPECT_EQ(parseReportFrame(frame).value_or(ParsedFrame{}).command, 3);  // only reads
    }

    // A refused write leaves the cache unknown.
    SetCurrentProfile(3);
    EXPECT_EQ(area(HIDSERV_AREA_SETTINGS)[10], 1);
    EXPECT_EQ(appShared().currentProfile.load(), -1);

    keyboard().clearLog();
    // A negative profile is turned away before even the settings read, while 3 above was left to
    // the keyboard to refuse.
    SetCurrentProfile(-1);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
}

// A reply that comes after the transport gave up on it (and sent the chunk
// again) reaches the computer while a later chunk waits. It names the same
// command, so only its offset tells it apart: taken, it would shift the rest
// of the transfer by one chunk.
TEST_F(CommandSet, ALateReplyInTheMiddleOfAChunkedTransferIsNotTakenForTheNextChunk) {
    // 400 bytes make seven full chunks and one of 8. The counting pattern gives neighbouring
    // chunks different bytes, so content shifted by one chunk cannot compare equal.
    std::vector<std::uint8_t> macros(400);
    std::iota(macros.begin(), macros.end(), 7);
    KeyTable table{};
    std::iota(table.begin(), table.end(), 3);
    const std::vector<std::uint8_t> factory = area(HIDSERV_AREA_DEFAULT_KEYS);
    struct Case {
        const char* name;
        std::function<CommandResult()> run;
        std::function<void()> check;
    };
    KeyTable readBack{};
    std::vector<std::uint8_t> macrosBack(macros.size());
    // The order matters: both read cases compare with what the write case before them left on the
    // keyboard.
    const Case cases[] = {
        {"default key table", [&] { return ReadDefaultKeyTable(readBack); },
         [&] { EXPECT_TRUE(std::equal(readBack.begin(), readBack.end(), factory.begin())); }},
        {"key table write", [&] { return WriteKeyTableBlock(table, 1); },
         [&] {
             const auto stored = area(HIDSERV_AREA_KEY_TABLES);
             EXPECT_TRUE(std::equal(table.begin(), table.end(), stored.begin() + 378));
         }},
        {"key table read", [&] { return ReadKeyTableBlock(readBack, 1); },
         [&] { EXPECT_EQ(readBack, table); }},
        {"macro area write", [&] { return WriteMacroArea(macros); },
         [&] {
             const auto stored = area(HIDSERV_AREA_MACROS);
             EXPECT_TRUE(std::equal(macros.begin(), macros.end(), stored.begin()));
         }},
        {"macro area read", [&] { return ReadMacroArea(macrosBack); },
         [&] { EXPECT_EQ(macrosBack, macros); }},
    };
    // Each report takes 20 ms; the third chunk's first reply comes 150 ms
    // late, after the 100 ms wait, while the fifth chunk waits.
    keyboard().setLatencyUs(20000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases share readBack, so old content is wiped; otherwise a read that stored nothing
        // could pass on an earlier result.
        readBack.fill(0);
        std::fill(macrosBack.begin(), macrosBack.end(), 0);
        ASSERT_EQ(keyboard().injectFaultAfter(HIDSERV_FAULT_DELAY_REPLY, 1, 150000, 2), 1);
        ASSERT_EQ(BeginDeviceWrite(), CommandResult::Ok);
        // EXPECT rather than ASSERT lets a failed case still close its write sequence. The read
        // cases are wrapped in one too, so the delayed reply falls at the same report number in
        // all cases.
        EXPECT_EQ(c.run(), CommandResult::Ok);
        ASSERT_EQ(EndDeviceWrite(), CommandResult::Ok);
        c.check();
    }
}

}  // namespace
}  // namespace tavrinex::device
