#pragma once
// A Screen-blend tint of part of a picture by one translucent colour.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QSize>

#include <cstdint>

namespace tavrinex::ui {

// Writes into `target` the pixels of `source` (same size, both
// Format_RGB32 or Format_ARGB32_Premultiplied), those inside `area` lifted
// towards `colour` as Qt's CompositionMode_Screen fill with that colour
// lifts an opaque picture: per channel p + s − p·s/255, s being the
// colour's channel premultiplied by its alpha. Plain byte arithmetic that
// the compiler turns into vector code, far cheaper than Qt's general blend.
// Alpha is kept. Nothing is written when the images do not match.
void screenTinted(const QImage& source, QImage& target, const QRect& area, QRgb colour);

// The same inside `area` only: `target` keeps its other pixels (a tinted
// copy of `source` changes only there when its tint changes).
void screenTintArea(const QImage& source, QImage& target, const QRect& area, QRgb colour);

// The same on `size` pixels of 32-bit rows in memory: from `from`, whose
// lines lie `fromLine` bytes apart, to `to` (lines `toLine` bytes apart),
// which may be the same pixels.
void screenTintPixels(const std::uint8_t* from, qsizetype fromLine, std::uint8_t* to,
                      qsizetype toLine, QSize size, QRgb colour);

}  // namespace tavrinex::ui
