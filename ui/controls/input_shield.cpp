#include "ui/controls/input_shield.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace tavrinex::ui {

InputShield::InputShield(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Its own pointer shape, so that the window's controls under it do not
    // seem to answer.
    setCursor(Qt::ArrowCursor);
}

// Each one taken here goes no further: an event a widget ignores would go
// on to its parent, the window under the shield.
void InputShield::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void InputShield::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void InputShield::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

void InputShield::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

void InputShield::wheelEvent(QWheelEvent* event) {
    event->accept();
}

void InputShield::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

}  // namespace tavrinex::ui
