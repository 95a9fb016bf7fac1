#pragma once
// One open hidraw node of the keyboard. It is opened twice: the reading
// handle belongs to the node's reader thread alone, the writing handle
// carries output and feature reports under a lock. hidapi handles are not
// safe for concurrent use, and a separate handle keeps a write from waiting
// for the reader's time-out.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "hidserv/backend.h"
#include "hidserv/hidraw_routing.h"
#include "hidserv/hidraw_system.h"

namespace tavrinex::hidserv {

class HidrawNode {
  public:
    // Opens both handles and starts the reader thread, which delivers each
    // input report to `sink` under the collection its report id names. Null
    // when the node cannot be opened, with the errno value in `error`.
    static std::unique_ptr<HidrawNode> open(HidrawSystem& system, const HidrawNodeInfo& info,
                                            EventSink& sink, int readTimeoutMs, int& error);
    ~HidrawNode();
    HidrawNode(const HidrawNode&) = delete;
    HidrawNode& operator=(const HidrawNode&) = delete;

    const HidrawNodeInfo& info() const { return info_; }
    // The node has this top-level collection.
    bool has(const Collection& collection) const;

    // Asks the reader to end; it does within one read time-out.
    void requestStop();
    // Waits for the reader, then closes both handles. Later writes fail.
    void close();

    int write(std::span<const std::uint8_t> report);
    int getFeature(std::span<std::uint8_t> buffer);
    int sendFeature(std::span<const std::uint8_t> report);

  private:
    HidrawNode(const HidrawNodeInfo& info, EventSink& sink, int readTimeoutMs);
    void readLoop();

    const HidrawNodeInfo info_;
    EventSink& sink_;
    const int readTimeoutMs_;
    ReportRouting routing_;
    std::unique_ptr<HidrawHandle> reader_;  // the reader thread's alone
    std::mutex writeMutex_;                 // guards writer_
    std::unique_ptr<HidrawHandle> writer_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tavrinex::hidserv
