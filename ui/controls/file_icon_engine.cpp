#include "ui/controls/file_icon_engine.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

#include "ui/controls/skin_file.h"

namespace tavrinex::ui {

QPixmap FileIconEngine::pixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) {
    if (!read_) {
        read_ = true;
        QFile file(file_);
        if (openSkinFile(file)) {
            picture_ = QImageReader(&file).read();
        }
    }
    const QSize shown = actualSize(size, QIcon::Normal, QIcon::Off);
    if (picture_.isNull() || shown.isEmpty()) {
        return {};
    }
    const QPair<int, int> key(shown.width(), shown.height());
    if (const auto found = sizes_.constFind(key); found != sizes_.constEnd()) {
        return *found;
    }
    const QPixmap made =
        QPixmap::fromImage(shown == picture_.size() ? picture_
                                                    : picture_.scaled(shown, Qt::KeepAspectRatio,
                                                                      Qt::SmoothTransformation));
    sizes_.insert(key, made);
    return made;
}

QSize FileIconEngine::actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) {
    // The pictures are square; never drawn larger than the file.
    const int side = std::min(size.width(), size.height());
    return QSize(side, side).boundedTo(QSize(256, 256));
}

void FileIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                           QIcon::State state) {
    const QPixmap shown = pixmap(rect.size(), mode, state);
    painter->drawPixmap(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2,
                                                (rect.height() - shown.height()) / 2),
                        shown);
}

}  // namespace tavrinex::ui
