#include "ui/controls/lit_face_cache.h"

namespace tavrinex::ui {

namespace {

// How often the idle caps are looked for, in frames.
constexpr std::uint32_t kSweepFrames = 64;

std::size_t bytesOf(const QImage& image) {
    return static_cast<std::size_t>(image.sizeInBytes());
}

}  // namespace

const QImage* LitFaceCache::find(std::uint32_t face, QRgb tint) {
    const auto found = entries_.find(keyOf(face, tint));
    if (found == entries_.end()) {
        return nullptr;
    }
    found->second.lastUse = frame_;
    return &found->second.cap;
}

bool LitFaceCache::keep(std::uint32_t face, QRgb tint, const QImage& cap) {
    const std::uint64_t key = keyOf(face, tint);
    const auto kept = entries_.find(key);
    const std::size_t replaced = kept != entries_.end() ? bytesOf(kept->second.cap) : 0;
    const std::size_t size = static_cast<std::size_t>(cap.width()) * cap.height() * 4;
    if (cap.isNull() || cap.depth() != 32 || bytes_ - replaced + size > budget_) {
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

void LitFaceCache::clear() {
    entries_.clear();
    bytes_ = 0;
}

}  // namespace tavrinex::ui
