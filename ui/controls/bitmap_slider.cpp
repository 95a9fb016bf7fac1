#include "ui/controls/bitmap_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavrinex::ui {
namespace {

// Horizontal sliders read the pointer this many pixels further right.
constexpr int kPointerOffset = 10;

int toInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

}  // namespace

int sliderPixelFromPosition(int position, int minimum, int maximum, int length) {
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    if (span <= 0 || length <= 0) {
        return 0;
    }
    // Integer arithmetic truncates exactly where the real quotient would.
    return toInt((static_cast<std::int64_t>(position) - minimum) * length / span);
}

int sliderPositionFromPixel(int pixel, int minimum, int maximum, int length, bool vertical) {
    const std::int64_t span = static_cast<std::int64_t>(maximum) - minimum;
    if (span <= 0 || length <= 0) {
        return minimum;
    }
    const std::int64_t reading = static_cast<std::int64_t>(pixel) + (vertical ? 0 : kPointerOffset);
    // Division truncates towards zero, like the conversion of the quotient.
    return toInt(minimum + reading * span / length);
}

CBitmapSlider::CBitmapSlider(int controlId, QWidget* parent)
    : QWidget(parent), controlId_(controlId) {
    setFocusPolicy(Qt::ClickFocus);
}

void CBitmapSlider::setPicture(const QPixmap& picture) {
    picture_ = picture;
    if (!picture_.isNull()) {
        resize(picture_.size() / picture_.devicePixelRatio());
    }
    update();
}

void CBitmapSlider::changePicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void CBitmapSlider::setRange(int minimum, int maximum) {
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    position_ = std::clamp(position_, minimum_, maximum_);
}

int CBitmapSlider::setPage(int step) {
    const int old = page_;
    page_ = step;
    return old;
}

void CBitmapSlider::setPos(int position) {
    position_ = std::clamp(position, minimum_, maximum_);
    update();
}

QSize CBitmapSlider::sizeHint() const {
    return picture_.isNull() ? QWidget::sizeHint() : picture_.size() / picture_.devicePixelRatio();
}

int CBitmapSlider::along(const QPointF& point) const {
    return static_cast<int>(std::floor(vertical_ ? point.y() : point.x()));
}

void CBitmapSlider::moveAndReport(int position) {
    setPos(position);
    emit positionReported(controlId_, position_);
}

void CBitmapSlider::followPointer(const QPointF& point) {
    const int pixel = along(point);
    if (pixel != sliderPixelFromPosition(position_, minimum_, maximum_, length())) {
        moveAndReport(sliderPositionFromPixel(pixel, minimum_, maximum_, length(), vertical_));
    }
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (focusMark_) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    // The face covers the whole control; the owner picks the picture that
    // shows the position.
    if (!picture_.isNull()) {
        painter.drawPixmap(0, 0, picture_);
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt keeps sending the moves and the release here while the button is
    // held, wherever the pointer goes.
    setFocus(Qt::MouseFocusReason);
    focusMark_ = true;
    dragging_ = true;
    followPointer(event->position());
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_) {
        followPointer(event->position());
    }
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    // The owner hears of every release, moved or not: it is the end of a
    // drag it may want to act on.
    emit positionReported(controlId_, position_);
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    // Worked out wide so that a step from near the end of int cannot wrap.
    const std::int64_t here = position_;
    std::int64_t target = here;
    switch (event->key()) {
        case Qt::Key_PageUp:
            target = here - page_;
            break;
        case Qt::Key_PageDown:
            target = here + page_;
            break;
        case Qt::Key_End:
            target = maximum_;
            break;
        case Qt::Key_Home:
            target = minimum_;
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            target = here + 1;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            target = here - 1;
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    moveAndReport(toInt(target));
}

void CBitmapSlider::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (!focusMark_ || delta == 0) {
        event->ignore();
        return;
    }
    // Towards the person (negative) moves on, away moves back: one step per
    // wheel report.
    const std::int64_t here = position_;
    moveAndReport(toInt(delta < 0 ? here + 1 : here - 1));
    event->accept();
}

void CBitmapSlider::leaveEvent(QEvent* event) {
    focusMark_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace tavrinex::ui
