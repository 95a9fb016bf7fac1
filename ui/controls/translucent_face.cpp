/*
 * Copies a face into a transparent image through a clip, and gives windows an alpha channel.
 */
#include "ui/controls/translucent_face.h"

#include <QPainter>
#include <QWidget>

namespace tavrinex::ui {

QImage faceWithinShape(const QImage& face, const QRegion& shape) {
    if (face.isNull()) {
        return {};
    }
    QImage cut(face.size(), QImage::Format_ARGB32_Premultiplied);
    // Set before painting starts, so that the clip and the drawing count in logical pixels.
    cut.setDevicePixelRatio(face.devicePixelRatio());
    cut.fill(Qt::transparent);
    QPainter painter(&cut);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRegion(shape);
    painter.drawImage(QPoint(0, 0), face);
    painter.end();
    return cut;
}

void useTranslucentFace(QWidget& window) {
    window.setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace tavrinex::ui
