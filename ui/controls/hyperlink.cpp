#include "ui/controls/hyperlink.h"

#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

namespace tavrinex::ui {
namespace {

const QColor kUnvisitedColour(0, 0, 238);
const QColor kVisitedColour(85, 26, 139);

}  // namespace

CHyperLink::CHyperLink(QWidget* parent) : QLabel(parent) {
    // Shown as plain text: an address or caption from a settings file is
    // never read as markup.
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setLinkColour(kUnvisitedColour);
}

void CHyperLink::setLinkColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
}

void CHyperLink::open() {
    if (address_.isEmpty() || !opener_) {
        return;
    }
    opener_(address_);
    if (!visited_) {
        visited_ = true;
        setLinkColour(kVisitedColour);
    }
}

void CHyperLink::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
    if (pressed_) {
        // Taken here, so that the release comes back to the link and the
        // window under it does not start a drag of its own.
        event->accept();
    }
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a press and a release on the link; sliding off cancels.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) {
        open();
    }
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QLabel::keyPressEvent(event);
}

}  // namespace tavrinex::ui
