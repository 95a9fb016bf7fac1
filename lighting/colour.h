#pragma once
// Colours as the lighting code keeps them in memory: one 24-bit value with
// red in bits 0–7, green in bits 8–15 and blue in bits 16–23. On the wire and
// in records a colour is three bytes, red, green, blue.

#include <cstdint>

namespace tavrinex::lighting {

using Colour = std::uint32_t;

constexpr Colour makeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 |
           static_cast<Colour>(blue) << 16;
}
constexpr std::uint8_t redOf(Colour colour) {
    return static_cast<std::uint8_t>(colour & 0xFF);
}
constexpr std::uint8_t greenOf(Colour colour) {
    return static_cast<std::uint8_t>((colour >> 8) & 0xFF);
}
constexpr std::uint8_t blueOf(Colour colour) {
    return static_cast<std::uint8_t>((colour >> 16) & 0xFF);
}

inline constexpr Colour kBlack = 0;
inline constexpr Colour kWhite = makeColour(255, 255, 255);
inline constexpr Colour kRed = makeColour(255, 0, 0);

// The colour shown at brightness `level` (0–255): every component times the
// level over 255, truncated.
constexpr Colour scaleColour(Colour colour, unsigned level) {
    return makeColour(static_cast<std::uint8_t>(redOf(colour) * level / 255),
                      static_cast<std::uint8_t>(greenOf(colour) * level / 255),
                      static_cast<std::uint8_t>(blueOf(colour) * level / 255));
}

}  // namespace tavrinex::lighting
