/*
 * Tests the path of a request from its bytes to its answer: framing and checksum, parsing, the
 * hand-off that passes a reply to the waiting caller, and the whole transaction with its retries
 * and its log line. The frame and hand-off tests need no keyboard; the others inject faults into
 * the virtual one and count the reports it received. Injected faults and the diagnostic sink
 * outlast a single call, so tests that loop over cases reset or replace them between cases.
 */
#include "device/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "device/command_set.h"
#include "device/report_frame.h"
#include "device/virtual_keyboard_fixture.h"
#include "platform/diagnostics.h"

namespace tavrinex::device {
namespace {

using Transport = tavrinex::testing::VirtualKeyboardTest;

// A settings-block read, framed as a caller would.
ReportFrame readSettingsRequest() {
    return buildRequestFrame(static_cast<std::uint8_t>(Command::ReadSettings), 44, 0);
}

TEST(ReportFrame, ChecksumIsTheSixteenBitSumOfBytesThreeOnward) {
    ReportFrame frame{};
    frame[0] = 4;
    frame[1] = 0xAA;  // neither the report id nor the checksum bytes count
    frame[3] = 0xFF;
    frame[63] = 0x02;
    // Bytes 0 to 2 are left out, so only 0xFF + 0x02 = 0x101 remains and the 0xAA in byte 1 has no
    // effect.
    EXPECT_EQ(ReportChecksum(frame), 0x0101);
    frame.fill(0xFF);
    // There are 61 bytes from 3 to 63, and 61 × 255 = 15555 still fits into 16 bits.
    EXPECT_EQ(ReportChecksum(frame), static_cast<std::uint16_t>(61 * 0xFF));

    const std::uint8_t payload[60] = {1, 2, 3};
    const ReportFrame built = buildRequestFrame(6, 3, 0x0154, payload);
    EXPECT_EQ(built[0], 4);
    EXPECT_EQ(built[3], 6);
    EXPECT_EQ(built[4], 3);
    EXPECT_EQ(built[5], 0x54);
    EXPECT_EQ(built[6], 0x01);
    EXPECT_EQ(built[7], 0);
    EXPECT_EQ(built[8], 1);
    EXPECT_EQ(built[10], 3);
    const std::uint16_t sum = ReportChecksum(built);
    // The checksum is stored low byte first, in bytes 1 and 2, just like the offset in bytes 5 and
    // 6.
    EXPECT_EQ(built[1] | (built[2] << 8), sum);
    EXPECT_EQ(sum, 6 + 3 + 0x54 + 0x01 + 1 + 2 + 3 + 60 - 60);  // payload beyond 56 is cut
}

TEST(ReportFrame, ParserReadsWhatTheBuilderWroteAndRefusesWhatDoesNotFit) {
    const std::uint8_t payload[5] = {9, 8, 7, 6, 5};
    const ReportFrame built = buildRequestFrame(17, 5, 0x0312, payload);
    const std::optional<ParsedFrame> parsed = parseReportFrame(built);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->reportId, 4);
    EXPECT_EQ(parsed->checksum, ReportChecksum(built));
    EXPECT_EQ(parsed->command, 17);
    EXPECT_EQ(parsed->length, 5);
    EXPECT_EQ(parsed->offset, 0x0312);
    EXPECT_EQ(parsed->status, 0);
    EXPECT_TRUE(std::ranges::equal(parsed->payload, payload));

    struct Case {
        const char* name;
        std::size_t size;     // of the report handed over
        std::uint8_t length;  // its length byte
        bool parses;
    };
    // The payload starts at byte 8, so a report parses when 8 plus the length byte fits both its
    // own size and 64. For 12 bytes a length of 4 just fits and 5 does not; for 80 bytes 57 is
    // still refused, although the bytes are there.
    const Case cases[] = {
        {"whole report, whole payload", 64, 56, true},
        {"whole report, payload past byte 63", 64, 57, false},
        {"length byte 255", 64, 255, false},
        {"cut report, payload inside", 12, 4, true},
        {"cut report, payload past its end", 12, 5, false},
        {"header only, no payload", 8, 0, true},
        {"shorter than the header", 7, 0, false},
        {"empty", 0, 0, false},
        {"longer than a report: still 56 at most", 80, 57, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> report(c.size, 0xAB);
        // A report of four bytes or fewer has no length byte to set, and writing it would go past
        // the end of the vector.
        if (report.size() > 4) {
            report[4] = c.length;
        }
        const std::optional<ParsedFrame> frame = parseReportFrame(report);
        ASSERT_EQ(frame.has_value(), c.parses);
        if (frame) {
            EXPECT_EQ(frame->payload.size(), c.length);
            // The payload is a view into the report and not a copy, so the report has to outlive
            // the parsed frame.
            EXPECT_EQ(frame->payload.data(), report.data() + 8);
        }
    }
}

TEST(ReplyHandOff, DropsRepliesWhileNobodyWaitsAndTakesOnlyTheFirstPerRequest) {
    ReplyHandOff handOff;
    const std::uint8_t early[4] = {4, 0, 0, 3};
    handOff.intake(early, sizeof early);  // nothing armed: dropped
    std::uint8_t buffer[8] = {};
    // The capacity is smaller than the buffer on purpose, so a write past it stays inside the
    // array and can be detected.
    handOff.arm(buffer, 3);
    // A wait of zero only asks whether a reply is there. The early one was dropped and not saved,
    // or this would be signalled.
    EXPECT_EQ(handOff.wait(std::chrono::milliseconds(0)), ReplyHandOff::Wait::TimedOut);

    const std::uint8_t first[6] = {4, 1, 2, 3, 4, 5};
    const std::uint8_t second[6] = {9, 9, 9, 9, 9, 9};
    handOff.intake(first, sizeof first);
    ASSERT_EQ(handOff.wait(std::chrono::milliseconds(0)), ReplyHandOff::Wait::Signalled);
    // The hand-off is still armed at this point, but its one reply has been taken. The 9s must not
    // overwrite a buffer the caller may be reading.
    handOff.intake(second, sizeof second);  // after the first was taken: dropped
    EXPECT_EQ(handOff.replyLength(), 3u);   // cut to the capacity
    EXPECT_EQ(buffer[0], 4);
    EXPECT_EQ(buffer[2], 2);
    EXPECT_EQ(buffer[3], 0);  // nothing past the capacity
    handOff.disarm();
    EXPECT_FALSE(handOff.busy());
}

TEST_F(Transport, WithoutAKeyboardNothingIsSent) {
    keyboard().unplug();
    const ReportFrame request = readSettingsRequest();
    ReportFrame reply{};
    // A value other than 0 shows that the length is set even when the transaction fails at once.
    std::size_t length = 99;
    EXPECT_EQ(TransactReport(request, reply, &length), TransactResult::NoDevice);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(keyboard().outputReportCount(), 0u);
}

TEST_F(Transport, RequestsArePaddedOrCutToSixtyFourBytes) {
    const ReportFrame request = readSettingsRequest();
    std::vector<std::uint8_t> longRequest(request.begin(), request.end());
    // The 16 extra bytes are not zero, so the comparison with the plain request would fail if they
    // influenced the frame.
    longRequest.resize(80, 0xEE);
    ReportFrame reply{};
    std::size_t length = 0;
    // Bytes 8.. of a read request are zero, so 8 bytes stand for the whole.
    EXPECT_EQ(TransactReport(std::span(request).first(8), reply, &length), TransactResult::Ok);
    EXPECT_EQ(TransactReport(longRequest, reply, &length), TransactResult::Ok);
    const auto sent = sentReports();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], request);
    EXPECT_EQ(sent[1], request);
    EXPECT_EQ(length, 64u);
}

TEST_F(Transport, ReplyIsCutToTheCallersCapacity) {
    const ReportFrame request = readSettingsRequest();
    std::uint8_t reply[20];
    // The filler makes a write past the ten bytes handed over visible.
    std::fill(std::begin(reply), std::end(reply), 0xCC);
    std::size_t length = 0;
    ASSERT_EQ(TransactReport(request, std::span(reply).first(10), &length), TransactResult::Ok);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(reply[0], 4);
    EXPECT_EQ(reply[3], 3);
    EXPECT_EQ(reply[8], 0);      // settings block byte 0
    EXPECT_EQ(reply[10], 0xCC);  // untouched past the capacity
}

struct FaultCase {
    const char* name;
    std::uint32_t fault;
    std::uint32_t count;
    // What this means depends on the fault; for an error status it is the status byte that the
    // reply then carries.
    std::uint32_t parameter;
    TransactResult result;
    std::size_t reportsSent;
    std::uint8_t replyStatus;  // of the reply handed back, when result is Ok
};

TEST_F(Transport, RetriesMissedAndRefusedAnswersUpToThreeTimes) {
    // A reply with an error status is retried like a lost one, but after the third attempt it is
    // still handed back as Ok, with the status in byte 7. NoReply is left for cases where no
    // fitting answer arrived at all.
    const FaultCase cases[] = {
        {"wrong command byte once", HIDSERV_FAULT_WRONG_COMMAND, 1, 0, TransactResult::Ok, 2, 0},
        {"wrong command byte three times", HIDSERV_FAULT_WRONG_COMMAND, 3, 0,
         TransactResult::NoReply, 3, 0},
        {"reply lost once", HIDSERV_FAULT_DROP_REPLY, 1, 0, TransactResult::Ok, 2, 0},
        {"reply lost three times", HIDSERV_FAULT_DROP_REPLY, 3, 0, TransactResult::NoReply, 3, 0},
        {"reply later than the wait", HIDSERV_FAULT_DELAY_REPLY, 1, 150000, TransactResult::Ok, 2,
         0},
        {"two errors, then good", HIDSERV_FAULT_ERROR_STATUS, 2, 0xFF, TransactResult::Ok, 3, 0},
        {"three errors", HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF, TransactResult::Ok, 3, 0xFF},
        {"three refusals", HIDSERV_FAULT_ERROR_STATUS, 3, 0xFE, TransactResult::Ok, 3, 0xFE},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A reset and an empty log let the report count start at 0 for this case.
        keyboard().reset();
        keyboard().clearLog();
        keyboard().injectFault(c.fault, c.count, c.parameter);
        const ReportFrame request = readSettingsRequest();
        ReportFrame reply{};
        std::size_t length = 0;
        EXPECT_EQ(TransactReport(request, reply, &length), c.result);
        EXPECT_EQ(keyboard().outputReportCount(), c.reportsSent);
        if (c.result == TransactResult::Ok) {
            EXPECT_EQ(length, 64u);
            EXPECT_EQ(reply[3], 3);
            EXPECT_EQ(reply[7], c.replyStatus);
        } else {
            EXPECT_EQ(length, 0u);
        }
        // The hand-off must be released on success and on failure alike, since it would otherwise
        // keep pointing at this caller's buffer.
        EXPECT_FALSE(replyHandOff().busy());
        // Whatever a late reply does, the next transaction is answered right.
        keyboard().injectFault(HIDSERV_FAULT_NONE, 0, 0);
        EXPECT_EQ(TransactReport(request, reply, &length), TransactResult::Ok);
        EXPECT_EQ(reply[3], 3);
    }
}

TEST_F(Transport, ARemovedKeyboardEndsTheTransaction) {
    keyboard().injectFault(HIDSERV_FAULT_REMOVE_AFTER, 1, 0);
    const ReportFrame request = readSettingsRequest();
    ReportFrame reply{};
    std::size_t length = 0;
    // The first report is the last the keyboard takes; its reply may or may
    // not have left before it went. The next transaction finds no keyboard.
    static_cast<void>(TransactReport(request, reply, &length));
    EXPECT_EQ(TransactReport(request, reply, &length), TransactResult::NoDevice);
}

// Each failed transaction is one line on the diagnostic channel, naming the
// command, its offset, the attempt it ended at and the result; an answered
// one writes nothing, and with the channel off nothing is formatted at all.
TEST_F(Transport, AFailedTransactionIsOneLineOnTheDiagnosticChannel) {
    std::vector<std::string> lines;
    // The sink holds a reference to the local vector, so it has to be removed before the test
    // returns.
    platform::setDiagnosticSink([&lines](std::string_view line) { lines.emplace_back(line); });
    struct Case {
        const char* name;
        std::uint32_t fault;
        std::uint32_t count;
        std::uint32_t parameter;
        const char* line;  // null: nothing logged
    };
    const Case cases[] = {
        {"answered after one retry", HIDSERV_FAULT_DROP_REPLY, 1, 0, nullptr},
        {"never answered", HIDSERV_FAULT_DROP_REPLY, 3, 0,
         "device: command 3 offset 0x0154 length 44 failed at attempt 3: no reply (-2)"},
        {"three errors", HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF,
         "device: command 3 offset 0x0154 length 44 failed at attempt 3: error status (-102)"},
        {"three refusals", HIDSERV_FAULT_ERROR_STATUS, 3, 0xFE,
         "device: command 3 offset 0x0154 length 44 failed at attempt 3: refused status (-103)"},
    };
    // The offset is not 0, so the log line can prove that both offset bytes were read.
    const ReportFrame request =
        buildRequestFrame(static_cast<std::uint8_t>(Command::ReadSettings), 44, 0x0154);
    ReportFrame reply{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        keyboard().injectFault(c.fault, c.count, c.parameter);
        // The result is ignored because error statuses count as failed for the log although the
        // call returns Ok for them.
        static_cast<void>(TransactReport(request, reply));
        keyboard().injectFault(HIDSERV_FAULT_NONE, 0, 0);
        if (c.line == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
        }
    }

    lines.clear();
    keyboard().unplug();
    static_cast<void>(TransactReport(request, reply));
    // Attempt 0 says that the transaction ended before any report was sent.
    EXPECT_EQ(lines, std::vector<std::string>{"device: command 3 offset 0x0154 length 44 failed "
                                              "at attempt 0: no keyboard (0)"});

    // An empty sink turns the channel off. The keyboard is still unplugged, so the next
    // transaction fails as well and would have logged a line.
    platform::setDiagnosticSink({});
    EXPECT_FALSE(platform::diagnosticsEnabled());
    lines.clear();
    static_cast<void>(TransactReport(request, reply));
    EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace tavrinex::device
