// The window shape's rectangles: the scan of a mask, and the stored file,
// which is only believed when whole, written for the same mask bytes, inside
// the mask and in the banded form a region needs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mask_rectangles.h"

namespace tavrinex::platform {
namespace {

constexpr std::uint32_t W = 0xFFFFFFFF;  // outside (white)
constexpr std::uint32_t B = 0xFF000000;  // inside

TEST(MaskRectangles, RowsRepeatedBelowMergeIntoTallerRectangles) {
    // 5 × 4, stride 6 (one padding pixel per row).
    const std::vector<std::uint32_t> pixels = {
        W, B, B, W, B, 0,  //
        W, B, B, W, B, 0,  //
        B, B, B, B, B, 0,  //
        W, W, W, W, W, 0,  //
    };
    const std::vector<MaskRect> expected = {{1, 0, 2, 2}, {4, 0, 1, 2}, {0, 2, 5, 1}};
    EXPECT_EQ(maskRectangles(pixels, 5, 4, 6), expected);
    // Alpha is not looked at: a transparent white is still white.
    EXPECT_TRUE(maskRectangles(std::vector<std::uint32_t>(4, 0x00FFFFFF), 2, 2, 2).empty());
    // Too few pixels for the size asked: nothing, not a read past the end.
    EXPECT_TRUE(maskRectangles(std::vector<std::uint32_t>(3, B), 2, 2, 2).empty());
}

TEST(MaskRectangles, StoredFileIsBelievedOnlyWhenItFitsTheMask) {
    const MaskShape shape{10, 8, {{2, 0, 6, 1}, {0, 1, 10, 6}, {1, 7, 3, 1}, {6, 7, 3, 1}}};
    const std::uint64_t hash = maskFileHash(std::vector<std::uint8_t>{1, 2, 3});
    const std::vector<std::uint8_t> file = encodeMaskShape(shape, hash);
    ASSERT_EQ(file.size(), kMaskRectsHeaderSize + 4 * kMaskRectSize);
    const auto decoded = decodeMaskShape(file, hash);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 10u);
    EXPECT_EQ(decoded->height, 8u);
    EXPECT_EQ(decoded->rects, shape.rects);

    struct Case {
        std::string name;
        std::vector<std::uint8_t> bytes;
        std::uint64_t hash;
    };
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = file;
        bytes[at] = value;
        return bytes;
    };
    const std::size_t second = kMaskRectsHeaderSize + kMaskRectSize;
    const std::vector<Case> refused = {
        {"another mask", file, maskFileHash(std::vector<std::uint8_t>{1, 2, 4})},
        {"truncated", std::vector<std::uint8_t>(file.begin(), file.end() - 1), hash},
        {"header only", std::vector<std::uint8_t>(file.begin(), file.begin() + 10), hash},
        {"wrong magic", changed(0, 'X'), hash},
        {"count past the end", changed(20, 5), hash},
        {"wider than the mask", changed(second + 4, 11), hash},
        {"empty rectangle", changed(second + 6, 0), hash},
        // The second rectangle moved up into the first one's band.
        {"not banded", changed(second + 2, 0), hash},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(decodeMaskShape(c.bytes, c.hash).has_value()) << c.name;
    }
}

}  // namespace
}  // namespace tavrinex::platform
