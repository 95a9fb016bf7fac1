#include "ui/controls/screen_tint.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tavrinex::ui {

namespace {

constexpr int kBlock = 16;  // bytes, four pixels

// p + s·(255 − p)/255 for one byte, rounded as Qt rounds its division by
// 255. Every intermediate fits in 16 bits: s·(255 − p) ≤ 65025.
inline std::uint8_t tintByte(unsigned p, unsigned s) {
    const unsigned y = s * (255u - p);
    return static_cast<std::uint8_t>(p + ((y + (y >> 8) + 0x80u) >> 8));
}

// The tint of the bytes from `start` (a multiple of kBlock) to `count`;
// `lift` holds s for each byte of four pixels (0 for alpha: kept). Sixteen
// bytes at a time in 16-bit lanes where the processor has SSE2 (every
// x86-64 does), which the compiler does not find on its own at the
// optimisation level of a normal build.
void tintBytesFrom(const std::uint8_t* from, std::uint8_t* to, int start, int count,
                   const std::array<std::uint8_t, kBlock>& lift) {
    int i = start;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i lifts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lift.data()));
    const __m128i liftLow = _mm_unpacklo_epi8(lifts, zero);
    const __m128i liftHigh = _mm_unpackhi_epi8(lifts, zero);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(0x80);
    const auto lane = [&](__m128i p, __m128i s) {
        const __m128i y = _mm_mullo_epi16(s, _mm_sub_epi16(full, p));
        const __m128i rounded =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(y, _mm_srli_epi16(y, 8)), half), 8);
        return _mm_add_epi16(p, rounded);
    };
    for (; i + kBlock <= count; i += kBlock) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i low = lane(_mm_unpacklo_epi8(bytes, zero), liftLow);
        const __m128i high = lane(_mm_unpackhi_epi8(bytes, zero), liftHigh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(low, high));
    }
#else
    for (; i + kBlock <= count; i += kBlock) {
        for (int j = 0; j < kBlock; ++j) {
            to[i + j] = tintByte(from[i + j], lift[static_cast<std::size_t>(j)]);
        }
    }
#endif
    for (int j = 0; i < count; ++i, ++j) {
        to[i] = tintByte(from[i], lift[static_cast<std::size_t>(j)]);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Rows of `width` bytes, thirty-two bytes at a time in 16-bit lanes, for
// processors with AVX2 (chosen at run time: the program is built for every
// x86-64). The constants are made once for all the rows: a key's cap is
// only 128 bytes wide.
[[gnu::target("avx2")]] void tintRowsAvx2(const std::uint8_t* from, qsizetype fromLine,
                                          std::uint8_t* to, qsizetype toLine, int width, int rows,
                                          const std::array<std::uint8_t, kBlock>& lift) {
    const __m256i zero = _mm256_setzero_si256();
    const __m128i lifts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lift.data()));
    const __m256i lift16 = _mm256_cvtepu8_epi16(lifts);  // both halves: four pixels
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i half = _mm256_set1_epi16(0x80);
    for (int row = 0; row < rows; ++row, from += fromLine, to += toLine) {
        int i = 0;
        for (; i + 2 * kBlock <= width; i += 2 * kBlock) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
            // Unpacking works within each 16-byte half: every 16-bit lane
            // holds a byte whose place among four pixels matches `lift16`'s.
            __m256i halves[2] = {_mm256_unpacklo_epi8(bytes, zero),
                                 _mm256_unpackhi_epi8(bytes, zero)};
            for (__m256i& p : halves) {
                const __m256i y = _mm256_mullo_epi16(lift16, _mm256_sub_epi16(full, p));
                const __m256i rounded = _mm256_srli_epi16(
                    _mm256_add_epi16(_mm256_add_epi16(y, _mm256_srli_epi16(y, 8)), half), 8);
                p = _mm256_add_epi16(p, rounded);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                                _mm256_packus_epi16(halves[0], halves[1]));
        }
        if (i < width) {
            tintBytesFrom(from, to, i, width, lift);
        }
    }
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

void screenTintPixels(const std::uint8_t* from, qsizetype fromLine, std::uint8_t* to,
                      qsizetype toLine, QSize size, QRgb colour) {
    if (size.isEmpty()) {
        return;
    }
    // The bytes of one pixel in memory, as the 32-bit value 0xAARRGGBB.
    const QRgb lifted = qPremultiply(colour) & 0x00FFFFFFu;
    std::uint8_t pixel[4];
    std::memcpy(pixel, &lifted, sizeof pixel);
    std::array<std::uint8_t, kBlock> lift{};
    for (std::size_t j = 0; j < lift.size(); ++j) {
        lift[j] = pixel[j % 4];
    }
    const int width = size.width() * 4;
#if defined(__x86_64__) || defined(__i386__)
    if (hasAvx2()) {
        tintRowsAvx2(from, fromLine, to, toLine, width, size.height(), lift);
        return;
    }
#endif
    for (int y = 0; y < size.height(); ++y) {
        tintBytesFrom(from + y * fromLine, to + y * toLine, 0, width, lift);
    }
}

void screenTintArea(const QImage& source, QImage& target, const QRect& area, QRgb colour) {
    const QImage::Format format = source.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        target.format() != format || target.size() != source.size()) {
        return;
    }
    const QRect box = area.intersected(source.rect());
    if (box.isEmpty()) {
        return;
    }
    const qsizetype fromLine = source.bytesPerLine();
    const qsizetype toLine = target.bytesPerLine();
    // target.bits() detaches once, not once a line.
    screenTintPixels(source.constBits() + box.top() * fromLine + box.left() * 4, fromLine,
                     target.bits() + box.top() * toLine + box.left() * 4, toLine, box.size(),
                     colour);
}

void screenTinted(const QImage& source, QImage& target, const QRect& area, QRgb colour) {
    const QImage::Format format = source.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        target.format() != format || target.size() != source.size()) {
        return;
    }
    const qsizetype lineBytes = static_cast<qsizetype>(source.width()) * 4;
    const std::uint8_t* from = source.constBits();
    std::uint8_t* to = target.bits();
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(to + y * target.bytesPerLine(), from + y * source.bytesPerLine(),
                    static_cast<std::size_t>(lineBytes));
    }
    screenTintArea(source, target, area, colour);
}

}  // namespace tavrinex::ui
