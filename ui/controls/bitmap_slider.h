#pragma once
// A slider drawn from the skin's pictures.

#include <QPixmap>
#include <QWidget>

namespace tavrinex::ui {

// Position ↔ pixel rules of a slider `length` pixels long (width when
// horizontal, height when vertical). Both truncate; an empty range or an
// empty slider maps everything to the start. A horizontal slider reads the
// pointer 10 pixels further on than it is, so a press a little left of a
// mark already reaches it.
int sliderPixelFromPosition(int position, int minimum, int maximum, int length);
int sliderPositionFromPixel(int pixel, int minimum, int maximum, int length, bool vertical);

// A slider whose whole face is one picture chosen by its owner: it moves
// nothing on its own, the owner shows the position by changing the picture.
// Every press that moves it, every drag step, every release, key and wheel
// step reports the control id and position to the owner.
class CBitmapSlider : public QWidget {
    Q_OBJECT

  public:
    explicit CBitmapSlider(int controlId, QWidget* parent = nullptr);

    int controlId() const { return controlId_; }

    // First set-up: takes the picture and gives the control its size,
    // keeping its place. A null picture leaves the size as it is.
    void setPicture(const QPixmap& picture);
    // Replaces the face and draws it.
    void changePicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

    // Stores the range (the smaller value is the minimum) and keeps the
    // position inside it.
    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // Stores the step of Page Up and Page Down; returns the old step.
    int setPage(int step);
    int page() const { return page_; }
    // Clamps to the range, stores and draws. Reports nothing.
    void setPos(int position);
    int position() const { return position_; }

    void setVertical(bool vertical) { vertical_ = vertical; }
    bool isVertical() const { return vertical_; }
    bool isDragging() const { return dragging_; }
    bool hasFocusMark() const { return focusMark_; }

    QSize sizeHint() const override;

  signals:
    void positionReported(int controlId, int position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int length() const { return vertical_ ? height() : width(); }
    int along(const QPointF& point) const;
    // Moves to the pointer's place when it is not already there, and reports.
    void followPointer(const QPointF& point);
    void moveAndReport(int position);

    int controlId_;
    QPixmap picture_;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int page_ = 10;
    bool vertical_ = false;
    bool dragging_ = false;
    bool focusMark_ = false;
};

}  // namespace tavrinex::ui
