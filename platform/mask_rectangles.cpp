/*
 * Turns a mask picture into banded rectangles and converts these to and from a small binary file.
 * maskRectangles cuts each row into runs and merges equal neighbouring rows; encodeMaskShape
 * stores the result under the mask file's hash, and decodeMaskShape returns it only when the
 * caller's hash matches and the list keeps the banded form. The functions share no state, so the
 * caller carries the hash and the picture's size between them.
 */
#include "platform/mask_rectangles.h"

#include <algorithm>

#include "platform/fnv_hash.h"

namespace tavrinex::platform {
namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'M', 'R', '1'};
// The fields add up to 4 + 4 + 4 + 8 + 4 = 24 bytes. decodeMaskShape reads them at the literal
// offsets 4, 8, 12 and 20, which must follow any change of the layout.
static_assert(kMaskRectsHeaderSize == sizeof kMagic + 4 + 4 + 8 + 4);
static_assert(kMaskRectSize == 4 * sizeof(std::uint16_t));

struct Run {
    int start;
    int end;  // one past the last pixel
    friend bool operator==(const Run&, const Run&) = default;
};

void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// The caller must have checked that at + count lies within bytes. Each byte is widened before the
// shift, since shifting a promoted int by 32 or more would be undefined.
std::uint64_t getLe(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value |= static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    }
    return value;
}

}  // namespace

std::vector<MaskRect> maskRectangles(std::span<const std::uint32_t> pixels, int width, int height,
                                     std::size_t stride) {
    std::vector<MaskRect> rects;
    // The last row needs only width pixels, not a whole stride: width 3, height 2 and stride 4
    // need 4 × 1 + 3 = 7. Unusable input gives an empty list, just as an all-white mask does.
    if (width <= 0 || height <= 0 || stride < static_cast<std::size_t>(width) ||
        pixels.size() <
            stride * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width)) {
        return rects;
    }
    std::vector<Run> band;  // the runs of the rows band top … band top + height − 1
    std::vector<Run> row;
    int bandTop = 0;
    int bandHeight = 0;
    const auto flushBand = [&] {
        for (const Run& run : band) {
            rects.push_back({run.start, bandTop, run.end - run.start, bandHeight});
        }
    };
    constexpr std::uint32_t kWhite = 0xFFFFFFu;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* line = pixels.data() + stride * static_cast<std::size_t>(y);
        row.clear();
        int x = 0;
        while (x < width) {
            while (x < width && (line[x] & kWhite) == kWhite) {
                ++x;
            }
            const int start = x;
            while (x < width && (line[x] & kWhite) != kWhite) {
                ++x;
            }
            if (x > start) {
                row.push_back({start, x});
            }
        }
        // A row with the same runs only makes the open band taller. Rows with the runs 2–5, 2–5
        // and 2–6 give {2, 0, 3, 2} and {2, 2, 4, 1}. A white row has no runs, so it closes the
        // band above it and adds no rectangle itself.
        if (y > 0 && row == band) {
            ++bandHeight;
            continue;
        }
        flushBand();
        band.swap(row);
        bandTop = y;
        bandHeight = 1;
    }
    // The last band has no differing row after it to close it, so it is written out here.
    flushBand();
    return rects;
}

std::uint64_t maskFileHash(std::span<const std::uint8_t> maskFile) {
    return fnv1a64(maskFile);
}

std::vector<std::uint8_t> encodeMaskShape(const MaskShape& shape, std::uint64_t maskHash) {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    putLe(out, shape.width, 4);
    putLe(out, shape.height, 4);
    putLe(out, maskHash, 8);
    putLe(out, shape.rects.size(), 4);
    for (const MaskRect& r : shape.rects) {
        for (const int value : {r.x, r.y, r.width, r.height}) {
            // Two bytes are kept of each value, so coordinates and sizes must lie in 0–65535.
            putLe(out, static_cast<std::uint16_t>(value), 2);
        }
    }
    return out;
}

std::optional<MaskShape> decodeMaskShape(std::span<const std::uint8_t> bytes,
                                         std::uint64_t maskHash) {
    if (bytes.size() < kMaskRectsHeaderSize ||
        !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        return std::nullopt;
    }
    MaskShape shape;
    shape.width = static_cast<std::uint32_t>(getLe(bytes, 4, 4));
    shape.height = static_cast<std::uint32_t>(getLe(bytes, 8, 4));
    const std::uint64_t count = getLe(bytes, 20, 4);
    // The size must match exactly: two rectangles need 24 + 2 × 8 = 40 bytes, and a cut or longer
    // file is refused. This also bounds the reserve below by the bytes really present. The product
    // cannot wrap, as a 32-bit count is multiplied in 64 bits.
    if (getLe(bytes, 12, 8) != maskHash ||
        bytes.size() != kMaskRectsHeaderSize + count * kMaskRectSize) {
        return std::nullopt;
    }
    shape.rects.reserve(static_cast<std::size_t>(count));
    for (std::size_t at = kMaskRectsHeaderSize; at < bytes.size(); at += kMaskRectSize) {
        const MaskRect r{
            static_cast<int>(getLe(bytes, at, 2)), static_cast<int>(getLe(bytes, at + 2, 2)),
            static_cast<int>(getLe(bytes, at + 4, 2)), static_cast<int>(getLe(bytes, at + 6, 2))};
        // Each value is at most 65535, so the sums stay far below the int limit and the casts keep
        // their value.
        if (r.width <= 0 || r.height <= 0 ||
            static_cast<std::uint32_t>(r.x + r.width) > shape.width ||
            static_cast<std::uint32_t>(r.y + r.height) > shape.height) {
            return std::nullopt;
        }
        // Only the banded form makes a valid region: the band continues
        // to the right, or a new band starts below the last one.
        if (!shape.rects.empty()) {
            const MaskRect& last = shape.rects.back();
            // The comparison is strict, so a gap of at least one pixel is required. After {0, 0,
            // 3, 2}, a rectangle of the same band may start at x 4 but not at 3, and a new band
            // may start at y 2 or lower down.
            const bool sameBand =
                r.y == last.y && r.height == last.height && r.x > last.x + last.width;
            if (!sameBand && r.y < last.y + last.height) {
                return std::nullopt;
            }
        }
        shape.rects.push_back(r);
    }
    return shape;
}

}  // namespace tavrinex::platform
