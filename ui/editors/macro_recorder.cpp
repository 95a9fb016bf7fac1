// The macro recorder: what a key stroke records, its pause and the keys it
// keeps from the desktop.
#include "ui/editors/macro_recorder.h"

#include <chrono>
#include <utility>

#include "model/key_function.h"
#include "model/macro_editing.h"

namespace tavrinex::ui {
namespace {

constexpr model::KeyCode kLeftWin = 0x15B;
constexpr model::KeyCode kRightWin = 0x15C;
constexpr std::uint32_t kPauseWithoutDelays = 50;
constexpr std::uint32_t kExtraPressPause = 2;
// How long a release waits for a press of the same key at the same instant.
constexpr int kReleaseHoldBackMs = 50;

}  // namespace

MacroRecorder::MacroRecorder(EventSink sink, DelaysOption recordDelays)
    : sink_(std::move(sink)),
      recordDelays_(std::move(recordDelays)),
      clock_([] {
          return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count());
      }),
      hook_([this](const KeyStroke& stroke) { return recordKey(stroke); }) {
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(kReleaseHoldBackMs);
    releaseTimer_.callOnTimeout([this] { flushRelease(); });
}

MacroRecorder::~MacroRecorder() {
    hook_.remove();
}

void MacroRecorder::start() {
    recording_ = true;
    lastEventTime_ = clock_();
    keysDown_.clear();
    lastWinPress_ = 0;
    heldBack_.reset();
    hook_.install();
}

bool MacroRecorder::stop() {
    if (!recording_) {
        return false;
    }
    flushRelease();
    recording_ = false;
    hook_.remove();
    const std::set<model::KeyCode> held = std::exchange(keysDown_, {});
    for (model::KeyCode key : held) {
        emitEvent(key, false, clock_());
    }
    if (lastWinPress_ != 0) {
        emitEvent(std::exchange(lastWinPress_, model::KeyCode{0}), false, clock_());
    }
    return true;
}

std::size_t MacroRecorder::owedEvents() const {
    std::size_t owed = heldBack_ ? 1 : 0;
    for (model::KeyCode key : keysDown_) {
        owed += model::isSingleEventKey(key) ? 2 : 1;
    }
    return owed + (lastWinPress_ != 0 ? 1 : 0);
}

bool MacroRecorder::roomForPress() {
    // A press costs two events: itself and its release (a key that reports
    // only its release records both then).
    if (!room_ || room_() >= 2 + owedEvents()) {
        return true;
    }
    if (full_) {
        full_();
    }
    return false;
}

void MacroRecorder::record(model::KeyCode key, bool press) {
    flushRelease();
    emitEvent(key, press, clock_());
}

void MacroRecorder::emitEvent(model::KeyCode key, bool press, std::uint64_t clockTime) {
    const auto measured = static_cast<std::uint32_t>(clockTime - lastEventTime_);
    if (model::isSingleEventKey(key)) {
        sink_({0, key, static_cast<std::uint16_t>(model::MacroAction::Press)},
              recordDelays_() ? kExtraPressPause : kPauseWithoutDelays);
    }
    const auto action = press ? model::MacroAction::Press : model::MacroAction::Release;
    sink_({0, key, static_cast<std::uint16_t>(action)},
          recordDelays_() ? measured : kPauseWithoutDelays);
    lastEventTime_ = clockTime;
}

void MacroRecorder::flushRelease() {
    releaseTimer_.stop();
    if (!heldBack_) {
        return;
    }
    const HeldBackRelease release = *heldBack_;
    heldBack_.reset();
    emitEvent(release.key, false, release.clockTime);
}

bool MacroRecorder::recordKey(const KeyStroke& stroke) {
    // A held key repeats as release-and-press pairs, both marked: neither
    // is the person letting go or pressing again.
    if (stroke.autoRepeat && stroke.code != 0 && !model::isMediaKeyCode(stroke.code)) {
        return true;
    }
    // The Win keys: swallowed so that the desktop's menu does not open.
    if (stroke.vk == 0x5B || stroke.vk == 0x5C) {
        const model::KeyCode key = stroke.vk == 0x5B ? kLeftWin : kRightWin;
        if (stroke.press) {
            if (lastWinPress_ == key) {
                return true;  // held down
            }
            if (!roomForPress()) {
                return true;
            }
            lastWinPress_ = key;
        } else {
            lastWinPress_ = 0;
        }
        record(key, stroke.press);
        return true;
    }
    const model::KeyCode key = stroke.code;
    if (key == 0 || model::isMediaKeyCode(key)) {
        return false;  // the desktop keeps its multimedia keys
    }
    // X marks an auto-repeat pair only when its press is already queued
    // behind the release; on a busy system it may not be yet. The pair
    // still shares one server time, which a real release and press never do.
    if (stroke.press && heldBack_ && heldBack_->key == key && stroke.time != 0 &&
        stroke.time == heldBack_->eventTime) {
        heldBack_.reset();
        releaseTimer_.stop();
        keysDown_.insert(key);
        return true;  // held down
    }
    if (stroke.press && (stroke.autoRepeat || keysDown_.count(key) != 0)) {
        return true;  // held down
    }
    if (stroke.press) {
        if (!roomForPress()) {
            return true;
        }
        keysDown_.insert(key);
    } else {
        keysDown_.erase(key);
    }
    // A key that reports only its release (Print Screen and the like) is
    // recorded from the release, which gets its press before it; its own
    // press event is swallowed so that one tap records one press.
    if (model::isSingleEventKey(key) && stroke.press) {
        return true;
    }
    if (!stroke.press && !model::isSingleEventKey(key) && stroke.time != 0) {
        flushRelease();
        heldBack_ = HeldBackRelease{key, stroke.time, clock_()};
        releaseTimer_.start();
        return true;
    }
    record(key, stroke.press);
    return true;
}

}  // namespace tavrinex::ui
