#pragma once
// The library's requests: subscriptions that deliver events on a thread of
// their own each, and the bookkeeping of unit ids.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hidserv/backend.h"
#include "hidserv/hidserv_api.h"

namespace tavrinex::hidserv {

class Subscriptions : public EventSink {
  public:
    // `countDevices` answers how many devices match a collection. It is
    // never called with the sink's own lock held, so a backend may call the
    // sink while holding its own locks.
    explicit Subscriptions(std::function<int(const Collection&)> countDevices);
    ~Subscriptions() override;

    // A new subscription; returns its unit id (never 0).
    std::uint32_t subscribe(const Collection& collection, HidServCallback callback,
                            std::uint32_t tag);
    // A request that delivers nothing (a status write): just a unit id.
    std::uint32_t recordOneShot(HidServCallback callback);
    // Ends the request; false when no request has that id. A subscription's
    // thread finishes the event it is delivering, then ends; ending a
    // subscription from inside its own callback is allowed.
    bool end(std::uint32_t unitId);
    int endAllFor(HidServCallback callback);
    void endAll();

    void inputReport(const Collection& collection, std::span<const std::uint8_t> report,
                     bool hasReportId, Clock::time_point deliverAt) override;
    void devicesChanged() override;
    // Every subscription gets a device-count event, changed count or not.
    void accessChanged() override;

  private:
    struct Event {
        std::uint32_t kind = 0;
        std::uint32_t count = 0;
        std::vector<std::uint8_t> bytes;
        bool hasReportId = false;
        Clock::time_point deliverAt{};
    };
    struct Subscription {
        Collection collection;
        HidServCallback callback = nullptr;
        std::uint32_t tag = 0;
        std::mutex mutex;  // guards everything below
        std::condition_variable wake;
        std::deque<Event> queue;
        int lastCount = 0;
        bool stopping = false;
        std::thread thread;
    };

    // Counts again for every subscription; an event for each changed count,
    // or for every subscription with `always`.
    void reportCounts(bool always);
    static void run(const std::shared_ptr<Subscription>& subscription);
    static void deliver(const Subscription& subscription, const Event& event);
    static void push(Subscription& subscription, Event event);
    static void stop(const std::shared_ptr<Subscription>& subscription);
    std::vector<std::shared_ptr<Subscription>> snapshot();

    std::function<int(const Collection&)> countDevices_;
    std::mutex countMutex_;  // one device-count check at a time
    std::mutex mutex_;       // guards the maps and the id counter
    std::map<std::uint32_t, std::shared_ptr<Subscription>> subscriptions_;
    std::map<std::uint32_t, HidServCallback> oneShots_;
    std::uint32_t nextUnitId_ = 1;
};

}  // namespace tavrinex::hidserv
