// Arrow.jpg: the two arrow indicators of the page switch, each in the look
// for page 0 and for page 1, in two frames. The cells are cut from the
// background under each indicator, so an indicator drawn over its page
// button blends with it.
#include "main_faces.h"
#include "skin_files.h"

namespace tavrinex::skingen {
namespace {

constexpr int kSpacing = 2;
const char* const kColumns[] = {"UP_ARROW_LEFT", "DOWN_ARROW_LEFT", "UP_ARROW_RIGHT",
                                "DOWN_ARROW_RIGHT"};

QRect cell(int column, int row) {
    return QRect(kSpacing + column * (kArrowSize + kSpacing),
                 kSpacing + row * (kArrowSize + kSpacing), kArrowSize, kArrowSize);
}

}  // namespace

std::vector<Frame> arrowFrames() {
    std::vector<Frame> frames;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 2; ++row) {
            // A source point (x, y) shows the picture from (x − 1, y − 1).
            frames.push_back({QStringLiteral("%1%2").arg(kColumns[column]).arg(row + 1),
                              cell(column, row).translated(1, 1)});
        }
    }
    return frames;
}

QImage arrowPicture(const WindowSkin& main, const QImage& background) {
    const QSize size(kSpacing + 4 * (kArrowSize + kSpacing),
                     kSpacing + 2 * (kArrowSize + kSpacing));
    const qreal scale = background.devicePixelRatio();
    QImage image(size * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(background.pixel((QPointF(main.rect("LEFT_ARROW").topLeft()) * scale).toPoint()));
    QPainter painter(&image);
    for (int column = 0; column < 4; ++column) {
        const bool left = column < 2;
        const bool pageOne = column % 2 == 0;  // the "UP" columns
        // Page 0 points on to the right, page 1 back to the left.
        const bool bright = left == pageOne;
        const QRect source = main.rect(left ? "LEFT_ARROW" : "RIGHT_ARROW");
        for (int row = 0; row < 2; ++row) {
            const QRect target = cell(column, row);
            painter.drawImage(target.topLeft(), cutLayoutRect(background, source));
            faces::arrowFrame(painter, QRectF(target),
                              left ? Glyph::ChevronLeft : Glyph::ChevronRight, bright, row == 1);
        }
    }
    painter.end();
    return image;
}

}  // namespace tavrinex::skingen
