/*
 * Lays a dark sheet with one centred text over the lower part of a window. It starts hidden;
 * showReason() sets the text, lifts the sheet and shows it.
 */
#include "ui/main/keyboard_absence.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavrinex::ui {

KeyboardAbsence::KeyboardAbsence(QWidget& window, int top) : QWidget(&window) {
    // Measured once, here: a window 600 high with top 40 gives a panel 560 high.
    setGeometry(0, top, window.width(), window.height() - top);
    // Clicks and the wheel stop here: nothing under the panel can be used.
    setAttribute(Qt::WA_NoMousePropagation);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(120, 40, 120, 40);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setStyleSheet(QStringLiteral("color: #e8eaed; font-size: 15px;"));
    column->addWidget(text_);
    hide();
}

void KeyboardAbsence::showReason(const QString& text) {
    text_->setText(text);
    // Siblings created after the panel would otherwise lie over it.
    raise();
    show();
}

void KeyboardAbsence::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x15, 0x17, 0x1b, 235));
}

}  // namespace tavrinex::ui
