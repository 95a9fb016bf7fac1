/*
 * Keeps one hidraw node open through two handles: a reader thread takes input reports from one,
 * and callers send output and feature reports through the other. open() gets both handles and the
 * report routing ready before it starts the thread, which passes each report that has a route to
 * the sink. Shutdown is requestStop() followed by close(), and a mutex lets close() drop the
 * writer while other threads may still be sending.
 */
#include "hidserv/hidraw_node.h"

#include <algorithm>
#include <vector>

#include "hidserv/hidraw_warnings.h"
#include "hidserv/report_descriptor.h"

namespace tavrinex::hidserv {
namespace {

// The largest report hidraw hands out.
constexpr std::size_t kMaxReportSize = 16384;

}  // namespace

HidrawNode::HidrawNode(const HidrawNodeInfo& info, EventSink& sink, int readTimeoutMs)
    : info_(info), sink_(sink), readTimeoutMs_(readTimeoutMs) {}

std::unique_ptr<HidrawNode> HidrawNode::open(HidrawSystem& system, const HidrawNodeInfo& info,
                                             EventSink& sink, int readTimeoutMs, int& error) {
    std::unique_ptr<HidrawNode> node(new HidrawNode(info, sink, readTimeoutMs));
    error = 0;
    node->reader_ = system.open(info.path, error);
    if (node->reader_ == nullptr) {
        return nullptr;
    }
    node->writer_ = system.open(info.path, error);
    if (node->writer_ == nullptr) {
        return nullptr;
    }
    // Without a usable descriptor the node still opens and can be written to; routing_ then keeps
    // its default state.
    const std::optional<ReportDescriptor> descriptor = parseReportDescriptor(info.reportDescriptor);
    if (descriptor) {
        node->routing_ = ReportRouting(*descriptor, info.vendorId, info.productId);
    } else {
        warnUnusableDescriptor(info.path);
    }
    // Started last, because readLoop() uses reader_ and routing_ without a lock.
    node->thread_ = std::thread(&HidrawNode::readLoop, node.get());
    return node;
}

HidrawNode::~HidrawNode() {
    requestStop();
    close();
}

bool HidrawNode::has(const Collection& collection) const {
    return collection.vendorId == info_.vendorId && collection.productId == info_.productId &&
           std::find(info_.collections.begin(), info_.collections.end(),
                     HidrawUsage{collection.usagePage, collection.usage}) !=
               info_.collections.end();
}

void HidrawNode::requestStop() {
    stopping_ = true;
}

// Joins before dropping reader_, which the loop uses unlocked; requestStop() has to come first, or
// the join may never end. Must not run on the reader thread itself, for example from the sink's
// inputReport(). A second call finds nothing to join, and later writes and feature calls return
// -1.
void HidrawNode::close() {
    if (thread_.joinable()) {
        thread_.join();
    }
    reader_.reset();
    std::lock_guard lock(writeMutex_);
    writer_.reset();
}

void HidrawNode::readLoop() {
    std::vector<std::uint8_t> buffer(kMaxReportSize);
    while (!stopping_) {
        const int read = reader_->read(buffer, readTimeoutMs_);
        if (read < 0) {
            return;  // the node failed or went away; the monitor reports the removal
        }
        if (read == 0) {
            // Nothing arrived within the time-out, so go round and look at stopping_ again.
            continue;
        }
        const std::span<const std::uint8_t> report(
            buffer.data(), std::min(static_cast<std::size_t>(read), buffer.size()));
        if (const std::optional<Collection> collection = routing_.route(report)) {
            sink_.inputReport(*collection, report, routing_.usesReportIds());
        }
    }
}

int HidrawNode::write(std::span<const std::uint8_t> report) {
    std::lock_guard lock(writeMutex_);
    return writer_ != nullptr ? writer_->write(report) : -1;
}

int HidrawNode::getFeature(std::span<std::uint8_t> buffer) {
    std::lock_guard lock(writeMutex_);
    return writer_ != nullptr ? writer_->getFeature(buffer) : -1;
}

int HidrawNode::sendFeature(std::span<const std::uint8_t> report) {
    std::lock_guard lock(writeMutex_);
    return writer_ != nullptr ? writer_->sendFeature(report) : -1;
}

}  // namespace tavrinex::hidserv
