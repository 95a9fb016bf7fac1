#pragma once
// An icon read from its picture file only when a size of it is first drawn:
// a window that starts in the tray, or a tray that never shows, decodes
// nothing.

#include <QIconEngine>
#include <QImage>
#include <QMap>
#include <QString>

namespace tavrinex::ui {

class FileIconEngine : public QIconEngine {
  public:
    explicit FileIconEngine(QString file) : file_(std::move(file)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override { return new FileIconEngine(file_); }
    QString key() const override { return QStringLiteral("tavrinex-file"); }

  private:
    QString file_;
    QImage picture_;
    bool read_ = false;
    QMap<QPair<int, int>, QPixmap> sizes_;
};

}  // namespace tavrinex::ui
