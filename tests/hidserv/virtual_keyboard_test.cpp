// The virtual keyboard as the library sees it: replies and their timing,
// faults, plugging, consumer and LED reports, the report log, and the
// memory shared through the state file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "hidserv/backend.h"
#include "hidserv/virtual_keyboard.h"
#include "hidserv/virtual_state_file.h"
#include "support/child_processes.h"
#include "support/temp_folder.h"

namespace tavrinex::hidserv {
namespace {

using testing::TempFolder;

// These tests drive VirtualKeyboard objects directly, without the library's exported functions. A
// test sends a sealed frame, the keyboard runs the command and hands its reply to a recording sink
// before the write returns, together with the time it is due. Latency and delays are therefore
// checked by comparing times, and nothing sleeps. Lasting memory goes through a state file in a
// folder of the test's own, which lets a test read back what was stored or open a second keyboard
// on the same file.
struct Delivered {
    Collection collection;
    std::vector<std::uint8_t> bytes;
    bool hasReportId;
    // When the report is due, not when it was recorded; with latency or a delay it lies in the
    // future.
    Clock::time_point deliverAt;
};

// Stands in for the library on the receiving end. Every access takes the mutex, and reports()
// returns a copy, so what a test holds does not change with later calls to the sink.
class RecordingSink : public EventSink {
  public:
    void inputReport(const Collection& collection, std::span<const std::uint8_t> report,
                     bool hasReportId, Clock::time_point deliverAt) override {
        std::lock_guard lock(mutex_);
        // The span only borrows the bytes, so they are copied before the call returns.
        reports_.push_back({collection, {report.begin(), report.end()}, hasReportId, deliverAt});
    }
    void devicesChanged() override {
        std::lock_guard lock(mutex_);
        ++deviceChanges_;
    }
    std::vector<Delivered> reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    int deviceChanges() {
        std::lock_guard lock(mutex_);
        return deviceChanges_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        reports_.clear();
        deviceChanges_ = 0;
    }

  private:
    std::mutex mutex_;
    std::vector<Delivered> reports_;
    int deviceChanges_ = 0;
};

// Builds a complete control frame. length goes into the header as given, while fill covers at most
// kMaxChunk payload bytes, so the frame is never overrun. activeProfileAt is the profile number to
// store, not a position, and 0 leaves that byte as fill set it.
Frame request(std::uint8_t command, std::uint8_t length, std::uint16_t offset,
              std::uint8_t fill = 0, std::size_t activeProfileAt = 0) {
    Frame frame{};
    frame[0] = kFrameReportId;
    frame[3] = command;
    frame[4] = length;
    // The offset goes low byte first: 378, which is 0x017A, becomes 0x7A and then 0x01.
    frame[5] = static_cast<std::uint8_t>(offset & 0xFF);
    frame[6] = static_cast<std::uint8_t>(offset >> 8);
    std::fill_n(frame.begin() + kFramePayload, std::min<std::size_t>(length, kMaxChunk), fill);
    if (activeProfileAt != 0) {
        frame[kFramePayload + kSettingsActiveProfile] = static_cast<std::uint8_t>(activeProfileAt);
    }
    // Has to be last, because the checksum covers the bytes set above.
    sealFrame(frame);
    return frame;
}

// Switches the active profile to 1: needs no write sequence.
Frame switchToProfile1() {
    // A write of all 44 settings bytes, zero but for the active profile.
    return request(command::kWriteSettings, 44, 0, 0, 1);
}

class VirtualKeyboardTest : public ::testing::Test {
  protected:
    std::filesystem::path statePath() const { return folder_ / "keyboard.state"; }
    // Keyboards made in one test share one state file, so they are the same keyboard to each
    // other; the default latency of 0 makes replies due at once.
    VirtualKeyboard::Options options(std::uint32_t latencyUs = 0) const {
        return {statePath(), latencyUs};
    }
    // Gives 1 when the keyboard takes the report, even if the reply is an error or is dropped, and
    // 0 when it is unplugged.
    int send(VirtualKeyboard& keyboard, const Frame& frame) {
        return keyboard.writeOutput(kControlCollection, frame);
    }

    TempFolder folder_;
    // Keyboards hold a pointer to this sink. It belongs to the fixture, so it outlives those
    // declared inside a test.
    RecordingSink sink_;
};

TEST_F(VirtualKeyboardTest, RepliesOnTheControlCollectionAfterTheLatency) {
    VirtualKeyboard keyboard(options(5000));
    keyboard.attach(&sink_);
    // Taken before the send, so the difference below is at least the latency however slowly the
    // test runs.
    const auto before = Clock::now();
    ASSERT_EQ(send(keyboard, request(command::kReadSettings, 44, 0)), 1);
    const auto reports = sink_.reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].collection, kControlCollection);
    EXPECT_TRUE(reports[0].hasReportId);
    ASSERT_EQ(reports[0].bytes.size(), 64u);
    EXPECT_EQ(reports[0].bytes[3], command::kReadSettings);
    EXPECT_EQ(reports[0].bytes[kFramePayload + kSettingsVersion], 0x01);
    EXPECT_GE(reports[0].deliverAt - before, std::chrono::microseconds(5000));
    // A short report counts as zero-padded: here a bad checksum.
    const std::uint8_t shortReport[] = {4, 0, 0, 3};
    // The bytes sum to 3 from the command on, but the checksum field holds 0. The report is still
    // taken, and the fault shows only in the reply's status.
    ASSERT_EQ(keyboard.writeOutput(kControlCollection, shortReport), 1);
    EXPECT_EQ(sink_.reports().back().bytes[7], kStatusBadFrame);
    // Nothing answers on the other collections.
    EXPECT_EQ(keyboard.writeOutput(kConsumerCollection, request(3, 44, 0)), 0);
    EXPECT_EQ(sink_.reports().size(), 2u);
}

// One fault and what it should do to a single profile switch. The reply fields count only if
// replied is true.
struct FaultCase {
    const char* name;
    Fault fault;
    std::uint32_t parameter;
    bool replied;
    std::uint8_t replyCommand;
    std::uint8_t replyStatus;
    // Whether the profile switch took effect, which is separate from whether a reply came.
    bool commandRan;
    std::chrono::microseconds extraDelay;
};

TEST_F(VirtualKeyboardTest, EachFaultAffectsTheNextReplyOnly) {
    using std::chrono::microseconds;
    // Dropped and delayed replies belong to commands that ran; a wrong command or an error status
    // means that it did not run. 4 is the command sent, so 4 ^ 0x80 expects 0x84 back. The delay
    // of 10000000 microseconds is ten seconds, which the test reads from deliverAt and does not
    // wait for.
    const FaultCase cases[] = {
        {"drop", Fault::DropReply, 0, false, 0, 0, true, microseconds(0)},
        {"wrong command", Fault::WrongCommand, 0, true, 4 ^ 0x80, 0, false, microseconds(0)},
        {"error status FF", Fault::ErrorStatus, 0xFF, true, 4, 0xFF, false, microseconds(0)},
        {"error status FE", Fault::ErrorStatus, 0xFE, true, 4, 0xFE, false, microseconds(0)},
        {"delay", Fault::DelayReply, 10000000, true, 4, 0, true, microseconds(10000000)},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualKeyboard keyboard(options());
        keyboard.attach(&sink_);
        // Each case opens the same state file. Without the reset, the profile 1 stored by the drop
        // case would still be there and look as if a later case's command had run.
        keyboard.reset();
        sink_.clear();
        ASSERT_TRUE(keyboard.injectFault(static_cast<std::uint32_t>(c.fault), 1, c.parameter));
        const auto before = Clock::now();
        ASSERT_EQ(send(keyboard, switchToProfile1()), 1);
        auto reports = sink_.reports();
        ASSERT_EQ(reports.size(), c.replied ? 1u : 0u);
        // Stays at the time of sending when no reply came, so the bound below also works for the
        // drop case.
        Clock::time_point lastDue = before;
        if (c.replied) {
            lastDue = reports[0].deliverAt;
            EXPECT_EQ(reports[0].bytes[3], c.replyCommand);
            EXPECT_EQ(reports[0].bytes[7], c.replyStatus);
            EXPECT_GE(reports[0].deliverAt - before, c.extraDelay);
        }
        // Factory memory has profile 0 active, so 1 here proves that the write was carried out.
        EXPECT_EQ(keyboard.readArea(Area::Settings)[kSettingsActiveProfile], c.commandRan ? 1 : 0);
        EXPECT_EQ(keyboard.outputReportCount(), 1u);  // the report was taken either way

        // Used up: the next reply is whole and not held back itself; it
        // only follows the one before it, as replies come in order.
        sink_.clear();
        // After the delay case the first reply is due ten seconds from now and the second may not
        // overtake it. Measured from now alone, the second would seem late; measured from the
        // later of the two times, it has to be prompt.
        const auto again = std::max(Clock::now(), lastDue);
        ASSERT_EQ(send(keyboard, request(command::kReadSettings, 44, 0)), 1);
        reports = sink_.reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].bytes[3], command::kReadSettings);
        EXPECT_EQ(reports[0].bytes[7], kStatusAccepted);
        // Five seconds leaves room for a slow machine yet is well under the ten of the delay
        // fault, so a fault applied twice is caught.
        EXPECT_LT(reports[0].deliverAt - again, std::chrono::seconds(5));
    }
}

TEST_F(VirtualKeyboardTest, FaultsCountRepliesAndNoneClearsThem) {
    VirtualKeyboard keyboard(options());
    keyboard.attach(&sink_);
    keyboard.injectFault(static_cast<std::uint32_t>(Fault::DropReply), 2, 0);
    send(keyboard, request(3, 44, 0));
    send(keyboard, request(3, 44, 0));
    send(keyboard, request(3, 44, 0));
    // A count of 2 uses up the first two replies, and only the third request is answered.
    EXPECT_EQ(sink_.reports().size(), 1u);

    keyboard.injectFault(static_cast<std::uint32_t>(Fault::DropReply), 5, 0);
    // None discards the five drops still pending, so the next request is answered and the total
    // becomes 2.
    keyboard.injectFault(static_cast<std::uint32_t>(Fault::None), 0, 0);
    send(keyboard, request(3, 44, 0));
    EXPECT_EQ(sink_.reports().size(), 2u);

    // A status is one byte, so 0x100 is out of range; the line below tries a kind that does not
    // exist.
    EXPECT_FALSE(keyboard.injectFault(static_cast<std::uint32_t>(Fault::ErrorStatus), 1, 0x100));
    EXPECT_FALSE(keyboard.injectFault(6, 1, 0));
}

TEST_F(VirtualKeyboardTest, RemoveAfterUnplugsOnceTheLastReportIsTaken) {
    VirtualKeyboard keyboard(options());
    keyboard.attach(&sink_);
    keyboard.injectFault(static_cast<std::uint32_t>(Fault::RemoveAfter), 2, 0);
    EXPECT_EQ(send(keyboard, request(3, 44, 0)), 1);
    EXPECT_EQ(keyboard.deviceCount(kControlCollection), 1);
    // The second of the two counted reports is still run and answered before the keyboard goes,
    // which the profile and the two replies below confirm.
    EXPECT_EQ(send(keyboard, switchToProfile1()), 1);
    EXPECT_EQ(keyboard.deviceCount(kControlCollection), 0);
    EXPECT_EQ(sink_.deviceChanges(), 1);
    EXPECT_EQ(sink_.reports().size(), 2u);
    EXPECT_EQ(keyboard.readArea(Area::Settings)[kSettingsActiveProfile], 1);
    EXPECT_EQ(send(keyboard, request(3, 44, 0)), 0);
    // The refused third report is not logged.
    EXPECT_EQ(keyboard.outputReportCount(), 2u);
}

TEST_F(VirtualKeyboardTest, PluggingChangesTheCountOfEveryCollection) {
    VirtualKeyboard keyboard(options());
    keyboard.attach(&sink_);
    // Differs from the control collection in the product number only, so a match on usage alone
    // would be noticed.
    const Collection otherProduct{kKeyboardVendor, 0x5005, 0xFF1C, 0x0092};
    for (const Collection& c : {kControlCollection, kConsumerCollection, kLedCollection}) {
        EXPECT_EQ(keyboard.deviceCount(c), 1);
    }
    EXPECT_EQ(keyboard.deviceCount(otherProduct), 0);
    // Each state file is a keyboard of its own, named while plugged in.
    EXPECT_EQ(keyboard.keyboardName(), "virtual:" + statePath().string());

    keyboard.unplug();
    keyboard.unplug();  // already out: no second event
    EXPECT_EQ(keyboard.keyboardName(), "");
    EXPECT_EQ(sink_.deviceChanges(), 1);
    for (const Collection& c : {kControlCollection, kConsumerCollection, kLedCollection}) {
        EXPECT_EQ(keyboard.deviceCount(c), 0);
    }
    EXPECT_EQ(send(keyboard, request(3, 44, 0)), 0);
    const std::uint8_t led[] = {0x05, 0x03};
    EXPECT_EQ(keyboard.writeOutput(kLedCollection, led), 0);
    EXPECT_FALSE(keyboard.pressBankKey());
    // Writes refused while unplugged leave no trace in the log, and no reply or key report reaches
    // the sink.
    EXPECT_EQ(keyboard.outputReportCount(), 0u);
    EXPECT_TRUE(sink_.reports().empty());

    keyboard.plug();
    keyboard.plug();
    // One event for the first unplug and one for the first plug; repeating either changes nothing
    // and tells nobody.
    EXPECT_EQ(sink_.deviceChanges(), 2);
    EXPECT_EQ(keyboard.deviceCount(kControlCollection), 1);

    keyboard.unplug();
    keyboard.reset();  // plugs back in
    // The unplug makes it three, and the reset, by plugging back in, makes it four.
    EXPECT_EQ(sink_.deviceChanges(), 4);
    EXPECT_TRUE(keyboard.plugged());
}

TEST_F(VirtualKeyboardTest, KeysReportConsumerCodesAndTheBankFlips) {
    VirtualKeyboard keyboard(options());
    keyboard.attach(&sink_);
    ASSERT_TRUE(keyboard.pressBankKey());
    EXPECT_EQ(keyboard.bank(), 1);
    ASSERT_TRUE(keyboard.pressBankKey());
    // The bank is a toggle: two presses lead back to 0, and both send the same code.
    EXPECT_EQ(keyboard.bank(), 0);
    ASSERT_TRUE(keyboard.pressLightingKey());
    ASSERT_TRUE(keyboard.sendConsumer(0x1811));
    const auto reports = sink_.reports();
    ASSERT_EQ(reports.size(), 4u);
    // Each report is the id 2 followed by the code, low byte first: 0x1811 becomes 0x11, 0x18.
    const std::vector<std::vector<std::uint8_t>> expected = {
        {2, 0xFF, 0x02}, {2, 0xFF, 0x02}, {2, 0x01, 0x04}, {2, 0x11, 0x18}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(reports[i].collection, kConsumerCollection);
        EXPECT_TRUE(reports[i].hasReportId);
        EXPECT_EQ(reports[i].bytes, expected[i]);
    }
    EXPECT_EQ(keyboard.readArea(Area::Profiles)[0], 2);  // effect 1 → 2
    // The lighting key's change is kept.
    const LoadedState stored = loadState(statePath());
    ASSERT_TRUE(stored.memory.has_value());
    EXPECT_EQ(stored.memory->profiles[0], 2);

    // A power cycle brings bank A back.
    keyboard.pressBankKey();
    keyboard.unplug();
    keyboard.plug();
    // The bank went to 1 with the press above, and losing power sets it to 0.
    EXPECT_EQ(keyboard.bank(), 0);
}

TEST_F(VirtualKeyboardTest, KeepsTheLastLedPayload) {
    // No sink is attached in this test; a keyboard takes writes without one.
    VirtualKeyboard keyboard(options());
    EXPECT_TRUE(keyboard.ledPayload().empty());
    const std::uint8_t bankB[] = {0x05, 0x03};
    const std::uint8_t bankA[] = {0x05, 0x02};
    EXPECT_EQ(keyboard.writeOutput(kLedCollection, bankB), 1);
    EXPECT_EQ(keyboard.writeOutput(kLedCollection, bankA), 1);
    // A later payload replaces the earlier one and is not appended to it.
    EXPECT_EQ(keyboard.ledPayload(), (std::vector<std::uint8_t>{0x05, 0x02}));
    EXPECT_EQ(keyboard.outputReportCount(), 0u);  // the log holds control reports
    keyboard.reset();
    EXPECT_TRUE(keyboard.ledPayload().empty());
}

TEST_F(VirtualKeyboardTest, LogKeepsTheLatestReports) {
    VirtualKeyboard keyboard(options());
    // Sends one report more than the log holds, each marked by its offset, so the first has to
    // fall out.
    for (std::uint32_t i = 0; i <= kReportLogSize; ++i) {
        send(keyboard, request(9, 1, static_cast<std::uint16_t>(i)));
    }
    // The count goes on past the log's size. Reports keep the number they were sent under, so
    // index 1 is still the second report after index 0 has been dropped.
    EXPECT_EQ(keyboard.outputReportCount(), kReportLogSize + 1);
    EXPECT_FALSE(keyboard.outputReport(0).has_value());
    ASSERT_TRUE(keyboard.outputReport(1).has_value());
    EXPECT_EQ(*keyboard.outputReport(1), request(9, 1, 1));
    EXPECT_EQ(*keyboard.outputReport(kReportLogSize), request(9, 1, kReportLogSize));
    EXPECT_FALSE(keyboard.outputReport(kReportLogSize + 1).has_value());
    keyboard.clearLog();
    // Clearing sets the count back to 0, not only the stored reports.
    EXPECT_EQ(keyboard.outputReportCount(), 0u);
    EXPECT_FALSE(keyboard.outputReport(0).has_value());
}

TEST_F(VirtualKeyboardTest, StoresAtTheEndOfAWriteSequenceAndAtAProfileSwitch) {
    VirtualKeyboard keyboard(options());
    send(keyboard, request(command::kBeginWrite, 0, 0));
    // Offset 378 is where the second key table begins, since each table takes 378 bytes. The 56
    // bytes end at 378 + 55 = 433, which is the last one checked below.
    send(keyboard, request(command::kWriteKeyTables, 56, 378, 0x5A));
    // Nothing has been stored so far, so the file does not even exist in the middle of the first
    // sequence.
    EXPECT_FALSE(loadState(statePath()).identity.exists);  // not yet
    send(keyboard, request(command::kEndWrite, 0, 0));
    LoadedState stored = loadState(statePath());
    ASSERT_TRUE(stored.memory.has_value());
    EXPECT_EQ(stored.memory->keyTables[378], 0x5A);
    EXPECT_EQ(stored.memory->keyTables[378 + 55], 0x5A);

    // A write sequence the keyboard loses power in keeps what it took.
    send(keyboard, request(command::kBeginWrite, 0, 0));
    send(keyboard, request(command::kWriteColours, 3, 512, 0x11));
    // Unplugging stores the bytes the open sequence has taken and ends that sequence.
    keyboard.unplug();
    stored = loadState(statePath());
    EXPECT_EQ(stored.memory->colours[512], 0x11);
    keyboard.plug();
    // The report is taken and so returns 1, but with no sequence open the write has no effect and
    // 0x11 stays.
    EXPECT_EQ(send(keyboard, request(command::kWriteColours, 3, 512, 0x22)), 1);
    EXPECT_EQ(keyboard.readArea(Area::Colours)[512], 0x11);  // the sequence is gone

    send(keyboard, switchToProfile1());
    // Stored at once, with no begin or end around it.
    EXPECT_EQ(loadState(statePath()).memory->settings[kSettingsActiveProfile], 1);

    keyboard.reset();
    // The reset has to reach the file too, or the next keyboard opened on it would bring the old
    // contents back.
    EXPECT_TRUE(*loadState(statePath()).memory == factoryMemory());
}

TEST_F(VirtualKeyboardTest, AnotherProcessesWritesAreSeenBeforeTheNextCommand) {
    VirtualKeyboard keyboard(options());
    keyboard.attach(&sink_);
    // The factory value, read first so that the 0x77 below can only have come from the other
    // process.
    ASSERT_EQ(keyboard.readArea(Area::KeyTables)[0], 5);

    // Another process hosts the same keyboard and writes profile 0's table.
    const std::filesystem::path path = statePath();
    // A real child process shares no memory with this one, so the state file is the only way for
    // its write to get here.
    ASSERT_TRUE(testing::runInChildProcesses(1, [&](int) {
        VirtualKeyboard other({path, 0});
        return other.writeOutput(kControlCollection, request(command::kBeginWrite, 0, 0)) == 1 &&
               other.writeOutput(kControlCollection,
                                 request(command::kWriteKeyTables, 56, 0, 0x77)) == 1 &&
               other.writeOutput(kControlCollection, request(command::kEndWrite, 0, 0)) == 1;
    }));
    // The read command picks up the changed file before it answers.
    ASSERT_EQ(send(keyboard, request(command::kReadKeyTables, 56, 0)), 1);
    EXPECT_EQ(sink_.reports().back().bytes[kFramePayload], 0x77);

    // Not in the middle of this keyboard's own write sequence, though.
    send(keyboard, request(command::kBeginWrite, 0, 0));
    send(keyboard, request(command::kWriteKeyTables, 1, 1, 0x01));
    // A second object on the same path, made while the first has a sequence open.
    VirtualKeyboard other({path, 0});
    other.writeArea(Area::KeyTables, 2, std::vector<std::uint8_t>{0x02});
    send(keyboard, request(command::kReadKeyTables, 3, 0));
    // Within its own sequence the keyboard answers from the memory it is changing: its new byte at
    // offset 1, and at offset 2 the value from before the other's write. Reloading here would lose
    // what the sequence had written so far.
    EXPECT_EQ(sink_.reports().back().bytes[kFramePayload + 1], 0x01);
    EXPECT_EQ(sink_.reports().back().bytes[kFramePayload + 2], 0x77);  // not the other's 0x02
    // Ends the sequence and stores it, after which the other keyboard sees offset 1 on its next
    // read.
    send(keyboard, request(command::kEndWrite, 0, 0));
    EXPECT_EQ(other.readArea(Area::KeyTables)[1], 0x01);  // one keyboard: the last write wins
}

TEST_F(VirtualKeyboardTest, BackendServesTheThreeCollections) {
    ::setenv("HIDSERV_VIRTUAL_STATE", statePath().c_str(), 1);
    ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "0", 1);
    // The backend is given no path or latency here; both come from the environment, so the
    // variables are set first.
    std::unique_ptr<Backend> backend = makeVirtualBackend();
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(backend->start(sink_));
    EXPECT_EQ(backend->deviceCount(kLedCollection), 1);
    EXPECT_EQ(backend->writeOutput(kControlCollection, request(3, 44, 0), false), 1);
    // The reply reaches the sink that was passed to start; no separate attach is needed.
    ASSERT_EQ(sink_.reports().size(), 1u);
    EXPECT_EQ(backend->writeOutput(kLedCollection, std::vector<std::uint8_t>{5, 3}, true), 1);
    std::uint8_t feature[8] = {1};
    // The virtual keyboard offers no feature reports, and -1 sets that apart from the 0 of a
    // missing device.
    EXPECT_EQ(backend->getFeature(kControlCollection, feature), -1);
    // Stopped while sink_ still exists, since the backend was given a reference to it.
    backend->stop();
    ::unsetenv("HIDSERV_VIRTUAL_STATE");
}

}  // namespace
}  // namespace tavrinex::hidserv
