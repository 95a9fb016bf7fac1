// The program's icons: a dark tile with the keycap mark. 128 (no keyboard,
// also the application icon) shows the mark unlit; 141 (keyboard attached)
// lights it; 142 (the keyboard's state 0x1811) adds a badge.
#include <QLinearGradient>

#include "main_faces.h"
#include "paint_kit.h"
#include "palette.h"
#include "skin_files.h"

namespace tavrinex::skingen {
namespace {

constexpr int kIconSize = 256;
constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage icon(bool lit, bool badge) {
    QImage image(kIconSize, kIconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(8, 8, kIconSize - 16, kIconSize - 16);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor(0x2d, 0x32, 0x3a));
    g.setColorAt(1, QColor(0x14, 0x16, 0x1a));
    p.setPen(QPen(QColor(0x3c, 0x42, 0x4c), 3));
    p.setBrush(g);
    p.drawPath(kit::rounded(tile.adjusted(1.5, 1.5, -1.5, -1.5), 52));
    faces::appMark(p, tile.adjusted(34, 30, -34, -38), lit);
    if (badge) {
        const QPointF c(tile.right() - 40, tile.top() + 40);
        p.setPen(QPen(QColor(0x14, 0x16, 0x1a), 8));
        p.setBrush(palette::kAccent);
        p.drawEllipse(c, 34, 34);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 12, 12);
    }
    p.end();
    return image;
}

}  // namespace

std::vector<OutputFile> iconFiles() {
    std::vector<OutputFile> files{
        {"icon128.png", icon(false, false), {}},
        {"icon141.png", icon(true, false), {}},
        {"icon142.png", icon(true, true), {}},
    };
    // The application's icon for the desktop's icon theme (hicolor), at the
    // sizes menus and docks ask for; installed under the desktop file's name.
    const QImage lit = icon(true, false);
    for (int size : kThemeIconSizes) {
        files.push_back({QStringLiteral("appicon_%1.png").arg(size),
                         size == kIconSize ? lit
                                           : lit.scaled(size, size, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation),
                         {}});
    }
    return files;
}

}  // namespace tavrinex::skingen
