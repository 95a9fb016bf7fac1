/*
 * Turns a packed colour into the label's text colour by rewriting one palette entry. The
 * constructor goes through the same setter, so the palette and the stored value agree from the
 * start.
 */
#include "ui/controls/colour_static.h"

#include <QColor>
#include <QPalette>

namespace tavrinex::ui {

ColorStatic::ColorStatic(QWidget* parent) : QLabel(parent) {
    // No background of its own: only the letters are drawn.
    setAutoFillBackground(false);
    setTextColour(textColour_);
}

void ColorStatic::setTextColour(lighting::Colour colour) {
    // Drops the top byte: 0xFF0000FF is stored as 0x0000FF, pure red.
    textColour_ = colour & 0xFFFFFF;
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText,
                     QColor(lighting::redOf(textColour_), lighting::greenOf(textColour_),
                            lighting::blueOf(textColour_)));
    setPalette(colours);
    repaint();
}

}  // namespace tavrinex::ui
