/*
 * Paints small one-colour symbols from lines, arcs and filled shapes given as fractions of a unit
 * square. drawKeySymbol maps that square onto the target box, sets pen and brush to the colour and
 * hands over to drawUnit, which picks the shapes by symbol. The helpers share the painter's state
 * and change its brush, pen or transform freely, because drawKeySymbol saves the painter before
 * and restores it after. A helper's result therefore depends on the pen and brush it is entered
 * with.
 */
#include "ui/controls/key_symbols.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace tavrinex::ui {
namespace {

using model::KeySymbol;

// Every picture is drawn in a unit square (0, 0)–(1, 1), with strokes this
// wide.
constexpr qreal kStroke = 0.1;

// Uses the current pen as well as the brush: with the usual pen the shape grows by half a stroke,
// 0.05, and gets rounded corners.
void triangle(QPainter& p, QPointF a, QPointF b, QPointF c) {
    p.drawPolygon(QPolygonF({a, b, c}));
}

// A mouse: its body, the split between the buttons, and the wheel.
void mouseBody(QPainter& p, const QColor& colour) {
    // The body must stay hollow so that the marked part stands out. The brush is set back to the
    // colour at the end for the caller's filled part.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.24, 0.06, 0.52, 0.88), 0.26, 0.26);
    p.drawLine(QPointF(0.24, 0.42), QPointF(0.76, 0.42));
    p.drawLine(QPointF(0.5, 0.06), QPointF(0.5, 0.42));
    p.setBrush(colour);
}

// Draws the outline first, since that needs the pen, then drops the pen so that the marked part is
// filled to its exact coordinates.
void mouse(QPainter& p, KeySymbol symbol, const QColor& colour) {
    mouseBody(p, colour);
    p.setPen(Qt::NoPen);
    switch (symbol) {
        case KeySymbol::MouseLeft: {
            // Follows the body's outline: down the split, along the line under the buttons, up the
            // side and round the corner. The right button is the same path with x replaced by 1 -
            // x.
            QPainterPath button;
            button.moveTo(0.5, 0.06);
            button.lineTo(0.5, 0.42);
            button.lineTo(0.24, 0.42);
            button.lineTo(0.24, 0.3);
            button.quadTo(0.24, 0.06, 0.5, 0.06);
            p.drawPath(button);
            break;
        }
        case KeySymbol::MouseRight: {
            QPainterPath button;
            button.moveTo(0.5, 0.06);
            button.lineTo(0.5, 0.42);
            button.lineTo(0.76, 0.42);
            button.lineTo(0.76, 0.3);
            button.quadTo(0.76, 0.06, 0.5, 0.06);
            p.drawPath(button);
            break;
        }
        case KeySymbol::MouseMiddle:
            p.drawRoundedRect(QRectF(0.42, 0.14, 0.16, 0.22), 0.06, 0.06);
            break;
        case KeySymbol::WheelUp:
            // The wheel arrows sit in the body below the line at 0.42, where they touch neither
            // the buttons nor the split.
            triangle(p, {0.5, 0.55}, {0.64, 0.76}, {0.36, 0.76});
            break;
        case KeySymbol::WheelDown:
            triangle(p, {0.5, 0.8}, {0.64, 0.59}, {0.36, 0.59});
            break;
        default:
            break;
    }
}

// A loudspeaker on the left half; `waves` arcs beside it.
void speaker(QPainter& p, int waves) {
    QPainterPath body;
    body.moveTo(0.08, 0.38);
    body.lineTo(0.22, 0.38);
    body.lineTo(0.42, 0.2);
    body.lineTo(0.42, 0.8);
    body.lineTo(0.22, 0.62);
    body.lineTo(0.08, 0.62);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    // The arcs share the centre (0.42, 0.5) with radii 0.16 and 0.32. QPainter counts angles in
    // sixteenths of a degree, so each arc runs from 50 degrees below the horizontal to 50 above
    // it, on the right side.
    for (int i = 0; i < waves; ++i) {
        const qreal r = 0.16 + 0.16 * i;
        p.drawArc(QRectF(0.42 - r, 0.5 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
}

void skipTrack(QPainter& p) {
    // Drawn pointing right: two triangles and the bar they run into.
    triangle(p, {0.06, 0.24}, {0.44, 0.5}, {0.06, 0.76});
    // Starts at 0.42, just before the first triangle's tip at 0.44, so the two shapes join.
    triangle(p, {0.42, 0.24}, {0.8, 0.5}, {0.42, 0.76});
    p.drawRect(QRectF(0.8, 0.24, 0.12, 0.52));
}

void arrow(QPainter& p) {
    // Pointing right.
    p.drawLine(QPointF(0.12, 0.5), QPointF(0.82, 0.5));
    // The head is an open path, and a brush would fill it into a solid triangle.
    p.setBrush(Qt::NoBrush);
    QPainterPath head;
    head.moveTo(0.56, 0.22);
    head.lineTo(0.86, 0.5);
    head.lineTo(0.56, 0.78);
    p.drawPath(head);
}

void star(QPainter& p) {
    QPolygonF points;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? 0.46 : 0.19;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        points << QPointF(0.5 + r * std::cos(angle), 0.54 + r * std::sin(angle));
    }
    p.drawPolygon(points);
}

// Expects the unit-square transform and a pen and brush in the colour to be set already. It may
// leave the painter mirrored or with another pen or brush, so call it only between save() and
// restore().
void drawUnit(QPainter& p, KeySymbol symbol, const QColor& colour) {
    switch (symbol) {
        case KeySymbol::None:
            return;
        case KeySymbol::Disabled:
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0.12, 0.12, 0.76, 0.76));
            p.drawLine(QPointF(0.25, 0.25), QPointF(0.75, 0.75));
            return;
        case KeySymbol::MouseLeft:
        case KeySymbol::MouseRight:
        case KeySymbol::MouseMiddle:
        case KeySymbol::WheelUp:
        case KeySymbol::WheelDown:
            mouse(p, symbol, colour);
            return;
        case KeySymbol::MediaPlayer:
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(0.08, 0.18, 0.84, 0.64), 0.1, 0.1);
            p.setBrush(colour);
            triangle(p, {0.4, 0.34}, {0.64, 0.5}, {0.4, 0.66});
            return;
        case KeySymbol::PlayPause:
            triangle(p, {0.06, 0.22}, {0.46, 0.5}, {0.06, 0.78});
            p.drawRect(QRectF(0.58, 0.22, 0.1, 0.56));
            p.drawRect(QRectF(0.8, 0.22, 0.1, 0.56));
            return;
        case KeySymbol::Stop:
            p.drawRect(QRectF(0.24, 0.24, 0.52, 0.52));
            return;
        case KeySymbol::PreviousTrack:
            // Together these map x to 1 - x, so the right-pointing drawing comes out pointing
            // left: a corner at 0.06 lands at 0.94.
            p.translate(1, 0);
            p.scale(-1, 1);
            skipTrack(p);
            return;
        case KeySymbol::NextTrack:
            skipTrack(p);
            return;
        case KeySymbol::VolumeDown:
            speaker(p, 1);
            return;
        case KeySymbol::VolumeUp:
            speaker(p, 2);
            return;
        case KeySymbol::Mute:
            // With no waves the right half stays free for the cross.
            speaker(p, 0);
            p.drawLine(QPointF(0.58, 0.36), QPointF(0.86, 0.64));
            p.drawLine(QPointF(0.86, 0.36), QPointF(0.58, 0.64));
            return;
        case KeySymbol::BrowserHome: {
            // Roof and walls are two open lines in one path; a brush would close and fill them.
            p.setBrush(Qt::NoBrush);
            QPainterPath house;
            house.moveTo(0.08, 0.5);
            house.lineTo(0.5, 0.12);
            house.lineTo(0.92, 0.5);
            house.moveTo(0.2, 0.4);
            house.lineTo(0.2, 0.86);
            house.lineTo(0.8, 0.86);
            house.lineTo(0.8, 0.4);
            p.drawPath(house);
            p.setBrush(colour);
            p.drawRect(QRectF(0.42, 0.58, 0.16, 0.28));
            return;
        }
        case KeySymbol::BrowserRefresh:
            p.setBrush(Qt::NoBrush);
            // The arc begins at 100 degrees, just left of the top, and runs 290 degrees
            // counterclockwise to 30 degrees. The arrowhead sits at its beginning and points
            // right, into the 70-degree gap.
            p.drawArc(QRectF(0.16, 0.16, 0.68, 0.68), 100 * 16, 290 * 16);
            p.setBrush(colour);
            p.setPen(Qt::NoPen);
            triangle(p, {0.36, 0.04}, {0.58, 0.18}, {0.36, 0.32});
            return;
        case KeySymbol::BrowserStop:
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0.1, 0.1, 0.8, 0.8));
            p.drawLine(QPointF(0.34, 0.34), QPointF(0.66, 0.66));
            p.drawLine(QPointF(0.66, 0.34), QPointF(0.34, 0.66));
            return;
        case KeySymbol::BrowserBack:
            p.translate(1, 0);
            p.scale(-1, 1);
            arrow(p);
            return;
        case KeySymbol::BrowserForward:
            arrow(p);
            return;
        case KeySymbol::Favourites:
            star(p);
            return;
        case KeySymbol::Search:
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0.1, 0.1, 0.52, 0.52));
            // The handle is drawn with a thicker pen, 0.16 instead of 0.1; the inner save and
            // restore keep that pen to this one line.
            p.save();
            p.setPen(QPen(colour, kStroke * 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0.58, 0.58), QPointF(0.86, 0.86));
            p.restore();
            return;
        case KeySymbol::ThisPc:
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(0.08, 0.14, 0.84, 0.54), 0.06, 0.06);
            p.drawLine(QPointF(0.5, 0.68), QPointF(0.5, 0.84));
            p.drawLine(QPointF(0.3, 0.86), QPointF(0.7, 0.86));
            return;
        case KeySymbol::Calculator:
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(0.2, 0.06, 0.6, 0.88), 0.08, 0.08);
            p.setBrush(colour);
            // Without the pen the small keys keep their gaps: they are 0.14 wide at a pitch of
            // 0.22, leaving 0.08, less than a stroke.
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(0.3, 0.16, 0.4, 0.16));
            for (int row = 0; row < 2; ++row) {
                for (int column = 0; column < 2; ++column) {
                    p.drawRect(QRectF(0.32 + column * 0.22, 0.44 + row * 0.22, 0.14, 0.14));
                }
            }
            return;
        case KeySymbol::Mail:
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.08, 0.22, 0.84, 0.56));
            // The flap runs from both upper corners to a point just below the middle.
            p.drawPolyline(
                QPolygonF({QPointF(0.08, 0.22), QPointF(0.5, 0.56), QPointF(0.92, 0.22)}));
            return;
    }
}

}  // namespace

void drawKeySymbol(QPainter& painter, const QRectF& box, model::KeySymbol symbol,
                   const QColor& colour) {
    // The smaller side keeps the picture square. A 30x18 box at the origin gives side 18 and an
    // offset of (6, 0).
    const qreal side = std::min(box.width(), box.height());
    // An empty box leaves before the painter is touched, as a scale of zero would collapse the
    // transform.
    if (symbol == KeySymbol::None || side <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side, side);
    // The pen width is scaled along with the shapes: at side 18 a stroke is 1.8 pixels wide.
    painter.setPen(QPen(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
    drawUnit(painter, symbol, colour);
    painter.restore();
}

}  // namespace tavrinex::ui
