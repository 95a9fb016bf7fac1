#pragma once
// A window's shape as rectangles: computed from a mask picture (white is
// outside the window), and stored beside the mask so that a start reads a
// small file instead of decoding and scanning the picture.
//
// The file ("<mask stem>.rects"), little-endian:
//   0  "TMR1"
//   4  u32 width, 8 u32 height of the mask
//  12  u64 FNV-1a hash of the mask file's bytes (a mask changed since the
//      rectangles were written is noticed, and the mask is scanned instead)
//  20  u32 count
//  24  count × { u16 x, u16 y, u16 width, u16 height }
// The rectangles are in the banded form a region keeps: sorted by top, then
// left; the rows of one band share top and height; never touching side by
// side.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrinex::platform {

struct MaskRect {
    int x;
    int y;
    int width;
    int height;
    friend bool operator==(const MaskRect&, const MaskRect&) = default;
};

struct MaskShape {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<MaskRect> rects;
};

inline constexpr std::size_t kMaskRectsHeaderSize = 24;
inline constexpr std::size_t kMaskRectSize = 8;

// The rectangles of the pixels that are not white, from 32-bit pixels
// (0xAARRGGBB, alpha ignored), `stride` pixels from one row to the next.
[[nodiscard]] std::vector<MaskRect> maskRectangles(std::span<const std::uint32_t> pixels, int width,
                                                   int height, std::size_t stride);

[[nodiscard]] std::uint64_t maskFileHash(std::span<const std::uint8_t> maskFile);

[[nodiscard]] std::vector<std::uint8_t> encodeMaskShape(const MaskShape& shape,
                                                        std::uint64_t maskHash);

// The shape, when the bytes are a whole, well-formed file written for a
// mask whose hash is `maskHash`, with every rectangle inside the mask.
[[nodiscard]] std::optional<MaskShape> decodeMaskShape(std::span<const std::uint8_t> bytes,
                                                       std::uint64_t maskHash);

}  // namespace tavrinex::platform
