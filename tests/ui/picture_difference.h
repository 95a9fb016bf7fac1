#pragma once
// How far apart two pictures are: the window and skin tests compare pictures that are drawn
// or scaled by different paths, which match closely but not to the bit.

#include <QImage>

#include <cstdlib>

namespace tavrinex::testing {

// Mean difference per colour channel (0–255) of two pictures; a large value
// when their sizes differ or one is missing.
inline double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull()) {
        return 1e9;
    }
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

}  // namespace tavrinex::testing
