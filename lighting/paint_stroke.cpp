/*
 * Collects the keys crossed in one drag, recolouring the table and the view straight away and
 * leaving the keyboard and the file until the end. begin() must succeed first; add() then records
 * each key's former colour and flag before overwriting them. Either finish() writes the collected
 * keys out or cancel() restores them from those records, and both leave the object ready for
 * another begin().
 */
#include "lighting/paint_stroke.h"

#include <algorithm>
#include <utility>

#include "lighting/effect_list.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_view.h"
#include "lighting/user_colour_file.h"

namespace tavrinex::lighting {

bool PaintStroke::begin() {
    const LightingState& state = lightingState();
    if (active_ || !state.panelOpen || state.effect != kPerKeyEffect ||
        !state.effectList.offers(kPerKeyEffect)) {
        return false;
    }
    // Profile, mode, colour and flag are copied here, so changing the selection or tool mid-stroke
    // does not alter what the stroke paints or where it is stored.
    active_ = true;
    profile_ = state.profileIndex();
    mode_ = state.selectedUserMode;
    base_ = state.tool == 1;
    colour_ = base_ ? state.baseColour : state.brushColour;
    keys_.clear();
    return true;
}

// The profile can change during a stroke; the table is still updated for the stroke's own profile,
// but the view is left alone.
bool PaintStroke::showsProfile() const {
    const LightingState& state = lightingState();
    return state.panelOpen && state.profileIndex() == profile_;
}

bool PaintStroke::add(int controlId) {
    if (!active_) {
        return false;
    }
    const int index = lightingButtonIndex(controlId);
    if (index < 0) {
        return false;
    }
    const int led = lightingButtons()[static_cast<std::size_t>(index)].led;
    // One entry per LED keeps `before` the colour from before the stroke: recording a key again
    // when the brush returns would save the stroke's own colour, and cancel() would restore that.
    if (!KeyColourTable::holds(led) ||
        std::any_of(keys_.begin(), keys_.end(),
                    [&](const Painted& key) { return key.led == led; })) {
        return false;
    }
    LightingState& state = lightingState();
    // Must precede the two setters below, which overwrite the values saved here.
    keys_.push_back({index, controlId, led, state.keyColours.colourAt(profile_, led),
                     state.baseColourFlag(index, profile_) == 1});
    state.keyColours.setColour(profile_, led, colour_);
    state.setBaseColourFlag(index, profile_, base_);
    if (LightingView* view = lightingView(); view != nullptr && showsProfile()) {
        view->showKeyColour(controlId, colour_);
    }
    return true;
}

void PaintStroke::finish() {
    if (!active_) {
        return;
    }
    active_ = false;
    if (keys_.empty()) {
        return;
    }
    LightingState& state = lightingState();
    LightingView* view = showsProfile() ? lightingView() : nullptr;
    std::vector<int> leds;
    std::vector<std::pair<int, KeyEntry>> entries;
    for (const Painted& key : keys_) {
        // A read of the lighting during the stroke put the keyboard's
        // colours back in the table: the stroke's are the ones to keep.
        state.keyColours.setColour(profile_, key.led, colour_);
        state.setBaseColourFlag(key.buttonIndex, profile_, base_);
        if (view != nullptr) {
            view->showKeyColour(key.controlId, colour_);
        }
        leds.push_back(key.led);
        entries.emplace_back(key.led, KeyEntry{colour_, base_});
    }
    keys_.clear();
    // The call passes LED numbers without colours, whereas `entries` carries both colour and flag.
    // The result is dropped, so the file is written whatever it was.
    static_cast<void>(SendKeyColours(profile_, leds));
    WriteKeyEntries(profile_, mode_, entries);
}

void PaintStroke::cancel() {
    if (!active_) {
        return;
    }
    active_ = false;
    LightingState& state = lightingState();
    LightingView* view = showsProfile() ? lightingView() : nullptr;
    // Newest first, as the keys were painted.
    for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) {
        state.keyColours.setColour(profile_, key->led, key->before);
        state.setBaseColourFlag(key->buttonIndex, profile_, key->beforeBase);
        if (view != nullptr) {
            view->showKeyColour(key->controlId, key->before);
        }
    }
    keys_.clear();
}

// In the order crossed; empty once the stroke has finished or been cancelled.
std::vector<int> PaintStroke::paintedKeys() const {
    std::vector<int> ids;
    for (const Painted& key : keys_) {
        ids.push_back(key.controlId);
    }
    return ids;
}

}  // namespace tavrinex::lighting
