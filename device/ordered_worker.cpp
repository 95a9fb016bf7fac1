/*
 * Runs queued jobs on one thread, with one mutex guarding the queue and both flags. One condition
 * variable wakes the worker and anyone sleeping or waiting inside a job; the other reports that
 * the queue has run dry.
 */
#include "device/ordered_worker.h"

namespace tavrinex::device {

OrderedWorker::OrderedWorker() : thread_([this] { run(); }) {}

OrderedWorker::~OrderedWorker() {
    requestStop();
    thread_.join();
}

void OrderedWorker::requestStop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
}

bool OrderedWorker::sleepUnlessStopping(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, duration, [this] { return stopping_; });
}

bool OrderedWorker::waitUntil(const std::function<bool()>& ready,
                              std::chrono::milliseconds recheck) {
    std::unique_lock lock(mutex_);
    // The condition is checked with the mutex held, so it must not call this worker's locking
    // methods. If it holds just as a stop arrives, the stop wins.
    while (!wake_.wait_for(lock, recheck, [this, &ready] { return stopping_ || ready(); })) {
    }
    return !stopping_;
}

void OrderedWorker::wake() {
    // Under the lock: a waiter between its check and its wait still hears it.
    { const std::lock_guard lock(mutex_); }
    wake_.notify_all();
}

void OrderedWorker::queue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void OrderedWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    // Never true inside a job, as busy_ is set there: a job must not call this.
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

bool OrderedWorker::idle() const {
    std::lock_guard lock(mutex_);
    return jobs_.empty() && !busy_;
}

bool OrderedWorker::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void OrderedWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) {
            break;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set before unlocking, so idle() cannot report true between taking a job and running it.
        // The job runs unlocked and may queue more.
        busy_ = true;
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) {
            idle_.notify_all();
        }
    }
    busy_ = false;
    // requestStop empties the queue without signalling idle_, so waiters are released here.
    idle_.notify_all();
}

}  // namespace tavrinex::device
