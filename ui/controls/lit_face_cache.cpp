/*
 * Holds tinted key pictures in a map, with a running byte total that is checked against the budget
 * before each one is added. A drawing asks find first; on a miss it asks wants, and hands its
 * finished cap to keep when the answer is yes. nextFrame advances the frame count that dates both
 * caps and requests, so nothing grows idle without it.
 */
#include "ui/controls/lit_face_cache.h"

namespace tavrinex::ui {

namespace {

// How often the idle caps are looked for, in frames.
constexpr std::uint32_t kSweepFrames = 16;

std::size_t bytesOf(const QImage& image) {
    return static_cast<std::size_t>(image.sizeInBytes());
}

std::size_t bytesOf(QSize size) {
    return static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4;
}

}  // namespace

// The pointer leads into the map: later insertions leave it valid, but nextFrame, setBudget and
// clear may remove the cap behind it.
const QImage* LitFaceCache::find(std::uint32_t face, QRgb tint) {
    const auto found = entries_.find(keyOf(face, tint));
    if (found == entries_.end()) {
        return nullptr;
    }
    found->second.lastUse = frame_;
    return &found->second.cap;
}

bool LitFaceCache::wants(std::uint32_t face, QRgb tint, QSize size) {
    if (budget_ == 0 || bytes_ + bytesOf(size) > budget_) {
        return false;
    }
    if (asked_.empty()) {
        asked_.resize(kAskedSlots);
    }
    const std::uint64_t key = keyOf(face, tint);
    // Fibonacci hashing: the top bits of the product spread the keys.
    Asked& slot = asked_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kAskedBits)];
    // A yes uses up the note, so the next request for this key counts as a first one again. The
    // unsigned difference stays right when the frame count wraps.
    if (slot.used && slot.key == key && frame_ - slot.frame <= kIdleFrames) {
        slot.used = false;
        return true;
    }
    slot = Asked{key, frame_, true};
    return false;
}

bool LitFaceCache::keep(std::uint32_t face, QRgb tint, const QImage& cap) {
    const std::uint64_t key = keyOf(face, tint);
    const auto kept = entries_.find(key);
    const std::size_t replaced = kept != entries_.end() ? bytesOf(kept->second.cap) : 0;
    if (cap.isNull() || cap.depth() != 32 || bytes_ - replaced + bytesOf(cap.size()) > budget_) {
        return false;
    }
    // A copy of its own: the caller's image may be a window into a buffer
    // that changes.
    Entry& entry = entries_[key];
    entry.cap = cap.copy();
    entry.lastUse = frame_;
    bytes_ = bytes_ - replaced + bytesOf(entry.cap);
    return true;
}

void LitFaceCache::nextFrame() {
    ++frame_;
    // With a sweep each 16 frames, an idle cap goes 101 to 116 frames after its last use.
    if (frame_ % kSweepFrames == 0) {
        dropIdle();
    }
}

void LitFaceCache::dropIdle() {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (frame_ - entry->second.lastUse > kIdleFrames) {
            bytes_ -= bytesOf(entry->second.cap);
            entry = entries_.erase(entry);
        } else {
            ++entry;
        }
    }
}

void LitFaceCache::setBudget(std::size_t budgetBytes) {
    budget_ = budgetBytes;
    if (bytes_ > budget_) {
        clear();
    }
}

void LitFaceCache::clear() {
    entries_.clear();
    asked_ = {};
    bytes_ = 0;
}

}  // namespace tavrinex::ui
