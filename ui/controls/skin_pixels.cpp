/*
 * Packs a decoded picture into a short header and one LZ4 block, and unpacks it only when the
 * header fits the caller's picture. Both directions rely on the same field offsets and the same
 * hash, so a change to either has to be made on both sides. Pixels are written low byte first
 * whatever the host's order, and the reader turns them back on a big-endian host.
 */
#include "ui/controls/skin_pixels.h"

#include <lz4.h>
#include <lz4hc.h>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/fnv_hash.h"

namespace tavrinex::ui {
namespace {

constexpr char kMagic[4] = {'T', 'P', 'X', '1'};
static_assert(kSkinPixelsHeaderSize == sizeof kMagic + 4 + 4 + 8 + 4);
// The largest side accepted: a bound against a damaged header.
constexpr std::uint32_t kMaxSide = 8192;

std::uint64_t hashOf(const QByteArray& bytes) {
    return platform::fnv1a64(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                       static_cast<std::size_t>(bytes.size())));
}

// Appends the low `bytes` bytes of `value`, lowest first: 0x0102 with 4 gives 02 01 00 00.
void appendLe(QByteArray& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>(value >> (8 * i)));
    }
}

}  // namespace

QByteArray encodeSkinPixels(const QImage& decoded, const QByteArray& pictureBytes) {
    // One fixed 32-bit format, so that the scan lines can be read as QRgb whatever format the
    // picture was decoded to.
    const QImage pixels = decoded.convertToFormat(QImage::Format_RGB32);
    std::vector<char> rows;
    rows.reserve(std::size_t(pixels.width()) * std::size_t(pixels.height()) * 4);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            for (int i = 0; i < 4; ++i) {
                rows.push_back(static_cast<char>(line[x] >> (8 * i)));
            }
        }
    }
    std::vector<char> block(std::size_t(LZ4_compressBound(int(rows.size()))));
    // The default level: the highest packs these faces less than 1 % smaller
    // and takes the skin generator about eight seconds longer for the 1× and
    // 2× faces; unpacking is as fast either way.
    const int packed = LZ4_compress_HC(rows.data(), block.data(), int(rows.size()),
                                       int(block.size()), LZ4HC_CLEVEL_DEFAULT);
    // LZ4 gives 0 when it fails; the empty array returned then is too short for decodeSkinPixels()
    // to accept.
    if (packed <= 0) {
        return {};
    }
    QByteArray file(kMagic, sizeof kMagic);
    appendLe(file, std::uint32_t(pixels.width()), 4);
    appendLe(file, std::uint32_t(pixels.height()), 4);
    appendLe(file, hashOf(pictureBytes), 8);
    appendLe(file, std::uint32_t(packed), 4);
    file.append(block.data(), packed);
    return file;
}

QImage decodeSkinPixels(const QByteArray& file, const QByteArray& pictureBytes) {
    if (file.size() < kSkinPixelsHeaderSize ||
        std::memcmp(file.constData(), kMagic, sizeof kMagic) != 0) {
        return {};
    }
    const auto* head = reinterpret_cast<const uchar*>(file.constData());
    const std::uint32_t width = qFromLittleEndian<std::uint32_t>(head + 4);
    const std::uint32_t height = qFromLittleEndian<std::uint32_t>(head + 8);
    const std::uint32_t packed = qFromLittleEndian<std::uint32_t>(head + 20);
    // The sides are bounded before anything is allocated: 8192 × 8192 × 4 is 268435456 bytes,
    // which still fits the int that LZ4 takes. The block must fill the rest of the file exactly.
    // The hash runs over the whole picture file, so it is compared last.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        qsizetype(packed) != file.size() - kSkinPixelsHeaderSize ||
        qFromLittleEndian<std::uint64_t>(head + 12) != hashOf(pictureBytes)) {
        return {};
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    const qsizetype size = qsizetype(width) * height * 4;
    // The block unpacks straight into the picture: 32-bit rows have no
    // padding.
    if (image.isNull() || image.sizeInBytes() != size) {
        return {};
    }
    const int unpacked =
        LZ4_decompress_safe(file.constData() + kSkinPixelsHeaderSize,
                            reinterpret_cast<char*>(image.bits()), int(packed), int(size));
    // A damaged block gives a negative count, and a short one would leave part of the image unset.
    if (unpacked != size) {
        return {};
    }
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        auto* pixels = reinterpret_cast<QRgb*>(image.bits());
        for (qsizetype i = 0; i < size / 4; ++i) {
            pixels[i] = qFromLittleEndian<std::uint32_t>(pixels + i);
        }
    }
    return image;
}

}  // namespace tavrinex::ui
