/*
 * Walks a HID report descriptor once and builds the list of top-level application collections with
 * the report ids declared in each. run() cuts the bytes into items, item() hands each to the main,
 * global or local handling, and a false from there ends the parse without a result. Global items
 * set state that later main items read, while local items last only until the next main item.
 * Opening a top-level application collection sets current_, and reports at any depth below it
 * count as its own until the depth is back at zero.
 */
#include "hidserv/report_descriptor.h"

#include <algorithm>

namespace tavrinex::hidserv {
namespace {

// Item types and tags of the short items this parser looks at.
constexpr unsigned kTypeMain = 0;
constexpr unsigned kTypeGlobal = 1;
constexpr unsigned kTypeLocal = 2;

constexpr unsigned kMainInput = 0x8;
constexpr unsigned kMainOutput = 0x9;
constexpr unsigned kMainCollection = 0xA;
constexpr unsigned kMainFeature = 0xB;
constexpr unsigned kMainEndCollection = 0xC;

constexpr unsigned kGlobalUsagePage = 0x0;
constexpr unsigned kGlobalReportId = 0x8;
constexpr unsigned kGlobalPush = 0xA;
constexpr unsigned kGlobalPop = 0xB;

constexpr unsigned kLocalUsage = 0x0;

constexpr std::uint8_t kLongItemPrefix = 0xFE;
constexpr std::uint32_t kApplicationCollection = 0x01;

// Bounds that no real device comes near; they keep a hostile descriptor
// from growing the parser's state.
constexpr std::size_t kMaxGlobalStack = 16;
constexpr unsigned kMaxCollectionDepth = 64;

// Push and pop copy this as a whole, so a pop also brings back the report id in force at the push,
// which may be 0 again.
struct GlobalState {
    std::uint32_t usagePage = 0;
    std::uint32_t reportId = 0;  // 0: none declared yet
};

struct LocalState {
    bool hasUsage = false;
    std::uint32_t usage = 0;
    bool extended = false;  // a 4-byte usage carries its own page
};

// Keeps the list sorted and free of duplicates, since one report is usually described by several
// main items with the same id: adding 3 to {1, 5} gives {1, 3, 5}, and adding 3 again changes
// nothing. The narrowing loses nothing because globalItem() lets only 1 to 255 through.
void addId(std::vector<std::uint8_t>& ids, std::uint32_t id) {
    const auto value = static_cast<std::uint8_t>(id);
    const auto at = std::lower_bound(ids.begin(), ids.end(), value);
    if (at == ids.end() || *at != value) {
        ids.insert(at, value);
    }
}

class Parser {
  public:
    std::optional<ReportDescriptor> run(std::span<const std::uint8_t> bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::uint8_t prefix = bytes[at];
            // This test has to come before the short-item decoding: 0xFE would pass there as a
            // reserved item with two data bytes, and parsing would go on inside the long item's
            // data.
            if (prefix == kLongItemPrefix) {
                // Long items (none are defined) are skipped whole.
                if (bytes.size() - at < 3 || bytes.size() - at - 3 < bytes[at + 1]) {
                    return std::nullopt;
                }
                // Three header bytes, then as many data bytes as the second header byte says: a
                // size of 5 moves on by 8.
                at += 3 + static_cast<std::size_t>(bytes[at + 1]);
                continue;
            }
            // The two low bits give the data size, with 3 standing for four bytes. Prefix 0x85
            // splits into size 1, type 1 (global) and tag 8: a report id in one byte.
            const std::size_t size = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
            if (bytes.size() - at - 1 < size) {
                return std::nullopt;
            }
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < size; ++i) {
                // Data is little-endian: the bytes 00 FF give 0xFF00. Nothing is sign-extended, as
                // the items used here are unsigned.
                value |= static_cast<std::uint32_t>(bytes[at + 1 + i]) << (8 * i);
            }
            if (!item((prefix >> 2) & 0x03, prefix >> 4, value, size)) {
                return std::nullopt;
            }
            at += 1 + size;
        }
        // Empty input also gets here with depth 0 and gives a descriptor without collections, not
        // a failure.
        if (depth_ != 0) {
            return std::nullopt;
        }
        return std::move(result_);
    }

  private:
    bool item(unsigned type, unsigned tag, std::uint32_t value, std::size_t size) {
        switch (type) {
            case kTypeMain: {
                const bool ok = mainItem(tag, value);
                // Cleared only after mainItem(), because openTopLevel() still reads the usage.
                // Without the clearing, a usage given for one main item would name a later
                // collection.
                local_ = {};
                return ok;
            }
            case kTypeGlobal:
                return globalItem(tag, value);
            case kTypeLocal:
                // The first usage before a main item wins; further ones are ignored.
                if (tag == kLocalUsage && !local_.hasUsage) {
                    local_ = {true, value, size == 4};
                }
                return true;
            default:
                return true;  // reserved items carry nothing we need
        }
    }

    bool mainItem(unsigned tag, std::uint32_t value) {
        switch (tag) {
            case kMainCollection:
                if (depth_ == kMaxCollectionDepth) {
                    return false;
                }
                // Only depth 0 opens an entry, so an application collection nested in another adds
                // its reports to the outer one. A top-level collection of another type leaves
                // current_ at kNone, and its reports are dropped.
                if (depth_ == 0 && value == kApplicationCollection) {
                    openTopLevel();
                }
                ++depth_;
                return true;
            case kMainEndCollection:
                if (depth_ == 0) {
                    return false;
                }
                if (--depth_ == 0) {
                    current_ = kNone;
                }
                return true;
            case kMainInput:
            case kMainOutput:
            case kMainFeature:
                report(tag);
                return true;
            default:
                return true;
        }
    }

    void openTopLevel() {
        DescriptorCollection collection;
        // A four-byte usage holds the page in its upper half: 0xFF000001 gives page 0xFF00 and
        // usage 0x0001, whatever the global page is. With no usage at all, the usage is 0.
        if (local_.hasUsage && local_.extended) {
            collection.usagePage = static_cast<std::uint16_t>(local_.usage >> 16);
        } else {
            collection.usagePage = static_cast<std::uint16_t>(global_.usagePage);
        }
        collection.usage = static_cast<std::uint16_t>(local_.usage);
        result_.collections.push_back(std::move(collection));
        // An index stays right when a later push_back moves the elements; a pointer would not.
        current_ = result_.collections.size() - 1;
    }

    void report(unsigned tag) {
        // Reports outside a top-level application collection belong to no
        // collection and are not routed.
        if (current_ == kNone) {
            return;
        }
        DescriptorCollection& collection = result_.collections[current_];
        std::vector<std::uint8_t>* ids = &collection.featureReportIds;
        if (tag == kMainInput) {
            collection.hasInput = true;
            ids = &collection.inputReportIds;
        } else if (tag == kMainOutput) {
            collection.hasOutput = true;
            ids = &collection.outputReportIds;
        }
        // A report declared before the first report id cannot be addressed
        // once ids are in use; it is not listed.
        if (global_.reportId != 0) {
            addId(*ids, global_.reportId);
        }
    }

    bool globalItem(unsigned tag, std::uint32_t value) {
        switch (tag) {
            case kGlobalUsagePage:
                global_.usagePage = value;
                return true;
            case kGlobalReportId:
                // The upper bound matters because an item can carry four bytes: 0x101 would be cut
                // to id 1 in addId().
                if (value == 0 || value > 0xFF) {
                    return false;
                }
                global_.reportId = value;
                result_.usesReportIds = true;
                return true;
            case kGlobalPush:
                if (stack_.size() == kMaxGlobalStack) {
                    return false;
                }
                stack_.push_back(global_);
                return true;
            case kGlobalPop:
                if (stack_.empty()) {
                    return false;
                }
                global_ = stack_.back();
                stack_.pop_back();
                return true;
            default:
                return true;
        }
    }

    ReportDescriptor result_;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current_ = kNone;  // the open top-level collection in result_
    GlobalState global_;
    std::vector<GlobalState> stack_;
    LocalState local_;
    unsigned depth_ = 0;
};

}  // namespace

std::optional<ReportDescriptor> parseReportDescriptor(std::span<const std::uint8_t> bytes) {
    return Parser().run(bytes);
}

}  // namespace tavrinex::hidserv
