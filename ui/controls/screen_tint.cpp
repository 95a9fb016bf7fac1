#include "ui/controls/screen_tint.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tavrinex::ui {

namespace {

constexpr int kBlock = 16;  // bytes, four pixels

// p + s·(255 − p)/255 per byte, rounded as Qt rounds its division by 255;
// `lift` holds s for each byte of four pixels (0 for alpha: kept).
void tintBytes(const std::uint8_t* from, std::uint8_t* to, int count,
               const std::array<std::uint8_t, kBlock>& lift) {
    int i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        for (int j = 0; j < kBlock; ++j) {
            const unsigned p = from[i + j];
            const unsigned y = lift[static_cast<std::size_t>(j)] * (255u - p);
            to[i + j] = static_cast<std::uint8_t>(p + ((y + (y >> 8) + 0x80u) >> 8));
        }
    }
    for (int j = 0; i < count; ++i, ++j) {
        const unsigned p = from[i];
        const unsigned y = lift[static_cast<std::size_t>(j)] * (255u - p);
        to[i] = static_cast<std::uint8_t>(p + ((y + (y >> 8) + 0x80u) >> 8));
    }
}

}  // namespace

void screenTinted(const QImage& source, QImage& target, const QRect& area, QRgb colour) {
    const QImage::Format format = source.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        target.format() != format || target.size() != source.size()) {
        return;
    }
    const QRect box = area.intersected(source.rect());
    // The bytes of one pixel in memory, as the 32-bit value 0xAARRGGBB.
    const QRgb lifted = qPremultiply(colour) & 0x00FFFFFFu;
    std::uint8_t pixel[4];
    std::memcpy(pixel, &lifted, sizeof pixel);
    std::array<std::uint8_t, kBlock> lift{};
    for (std::size_t j = 0; j < lift.size(); ++j) {
        lift[j] = pixel[j % 4];
    }
    const int lineBytes = source.width() * 4;
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* from = source.constScanLine(y);
        std::uint8_t* to = target.scanLine(y);
        if (box.isEmpty() || y < box.top() || y > box.bottom()) {
            std::memcpy(to, from, static_cast<std::size_t>(lineBytes));
            continue;
        }
        const int left = box.left() * 4;
        const int right = (box.right() + 1) * 4;
        std::memcpy(to, from, static_cast<std::size_t>(left));
        tintBytes(from + left, to + left, right - left, lift);
        std::memcpy(to + right, from + right, static_cast<std::size_t>(lineBytes - right));
    }
}

}  // namespace tavrinex::ui
