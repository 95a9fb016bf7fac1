/*
 * Delivers input reports and device-count changes to callbacks, with a queue and a thread for each
 * subscription. The sink's methods only put events on the queues; run() takes them off in order,
 * waits for their delivery time and lets deliver() build the API's structures for the callback.
 * Ending a request first takes it out of its map under mutex_ and then stops its thread with that
 * lock released. mutex_ and a subscription's own mutex are not held together, and a delivery
 * thread holds neither while its callback runs.
 */
#include "hidserv/subscriptions.h"

#include <sys/prctl.h>

#include <cstring>

namespace tavrinex::hidserv {

namespace {

// An event due in 1000 microseconds is slept on for about 850 and then waited for in the yield
// loop.
constexpr std::chrono::microseconds kSpinBeforeDue{150};

}  // namespace

Subscriptions::Subscriptions(std::function<int(const Collection&)> countDevices)
    : countDevices_(std::move(countDevices)) {}

Subscriptions::~Subscriptions() {
    endAll();
}

std::uint32_t Subscriptions::subscribe(const Collection& collection, HidServCallback callback,
                                       std::uint32_t tag) {
    auto subscription = std::make_shared<Subscription>();
    subscription->collection = collection;
    subscription->callback = callback;
    subscription->tag = tag;
    {
        std::lock_guard countLock(countMutex_);
        // This count is the baseline, not an event: if it is 1, devicesChanged() sends nothing
        // until the count differs from 1.
        subscription->lastCount = countDevices_(collection);
    }
    // The thread exists before anyone can find the subscription to end it.
    subscription->thread = std::thread(&Subscriptions::run, subscription);
    std::lock_guard lock(mutex_);
    const std::uint32_t id = nextUnitId_++;
    // After 0xFFFFFFFF the counter wraps to 0, which is skipped because 0 is not a valid unit id.
    // One-shots draw from the same counter, so end() can tell the two kinds apart by id alone.
    if (nextUnitId_ == 0) {
        nextUnitId_ = 1;
    }
    subscriptions_[id] = subscription;
    return id;
}

std::uint32_t Subscriptions::recordOneShot(HidServCallback callback) {
    std::lock_guard lock(mutex_);
    const std::uint32_t id = nextUnitId_++;
    if (nextUnitId_ == 0) {
        nextUnitId_ = 1;
    }
    oneShots_[id] = callback;
    return id;
}

// Events still queued are dropped, since run() looks at stopping before the queue. The flag is set
// under the mutex so that the thread cannot miss it between testing its condition and going to
// sleep.
void Subscriptions::stop(const std::shared_ptr<Subscription>& subscription) {
    {
        std::lock_guard lock(subscription->mutex);
        subscription->stopping = true;
    }
    subscription->wake.notify_all();
    // A callback that ends its own subscription runs on this very thread, and a thread cannot join
    // itself.
    if (subscription->thread.get_id() == std::this_thread::get_id()) {
        subscription->thread.detach();  // the thread holds its own reference
    } else if (subscription->thread.joinable()) {
        subscription->thread.join();
    }
}

bool Subscriptions::end(std::uint32_t unitId) {
    std::shared_ptr<Subscription> subscription;
    {
        std::lock_guard lock(mutex_);
        if (oneShots_.erase(unitId) > 0) {
            return true;
        }
        auto it = subscriptions_.find(unitId);
        if (it == subscriptions_.end()) {
            return false;
        }
        subscription = std::move(it->second);
        subscriptions_.erase(it);
    }
    // Joining waits for a running callback, so mutex_ must be free by now: a callback that calls
    // subscribe() or end() would otherwise block for good. For the same reason a caller must not
    // hold a lock that the callback needs.
    stop(subscription);
    return true;
}

// Matches by callback alone, whatever the tag or collection, and counts both kinds: two
// subscriptions and one one-shot give 3.
int Subscriptions::endAllFor(HidServCallback callback) {
    std::vector<std::shared_ptr<Subscription>> ended;
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
            if (it->second->callback == callback) {
                ended.push_back(std::move(it->second));
                it = subscriptions_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = oneShots_.begin(); it != oneShots_.end();) {
            if (it->second == callback) {
                it = oneShots_.erase(it);
                ++count;
            } else {
                ++it;
            }
        }
    }
    for (const auto& subscription : ended) {
        stop(subscription);
    }
    return count + static_cast<int>(ended.size());
}

void Subscriptions::endAll() {
    std::map<std::uint32_t, std::shared_ptr<Subscription>> ended;
    {
        std::lock_guard lock(mutex_);
        ended.swap(subscriptions_);
        oneShots_.clear();
    }
    for (const auto& [id, subscription] : ended) {
        stop(subscription);
    }
}

// The copied references let callers go through the subscriptions without holding mutex_. One that
// is ended meanwhile stays alive until the copy goes, and push() then discards its event.
std::vector<std::shared_ptr<Subscriptions::Subscription>> Subscriptions::snapshot() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Subscription>> all;
    all.reserve(subscriptions_.size());
    for (const auto& [id, subscription] : subscriptions_) {
        all.push_back(subscription);
    }
    return all;
}

void Subscriptions::push(Subscription& subscription, Event event) {
    {
        std::lock_guard lock(subscription.mutex);
        if (subscription.stopping) {
            return;
        }
        subscription.queue.push_back(std::move(event));
    }
    subscription.wake.notify_one();
}

void Subscriptions::inputReport(const Collection& collection, std::span<const std::uint8_t> report,
                                bool hasReportId, Clock::time_point deliverAt) {
    for (const auto& subscription : snapshot()) {
        if (subscription->collection == collection) {
            // Each matching subscription gets its own copy of the bytes, so the caller may reuse
            // its buffer as soon as this returns.
            push(*subscription,
                 Event{HIDSERV_EVENT_INPUT, static_cast<std::uint32_t>(report.size()),
                       std::vector<std::uint8_t>(report.begin(), report.end()), hasReportId,
                       deliverAt});
        }
    }
}

void Subscriptions::devicesChanged() {
    reportCounts(false);
}

void Subscriptions::accessChanged() {
    reportCounts(true);
}

void Subscriptions::reportCounts(bool always) {
    // Held for the whole pass so that two passes cannot overlap and leave an older count stored
    // over a newer one.
    std::lock_guard countLock(countMutex_);
    for (const auto& subscription : snapshot()) {
        const int count = countDevices_(subscription->collection);
        bool changed;
        {
            std::lock_guard lock(subscription->mutex);
            changed = always || count != subscription->lastCount;
            subscription->lastCount = count;
        }
        if (changed) {
            // A negative count is remembered as it is but reported as 0, so going from 0 to -1
            // makes an event that carries 0. The default delivery time lies in the past: the event
            // goes out as soon as it reaches the front of the queue.
            push(*subscription, Event{HIDSERV_EVENT_DEVICE_COUNT,
                                      static_cast<std::uint32_t>(count < 0 ? 0 : count),
                                      {},
                                      false,
                                      {}});
        }
    }
}

void Subscriptions::run(const std::shared_ptr<Subscription>& subscription) {
    // Wake-ups are timed to the microsecond for modelled transfer times.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    std::unique_lock lock(subscription->mutex);
    for (;;) {
        subscription->wake.wait(
            lock, [&] { return subscription->stopping || !subscription->queue.empty(); });
        if (subscription->stopping) {
            return;
        }
        // Queue order decides, not the delivery time: an event behind one that is not due yet
        // waits with it.
        const Clock::time_point due = subscription->queue.front().deliverAt;
        if (due > Clock::now()) {
            // Sleep until shortly before the delivery time, then spin: a
            // wake-up from sleep comes tens of microseconds late, which a
            // modelled 1 ms transfer cannot afford on every report.
            const Clock::time_point wake = due - kSpinBeforeDue;
            if (wake > Clock::now()) {
                // Only stopping ends this wait early; a newly pushed event wakes the thread, but
                // it goes back to sleep.
                subscription->wake.wait_until(lock, wake, [&] { return subscription->stopping; });
                if (subscription->stopping) {
                    return;
                }
                if (Clock::now() < wake) {
                    continue;
                }
            }
            // Unlocked so that push() and stop() are not held up during the spin. The front event
            // stays in place, as only this thread removes events, but stopping may have been set
            // and is tested again below.
            lock.unlock();
            while (Clock::now() < due) {
                std::this_thread::yield();
            }
            lock.lock();
            if (subscription->stopping) {
                return;
            }
        }
        Event event = std::move(subscription->queue.front());
        subscription->queue.pop_front();
        lock.unlock();
        deliver(*subscription, event);
        lock.lock();
    }
}

// The structures point to locals and to the event's bytes, so the callback may use them only until
// it returns.
void Subscriptions::deliver(const Subscription& subscription, const Event& event) {
    HidServReport report{};
    HidServRequest request{};
    std::uint16_t usageCode = 0;
    request.tag = subscription.tag;
    request.count = event.count;
    if (event.kind == HIDSERV_EVENT_INPUT) {
        const std::size_t first = event.hasReportId ? 1 : 0;
        // The code is the two bytes after the report id, low byte first: 02 E9 00 with an id gives
        // 0x00E9. A report too short for that leaves it 0.
        if (event.bytes.size() >= first + 2) {
            usageCode =
                static_cast<std::uint16_t>(event.bytes[first] | (event.bytes[first + 1] << 8));
        }
        report.reportId = event.hasReportId && !event.bytes.empty() ? event.bytes[0] : 0;
        report.length = static_cast<std::uint32_t>(event.bytes.size());
        report.bytes = event.bytes.data();
        report.usagePage = subscription.collection.usagePage;
        report.usage = subscription.collection.usage;
        report.usageCode = &usageCode;
        request.data = event.bytes.data();
        request.report = &report;
    }
    const HidServEvent record{event.kind, 0, &request};
    subscription.callback(&record);
}

}  // namespace tavrinex::hidserv
