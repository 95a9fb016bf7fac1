/*
 * Keeps the raw effect slots beside a packed list of the non-zero codes, so lookups by position
 * skip the gaps. Slots 0, 7, 0, 20 give position 0 code 7 and position 1 code 20.
 */
#include "lighting/effect_list.h"

#include <algorithm>

namespace tavrinex::lighting {

void EffectList::clear() {
    slots_.fill(0);
    codes_.fill(0);
    count_ = 0;
}

void EffectList::setSlots(std::span<const std::uint8_t, kEffectSlots> slots) {
    clear();
    std::copy(slots.begin(), slots.end(), slots_.begin());
    for (std::uint8_t code : slots_) {
        if (code != 0) {
            codes_[static_cast<std::size_t>(count_++)] = code;
        }
    }
}

int EffectList::codeAt(int position) const {
    if (position < 0 || position >= count_) {
        return 0;
    }
    return codes_[static_cast<std::size_t>(position)];
}

int EffectList::positionOf(int code) const {
    // Zero marks an empty slot, so it has no position. A code listed twice yields its first
    // position.
    if (code <= 0) {
        return -1;
    }
    for (int position = 0; position < count_; ++position) {
        if (codes_[static_cast<std::size_t>(position)] == code) {
            return position;
        }
    }
    return -1;
}

}  // namespace tavrinex::lighting
