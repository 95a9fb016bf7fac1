#pragma once
// A skin picture's decoded pixels, stored beside it ("<picture>.pixels") so
// that the main window's large faces need no JPEG decoding when it opens:
// the pixels are exactly those of decoding the picture, compressed as one
// LZ4 block (which unpacks at memory speed), and tied to the picture's
// bytes by their hash (a picture changed since is decoded as before).
//
// The file, little-endian:
//   0  "TPX1"
//   4  u32 width, 8 u32 height
//  12  u64 FNV-1a hash of the picture file's bytes
//  20  u32 size of the block
//  24  the LZ4 block: width × height u32 0xAARRGGBB pixels, row by row

#include <QByteArray>
#include <QImage>

namespace tavrinex::ui {

inline constexpr qsizetype kSkinPixelsHeaderSize = 24;

// The file's bytes for the picture whose file holds `pictureBytes` and
// decodes to `decoded`.
QByteArray encodeSkinPixels(const QImage& decoded, const QByteArray& pictureBytes);

// The picture from the file's bytes, or a null image unless they are whole,
// well formed, and written for `pictureBytes`.
QImage decodeSkinPixels(const QByteArray& file, const QByteArray& pictureBytes);

}  // namespace tavrinex::ui
