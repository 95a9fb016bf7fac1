/*
 * Control reports come in through writeOutput, which runs them on the simulated firmware under
 * mutex_, applies injected faults, stores changed memory and hands the reply to the sink with a
 * due time. The local controls (keys, area writes, reset, plugging) act on the same firmware under
 * the same lock. Memory moves between firmware_ and the state file through refreshFromFile and
 * store, with dirty_ and fileSeen_ deciding whether the file may be read again. sinkMutex_ is
 * taken inside mutex_ for reports, but only after mutex_ is released for device announcements.
 */
#include "hidserv/virtual_keyboard.h"

#include <cerrno>

#include <algorithm>
#include <cstdio>

namespace tavrinex::hidserv {
namespace {

// The reply to a report the firmware never saw run: its header and a status.
Frame replyWithoutRunning(const Frame& request, std::uint8_t status) {
    // Bytes 3 to 6 are echoed from the request, so the reply still names the command it answers.
    // Sealing comes last so that it works on the finished bytes.
    Frame reply{};
    reply[0] = kFrameReportId;
    for (std::size_t i = 3; i < 7; ++i) {
        reply[i] = request[i];
    }
    reply[7] = status;
    sealFrame(reply);
    return reply;
}

}  // namespace

VirtualKeyboard::VirtualKeyboard(Options options)
    : statePath_(std::move(options.statePath)), latencyUs_(options.latencyUs) {
    // Sized once: logReport and outputReport index it modulo kReportLogSize and never grow it.
    log_.resize(kReportLogSize);
    std::lock_guard lock(mutex_);
    // Runs while started_ is still false, the one time when a path that is not a regular file
    // makes the keyboard unusable. Later readings only print a message and keep the memory.
    refreshFromFile();
    started_ = true;
}

void VirtualKeyboard::attach(EventSink* sink) {
    std::lock_guard lock(sinkMutex_);
    sink_ = sink;
}

// Reads two atomics and takes no lock, so the sink can ask from inside a callback, while this
// thread may still hold mutex_ or sinkMutex_.
int VirtualKeyboard::deviceCount(const Collection& collection) const {
    if (!plugged_.load() || stateUnusable_.load()) {
        return 0;
    }
    return collection == kControlCollection || collection == kConsumerCollection ||
                   collection == kLedCollection
               ? 1
               : 0;
}

int VirtualKeyboard::writeOutput(const Collection& collection,
                                 std::span<const std::uint8_t> report) {
    if (report.empty()) {
        return 0;
    }
    if (collection == kLedCollection) {
        std::lock_guard lock(mutex_);
        if (!plugged_.load()) {
            return 0;
        }
        firmware_.receiveLedReport(report);
        return 1;
    }
    if (collection != kControlCollection) {
        return 0;
    }
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        // Checked under mutex_, which unplugLocked's callers hold too, so the keyboard cannot be
        // pulled out halfway through a report.
        if (!plugged_.load()) {
            return 0;
        }
        // The reply is due one transfer time after the report; whatever is
        // done here (storing the memory included) overlaps that time.
        Clock::time_point due = Clock::now() + std::chrono::microseconds(latencyUs_.load());
        refreshFromFile();
        const Frame request = frameFromReport(report);
        // Logged before the faults are drawn, so a report whose reply is dropped or falsified
        // still counts.
        logReport(request);

        Frame reply{};
        bool send = true;
        // take() uses up a count or a skip, so which calls are reached matters. While a wrong
        // command applies, errorStatus is not asked and keeps its counts for a later report; a
        // drop holds back a delay in the same way. With both reply faults armed once and no skip,
        // the first report gets the wrong command and the second the error status.
        const bool wrongCommand = faults_.wrongCommand.take();
        const bool errorStatus = !wrongCommand && faults_.errorStatus.take();
        const bool drop = faults_.drop.take();
        const bool delay = !drop && faults_.delay.take();
        if (wrongCommand) {
            reply = replyWithoutRunning(request, kStatusAccepted);
            // The firmware has not run, so memory is untouched. A request byte of 0x05 comes back
            // as 0x85, and the frame is sealed again because it changed after the first sealing.
            reply[3] = static_cast<std::uint8_t>(request[3] ^ 0x80);
            sealFrame(reply);
        } else if (errorStatus) {
            reply = replyWithoutRunning(request, faults_.status);
        } else {
            const VirtualFirmware::Result result = firmware_.execute(request);
            reply = result.reply;
            // Or-ed in, so a command that changes nothing does not forget an earlier change still
            // waiting to be stored.
            dirty_ = dirty_ || result.changed;
            // Changes made beside a write sequence (a control) are stored
            // when it closes too.
            if (result.store || (dirty_ && !firmware_.writeSequenceOpen())) {
                store();
            }
        }
        if (drop) {
            send = false;
        } else if (delay) {
            due += std::chrono::microseconds(faults_.delayUs);
        }
        if (send) {
            // One report per interval on the way in, in order: an answer
            // held back leaves the ones after it at least an interval
            // behind it, as on a USB interrupt endpoint.
            due = std::max(due, lastReplyDue_ + std::chrono::microseconds(latencyUs_.load()));
            // With a latency of 1000 us and a delay of 5000 us, a report at 0 is answered at 6000;
            // one sent at 100 would be due at 1100 but moves to 7000. A dropped reply leaves this
            // time as it was.
            lastReplyDue_ = due;
            deliver(kControlCollection, reply, due);
        }
        // Zero means not armed, and the first test keeps the counter from wrapping. The countdown
        // comes after the reply, so the last report is still answered.
        if (faults_.removeAfter > 0 && --faults_.removeAfter == 0) {
            removed = unplugLocked();
        }
    }
    if (removed) {
        announceDevices();
    }
    // The keyboard took the report even when its reply was dropped or the report unplugged it.
    return 1;
}

void VirtualKeyboard::reset() {
    denied_.store(false);
    bool replugged = false;
    {
        std::lock_guard lock(mutex_);
        firmware_.reset();
        faults_ = Faults{};
        logCount_ = 0;
        replugged = !plugged_.exchange(true);
        // Set before storing: if the write fails, the reset memory stays pending and
        // refreshFromFile will not replace it with the old file.
        dirty_ = true;
        store();
    }
    if (replugged) {
        announceDevices();
    }
}

// The exchange returns the former state, so plugging in twice announces once.
void VirtualKeyboard::plug() {
    if (!plugged_.exchange(true)) {
        announceDevices();
    }
}

void VirtualKeyboard::unplug() {
    bool removed = false;
    {
        std::lock_guard lock(mutex_);
        removed = unplugLocked();
    }
    if (removed) {
        announceDevices();
    }
}

// A refusal is modelled as an unplug, and lifting it as a plug, even if the keyboard was already
// out before. denied_ changes first, so a sink that asks for the reason during the announcement
// already gets EACCES.
void VirtualKeyboard::denyAccess(bool denied) {
    if (denied_.exchange(denied) == denied) {
        return;
    }
    if (denied) {
        if (!plugged()) {
            announceDevices();  // the count stays 0; the reason changed
        }
        unplug();
    } else {
        plug();
    }
}

// A refusal hides an unusable state file; the caller learns of the file only once the refusal is
// lifted.
int VirtualKeyboard::accessProblem(std::string& node) const {
    if (denied_.load()) {
        node = "/dev/hidraw-virtual";
        return EACCES;
    }
    if (stateUnusable_.load()) {
        node = statePath_.string();
        return EINVAL;
    }
    node.clear();
    return 0;
}

std::string VirtualKeyboard::keyboardName() const {
    return plugged_.load() ? "virtual:" + statePath_.string() : std::string();
}

// Returns true only for the call that took the keyboard out, so its callers announce the removal
// once, after releasing mutex_.
bool VirtualKeyboard::unplugLocked() {
    if (!plugged_.exchange(false)) {
        return false;
    }
    // Whatever the keyboard took stays written; the bank and an open write
    // sequence do not survive the loss of power.
    firmware_.powerCycle();
    if (dirty_) {
        store();
    }
    return true;
}

bool VirtualKeyboard::pressBankKey() {
    std::lock_guard lock(mutex_);
    if (!plugged_.load()) {
        return false;
    }
    // The bank is not stored memory, so nothing is marked dirty; the host learns of the key
    // through the consumer report.
    firmware_.pressBankKey();
    consumerReport(kConsumerBankKey);
    return true;
}

bool VirtualKeyboard::pressLightingKey() {
    std::lock_guard lock(mutex_);
    if (!plugged_.load()) {
        return false;
    }
    refreshFromFile();
    // True means that memory changed. With a write sequence open the change stays pending, since
    // storing now would put a half-written sequence in the file.
    if (firmware_.pressLightingKey()) {
        dirty_ = true;
        if (!firmware_.writeSequenceOpen()) {
            store();
        }
    }
    // Sent whether or not the key changed memory.
    consumerReport(kConsumerLightingChanged);
    return true;
}

bool VirtualKeyboard::sendConsumer(std::uint16_t code) {
    std::lock_guard lock(mutex_);
    if (!plugged_.load()) {
        return false;
    }
    consumerReport(code);
    return true;
}

// With count 2 and skip 1, successive calls give false, true, true, then false. A spent fault
// returns before it touches skip.
bool VirtualKeyboard::Armed::take() {
    if (count == 0) {
        return false;
    }
    if (skip > 0) {
        --skip;
        return false;
    }
    --count;
    return true;
}

// Arming a kind again replaces its former counts, while different kinds stay armed side by side. A
// number outside the enum matches no case and returns false.
bool VirtualKeyboard::injectFault(std::uint32_t fault, std::uint32_t count, std::uint32_t parameter,
                                  std::uint32_t after) {
    std::lock_guard lock(mutex_);
    switch (static_cast<Fault>(fault)) {
        case Fault::None:
            faults_ = Faults{};
            return true;
        case Fault::DropReply:
            faults_.drop = {count, after};
            return true;
        case Fault::WrongCommand:
            faults_.wrongCommand = {count, after};
            return true;
        case Fault::ErrorStatus:
            // Refused before anything is assigned, so an error status armed earlier stays as it
            // was.
            if (parameter > 0xFF) {
                return false;
            }
            faults_.errorStatus = {count, after};
            faults_.status = static_cast<std::uint8_t>(parameter);
            return true;
        case Fault::RemoveAfter:
            // One countdown serves both numbers: count 2 after 3 unplugs at the fifth report.
            faults_.removeAfter = count + after;
            return true;
        case Fault::DelayReply:
            faults_.delay = {count, after};
            faults_.delayUs = parameter;
            return true;
    }
    return false;
}

// Returns a copy, since a span into the firmware's memory must not be used once mutex_ is
// released. Works while unplugged too.
std::vector<std::uint8_t> VirtualKeyboard::readArea(Area area) {
    std::lock_guard lock(mutex_);
    refreshFromFile();
    const std::span<const std::uint8_t> bytes = firmware_.memory().area(area);
    return {bytes.begin(), bytes.end()};
}

bool VirtualKeyboard::writeArea(Area area, std::size_t offset, std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    // The file is stored whole, so writing onto stale memory would undo what another process
    // stored in the meantime.
    refreshFromFile();
    const std::span<std::uint8_t> bytes = firmware_.memory().area(area);
    // Testing the offset first keeps the subtraction from wrapping. In the 44-byte settings block,
    // offset 40 takes 4 bytes but not 5, and offset 44 takes only an empty write.
    if (offset > bytes.size() || data.size() > bytes.size() - offset) {
        return false;
    }
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    dirty_ = true;
    if (!firmware_.writeSequenceOpen()) {
        store();
    }
    return true;
}

void VirtualKeyboard::setFirmwareVersion(std::uint16_t version) {
    // Low byte first: 0x0102 is written as 02 01.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(version & 0xFF),
                                   static_cast<std::uint8_t>(version >> 8)};
    (void)writeArea(Area::Settings, kSettingsVersion, bytes);  // always within the block
}

std::vector<std::uint8_t> VirtualKeyboard::ledPayload() {
    std::lock_guard lock(mutex_);
    return firmware_.ledPayload();
}

std::uint32_t VirtualKeyboard::outputReportCount() {
    std::lock_guard lock(mutex_);
    return logCount_;
}

std::optional<Frame> VirtualKeyboard::outputReport(std::uint32_t index) {
    std::lock_guard lock(mutex_);
    // Indexes count from the last clearing, not from the oldest frame kept. After 5000 reports,
    // index 904 is the oldest still held; 903 has been overwritten.
    if (index >= logCount_ || logCount_ - index > kReportLogSize) {
        return std::nullopt;
    }
    return log_[index % kReportLogSize];
}

void VirtualKeyboard::clearLog() {
    std::lock_guard lock(mutex_);
    // The old frames stay in log_, but outputReport refuses every index at or above the count.
    logCount_ = 0;
}

int VirtualKeyboard::bank() {
    std::lock_guard lock(mutex_);
    return firmware_.bank();
}

// Unlike writeArea, this does not wait for an open write sequence to close.
void VirtualKeyboard::storeIfChanged() {
    std::lock_guard lock(mutex_);
    if (dirty_) {
        store();
    }
}

void VirtualKeyboard::refreshFromFile() {
    if (dirty_ || firmware_.writeSequenceOpen()) {
        return;
    }
    // One stat decides whether the file needs reading and decoding again.
    if (identifyFile(statePath_) == fileSeen_) {
        return;
    }
    LoadedState loaded = loadState(statePath_);
    fileSeen_ = loaded.identity;
    if (loaded.notRegular && !started_) {
        // Never replaced by a file of ours: whatever it is belongs to
        // someone else. The keyboard says so through its access problem.
        stateUnusable_.store(true);
        std::fprintf(stderr,
                     "tavrinex virtual keyboard: cannot use %s (%s); the keyboard cannot be "
                     "opened until it is a regular file or missing\n",
                     statePath_.c_str(), loaded.problem.c_str());
        return;
    }
    // A missing file gives neither memory nor a problem, so the current memory stays without a
    // message.
    if (loaded.memory) {
        firmware_.load(*loaded.memory);
    } else if (!loaded.problem.empty()) {
        // Reported once: the file's identity is now the one seen.
        std::fprintf(stderr, "tavrinex virtual keyboard: ignoring %s (%s); %s\n",
                     statePath_.c_str(), loaded.problem.c_str(),
                     started_ ? "keeping the memory it holds" : "using factory memory");
    }
}

void VirtualKeyboard::store() {
    if (stateUnusable_.load()) {
        return;  // the file in the way is not ours to replace
    }
    // Success also updates fileSeen_, so this write is not taken for another process's. After a
    // failure dirty_ stays set, so a later store can try again, and storeFailed_ limits a run of
    // failures to one message.
    if (storeState(statePath_, firmware_.memory(), fileSeen_)) {
        dirty_ = false;
        storeFailed_ = false;
    } else if (!storeFailed_) {
        storeFailed_ = true;
        std::fprintf(stderr, "tavrinex virtual keyboard: cannot write %s\n", statePath_.c_str());
    }
}

void VirtualKeyboard::logReport(const Frame& frame) {
    log_[logCount_ % kReportLogSize] = frame;
    ++logCount_;
}

void VirtualKeyboard::deliver(const Collection& collection, std::span<const std::uint8_t> report,
                              Clock::time_point deliverAt) {
    // Report senders already hold mutex_, so the order is mutex_, then sinkMutex_; taking them the
    // other way round could deadlock.
    std::lock_guard lock(sinkMutex_);
    if (sink_ != nullptr) {
        sink_->inputReport(collection, report, true, deliverAt);
    }
}

// Does not touch lastReplyDue_, so these reports are not queued behind delayed control replies.
void VirtualKeyboard::consumerReport(std::uint16_t code) {
    const std::uint8_t report[3] = {kConsumerReportId, static_cast<std::uint8_t>(code & 0xFF),
                                    static_cast<std::uint8_t>(code >> 8)};
    deliver(kConsumerCollection, report,
            Clock::now() + std::chrono::microseconds(latencyUs_.load()));
}

void VirtualKeyboard::announceDevices() {
    std::lock_guard lock(sinkMutex_);
    if (sink_ != nullptr) {
        sink_->devicesChanged();
    }
}

}  // namespace tavrinex::hidserv
