#pragma once
// One thread that runs jobs one at a time, in the order they were queued:
// the keyboard's events must be handled in the order they happened, each
// seeing what the one before left.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tavrinex::device {

class OrderedWorker {
  public:
    OrderedWorker();
    // Finishes the job in hand, drops the rest and stops.
    ~OrderedWorker();
    OrderedWorker(const OrderedWorker&) = delete;
    OrderedWorker& operator=(const OrderedWorker&) = delete;

    void queue(std::function<void()> job);
    // Waits until every queued job has run.
    void waitIdle();
    // No job queued or running.
    bool idle() const;
    // Set once the worker is being stopped: a long job should return.
    bool stopping() const;
    // Drops the queued jobs and asks the running one to return.
    void requestStop();
    // Waits up to `duration`, less when the worker is being stopped; false
    // when it is.
    bool sleepUnlessStopping(std::chrono::milliseconds duration);
    // Waits until `ready` holds, checked now, after every wake() and at
    // least every `recheck`; false when the worker is being stopped first.
    bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds recheck);
    // Has a waitUntil check its condition again (call after making it true).
    void wake();

  private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tavrinex::device
