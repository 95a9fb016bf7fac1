#pragma once
// The two bytes written to the keyboard's LED collection; bit 0 of the second is the G-key bank.

#include <array>
#include <atomic>
#include <cstdint>

namespace tavrinex {

// Written on the HID service library's thread (the bank key) and read on the
// window thread, so both bytes live in one atomic 16-bit value: a reader
// always sees a whole payload.
class LedPayload {
  public:
    using Bytes = std::array<std::uint8_t, 2>;

    explicit LedPayload(Bytes initial) : packed_(pack(initial)) {}
    LedPayload(const LedPayload&) = delete;
    LedPayload& operator=(const LedPayload&) = delete;

    LedPayload& operator=(Bytes bytes) {
        packed_.store(pack(bytes));
        return *this;
    }
    [[nodiscard]] Bytes bytes() const { return unpack(packed_.load()); }
    // 0 for bank A, 1 for bank B.
    [[nodiscard]] int bank() const { return packed_.load() & 0x01; }
    // Flips the bank bit in one step and returns the new bank.
    int flipBank() { return (packed_.fetch_xor(0x01) ^ 0x01) & 0x01; }

  private:
    static std::uint16_t pack(Bytes bytes) {
        return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    }
    static Bytes unpack(std::uint16_t value) {
        return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
    }

    std::atomic<std::uint16_t> packed_;
};

}  // namespace tavrinex
