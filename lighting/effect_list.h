#pragma once
// The effects the keyboard offers, as listed in its settings block: 32
// one-byte slots, each non-zero byte an effect code. Offered effects are
// numbered 0, 1, 2, … in slot order; that number is the effect's position in
// the panel's effect list.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrinex::lighting {

inline constexpr std::size_t kEffectSlots = 32;
inline constexpr int kPerKeyEffect = 20;  // colours painted key by key

class EffectList {
  public:
    // Empties every slot (as before each read of the settings block).
    void clear();
    // Takes the 32 slots as the keyboard lists them.
    void setSlots(std::span<const std::uint8_t, kEffectSlots> slots);

    // Number of offered effects.
    int size() const { return count_; }
    // Effect code at list position `position`; 0 when there is none.
    int codeAt(int position) const;
    // List position of `code`; −1 when the keyboard does not offer it.
    int positionOf(int code) const;
    bool offers(int code) const { return positionOf(code) >= 0; }

    const std::array<std::uint8_t, kEffectSlots>& slotBytes() const { return slots_; }

  private:
    std::array<std::uint8_t, kEffectSlots> slots_{};
    // Position → code pairs, in slot order.
    std::array<std::uint8_t, kEffectSlots> codes_{};
    int count_ = 0;
};

}  // namespace tavrinex::lighting
