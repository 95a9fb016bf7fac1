/*
 * Turns layout values and picture files into placed, skinned controls. The place functions read a
 * position, move the control and, for buttons, hand over the pictures and the source point; they
 * return the value read even when the control is null. The load functions decode a file,
 * preferring stored pixels and the scaled picture, and paint the result onto a black surface that
 * buttons cut their faces from.
 */
#include "ui/controls/placement.h"

#include "ui/controls/skin_file.h"
#include "ui/controls/skin_pixels.h"
#include "ui/controls/skin_scale.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <memory>

namespace tavrinex::ui {

namespace {

void place(QWidget* control, const LayoutValue& value) {
    // QWidget bounds the size to its minimum and maximum; positions and
    // sizes from the layout are limited so that the rectangle fits an int.
    control->setGeometry(value.rect());
}

}  // namespace

LayoutValue placeImageButton(CPngButton* button, const LayoutFile& layout, std::string_view key,
                             const SkinImage& normal, const SkinImage& over, const SkinImage& down,
                             const SkinImage& disabled, const SkinImage& checked) {
    const LayoutValue value = layout.buttonInfo(key);
    if (button == nullptr) {
        return value;
    }
    // Geometry comes first because setting the images may repaint at once, and that drawing needs
    // the new size.
    place(button, value);
    button->setImagesAndSource(value.x, value.y, normal, over, down, disabled, checked);
    if (value.isUnused()) {
        button->setEnabled(false);
    }
    return value;
}

LayoutValue placeControl(QWidget* control, const LayoutFile& layout, std::string_view key) {
    const LayoutValue value = layout.buttonInfo(key);
    if (control != nullptr) {
        place(control, value);
    }
    return value;
}

LayoutValue placeArrow(CPngButton* button, const LayoutFile& layout, std::string_view key,
                       std::string_view frameKey, const SkinImage& arrowImage) {
    const LayoutValue value = layout.buttonInfo(key);
    if (button == nullptr) {
        return value;
    }
    place(button, value);
    // Only the source point comes from the frame key: a frame at (41, 11) shows the arrow picture
    // from (40, 10), while the unused test below still looks at the button's own position.
    const QPoint frame = layout.buttonInfo2(frameKey);
    button->setImagesAndSource(frame.x(), frame.y(), arrowImage, arrowImage, arrowImage, arrowImage,
                               arrowImage);
    if (value.isUnused()) {
        button->setEnabled(false);
    }
    return value;
}

QImage loadSkinPicture(const std::filesystem::path& file) {
    const QString name = QFile::decodeName(QByteArray::fromStdString(file.native()));
    QFile device(name);
    if (!openSkinFile(device)) {
        return {};
    }
    // The pixels stored beside a large face, when they were made from this
    // very picture, spare decoding it.
    QFile stored(name + QStringLiteral(".pixels"));
    if (openSkinFile(stored)) {
        const QByteArray picture = device.readAll();
        QImage image = decodeSkinPixels(stored.readAll(), picture);
        if (!image.isNull()) {
            return image;
        }
        // The device has been read to its end by now, so the decoding works from the bytes in
        // memory.
        return QImage::fromData(picture);
    }
    QImageReader reader(&device);
    return reader.read();
}

QImage loadSkinPicture(const std::filesystem::path& file, int scale) {
    if (scale > 1) {
        QImage picture = loadSkinPicture(scaledSkinFile(file, scale));
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(scale);
            return picture;
        }
    }
    // The fallback keeps the ratio its decoder gave it, so callers must take the scale from the
    // picture and not from what they asked for.
    return loadSkinPicture(file);
}

QImage composeSkinSurface(const QImage& picture, QSize clientSize) {
    // The clip depends on the width alone: a 200×300 client gets a 300×400 surface whose lowest
    // 100 rows stay black.
    const int side = clientSize.width() + 100;
    const qreal scale = picture.isNull() ? 1.0 : picture.devicePixelRatio();
    QImage surface((clientSize.expandedTo(QSize(0, 0)) + QSize(100, 100)) * scale,
                   QImage::Format_RGB32);
    // Set before painting, so that the clip and the origin count in layout pixels; at ratio 2 that
    // surface holds 600×800 real ones.
    surface.setDevicePixelRatio(scale);
    surface.fill(Qt::black);
    if (!picture.isNull()) {
        QPainter painter(&surface);
        painter.setClipRect(0, 0, side, side);
        painter.drawImage(QPoint(0, 0), picture);
    }
    return surface;
}

SkinImage loadSkinSurface(const std::filesystem::path& file, QSize clientSize, int scale) {
    // The conversion to a pixmap is kept out of composeSkinSurface, which works on QImage alone,
    // because pixmaps belong to the GUI thread.
    return std::make_shared<QPixmap>(
        QPixmap::fromImage(composeSkinSurface(loadSkinPicture(file, scale), clientSize)));
}

}  // namespace tavrinex::ui
