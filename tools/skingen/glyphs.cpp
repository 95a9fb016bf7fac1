/*
 * Turns a Glyph value into a stroked line drawing at any size. drawGlyph maps the centre of the
 * given box to the origin, scales the painter and strokes the path that strokes() builds for the
 * glyph. The path is made anew on each call and no state is shared, so calls may come in any
 * order. The pictures with arrows are composed from arrow(), which draws a shaft and lets
 * arrowHead add the two barbs.
 */
#include "glyphs.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace tavrinex::skingen {
namespace {

// Both barbs run back from the tip, 40 degrees to either side of the direction of travel, and
// `size` is their length. For a tip at (9, 0), angle 0 and size 6 they end near (4.4, 3.9) and
// (4.4, -3.9). The three points form one subpath, so the pen's round join shapes the tip.
void arrowHead(QPainterPath& path, QPointF tip, qreal angleDegrees, qreal size) {
    const qreal a = angleDegrees * std::numbers::pi / 180.0;
    const qreal spread = 40.0 * std::numbers::pi / 180.0;
    path.moveTo(tip + QPointF(-std::cos(a - spread) * size, -std::sin(a - spread) * size));
    path.lineTo(tip);
    path.lineTo(tip + QPointF(-std::cos(a + spread) * size, -std::sin(a + spread) * size));
}

// The angle comes from the shaft itself, so a caller gives only the two ends. With y growing
// downwards, an upward shaft such as (0, 9) to (0, -9) gives -90 degrees, and arrowHead uses the
// same orientation. If both ends are equal, atan2 yields 0 and the head points right.
void arrow(QPainterPath& path, QPointF from, QPointF to, qreal head) {
    path.moveTo(from);
    path.lineTo(to);
    const QPointF d = to - from;
    arrowHead(path, to, std::atan2(d.y(), d.x()) * 180.0 / std::numbers::pi, head);
}

// Coordinates have their origin at the centre of the grid, with y downwards, so the grid's edges
// lie at -12 and 12. Shapes stay a little inside them to leave room for half the stroke width. The
// switch has no default: a new Glyph value without a case here gives an empty path and draws
// nothing.
QPainterPath strokes(Glyph glyph) {
    QPainterPath p;
    switch (glyph) {
        case Glyph::Globe:
            p.addEllipse(QPointF(0, 0), 9, 9);
            p.addEllipse(QPointF(0, 0), 4, 9);
            p.moveTo(-9, 0);
            p.lineTo(9, 0);
            p.moveTo(-7.5, -4.5);
            p.lineTo(7.5, -4.5);
            p.moveTo(-7.5, 4.5);
            p.lineTo(7.5, 4.5);
            break;
        case Glyph::Menu:
            for (qreal y : {-6.0, 0.0, 6.0}) {
                p.moveTo(-8, y);
                p.lineTo(8, y);
            }
            break;
        case Glyph::Help:
            p.addEllipse(QPointF(0, 0), 9.5, 9.5);
            p.moveTo(-3, -3);
            p.cubicTo(-3, -7, 3.5, -7, 3.5, -3.2);
            p.cubicTo(3.5, -0.5, 0, -0.5, 0, 2.2);
            // A very short line: the round caps of the pen turn it into the dot of the question
            // mark.
            p.moveTo(0, 5.2);
            p.lineTo(0, 5.6);
            break;
        case Glyph::Minimize:
            p.moveTo(-7, 4);
            p.lineTo(7, 4);
            break;
        case Glyph::Close:
        case Glyph::Cross:
            p.moveTo(-6.5, -6.5);
            p.lineTo(6.5, 6.5);
            p.moveTo(6.5, -6.5);
            p.lineTo(-6.5, 6.5);
            break;
        case Glyph::Plus:
            p.moveTo(-7, 0);
            p.lineTo(7, 0);
            p.moveTo(0, -7);
            p.lineTo(0, 7);
            break;
        case Glyph::Minus:
            p.moveTo(-7, 0);
            p.lineTo(7, 0);
            break;
        case Glyph::Trash:
            p.moveTo(-8, -5);
            p.lineTo(8, -5);
            p.moveTo(-3, -5);
            p.lineTo(-3, -8);
            p.lineTo(3, -8);
            p.lineTo(3, -5);
            p.moveTo(-6, -5);
            p.lineTo(-5, 8);
            p.lineTo(5, 8);
            p.lineTo(6, -5);
            p.moveTo(-2, -1);
            p.lineTo(-2, 4.5);
            p.moveTo(2, -1);
            p.lineTo(2, 4.5);
            break;
        case Glyph::FileNew:
            // The outline starts and ends at (3, -9), the upper end of the fold, so the same
            // stroke can go on to draw the folded corner.
            p.moveTo(3, -9);
            p.lineTo(-7, -9);
            p.lineTo(-7, 9);
            p.lineTo(7, 9);
            p.lineTo(7, -5);
            p.lineTo(3, -9);
            p.lineTo(3, -5);
            p.lineTo(7, -5);
            p.moveTo(-3, 2.5);
            p.lineTo(3, 2.5);
            p.moveTo(0, -0.5);
            p.lineTo(0, 5.5);
            break;
        case Glyph::FolderOpen:
            p.moveTo(-9, 7);
            p.lineTo(-9, -7);
            p.lineTo(-3, -7);
            p.lineTo(-1, -4.5);
            p.lineTo(7, -4.5);
            p.lineTo(7, -1);
            p.moveTo(-9, 7);
            p.lineTo(-5.5, -1);
            p.lineTo(10, -1);
            p.lineTo(6.5, 7);
            // Draws the bottom edge of the front flap. It closes only the subpath begun at the
            // last moveTo, so the back of the folder stays open.
            p.closeSubpath();
            break;
        case Glyph::Check:
            p.moveTo(-7.5, 0.5);
            p.lineTo(-2.5, 5.5);
            p.lineTo(7.5, -5.5);
            break;
        case Glyph::Upload:
            arrow(p, QPointF(0, 4), QPointF(0, -8), 5);
            p.moveTo(-8, 3);
            p.lineTo(-8, 8);
            p.lineTo(8, 8);
            p.lineTo(8, 3);
            break;
        case Glyph::Eraser:
            p.moveTo(-9, 3);
            p.lineTo(1, -7);
            p.lineTo(8, 0);
            p.lineTo(0, 8);
            p.lineTo(-4, 8);
            p.closeSubpath();
            p.moveTo(-4, -2);
            p.lineTo(3, 5);
            p.moveTo(0, 8);
            p.lineTo(9, 8);
            break;
        case Glyph::Keyboard:
            p.addRoundedRect(QRectF(-10, -6.5, 20, 13), 2, 2);
            // Gives five dots, at -6.5, -3.25, 0, 3.25 and 6.5. The limit sits slightly above the
            // last position so that rounding in the sum can't drop it.
            for (qreal x = -6.5; x <= 6.6; x += 3.25) {
                p.moveTo(x - 0.2, -2.5);
                p.lineTo(x + 0.2, -2.5);
            }
            // Gives four dots, from -5 to about 4.99, set between those of the row above.
            for (qreal x = -5; x <= 5.1; x += 3.33) {
                p.moveTo(x - 0.2, 0.5);
                p.lineTo(x + 0.2, 0.5);
            }
            p.moveTo(-4.5, 3.5);
            p.lineTo(4.5, 3.5);
            break;
        case Glyph::Keycap:
            p.addRoundedRect(QRectF(-9, -9, 18, 18), 3, 3);
            p.addRoundedRect(QRectF(-6, -7, 12, 11), 2, 2);
            break;
        case Glyph::Macro:
            p.addEllipse(QPointF(-5, -4), 3.2, 3.2);
            p.moveTo(1, -6);
            p.lineTo(9, -6);
            p.moveTo(1, -2);
            p.lineTo(7, -2);
            p.moveTo(-9, 3);
            p.lineTo(9, 3);
            p.moveTo(-9, 7);
            p.lineTo(5, 7);
            break;
        case Glyph::Note:
            p.moveTo(-3, 5);
            p.lineTo(-3, -8);
            p.lineTo(7, -10);
            p.lineTo(7, 3);
            p.addEllipse(QPointF(-5.5, 5.5), 2.8, 2.3);
            p.addEllipse(QPointF(4.5, 3.5), 2.8, 2.3);
            p.moveTo(-3, -4);
            p.lineTo(7, -6);
            break;
        case Glyph::Bolt:
            p.moveTo(2, -10);
            p.lineTo(-6, 1);
            p.lineTo(0, 1);
            p.lineTo(-2, 10);
            p.lineTo(6, -1);
            p.lineTo(0, -1);
            p.closeSubpath();
            break;
        case Glyph::Layers:
            p.moveTo(0, -9);
            p.lineTo(10, -4);
            p.lineTo(0, 1);
            p.lineTo(-10, -4);
            p.closeSubpath();
            // The two lower sheets show only their front edges, since the sheet above would hide
            // the rest.
            p.moveTo(-10, 0.5);
            p.lineTo(0, 5.5);
            p.lineTo(10, 0.5);
            p.moveTo(-10, 5);
            p.lineTo(0, 10);
            p.lineTo(10, 5);
            break;
        case Glyph::ChevronLeft:
            p.moveTo(3, -7);
            p.lineTo(-4, 0);
            p.lineTo(3, 7);
            break;
        case Glyph::ChevronRight:
            p.moveTo(-3, -7);
            p.lineTo(4, 0);
            p.lineTo(-3, 7);
            break;
        case Glyph::ArrowLeft:
            arrow(p, QPointF(9, 0), QPointF(-9, 0), 6);
            break;
        case Glyph::ArrowRight:
            arrow(p, QPointF(-9, 0), QPointF(9, 0), 6);
            break;
        case Glyph::ArrowUp:
            arrow(p, QPointF(0, 9), QPointF(0, -9), 6);
            break;
        case Glyph::ArrowDown:
            arrow(p, QPointF(0, -9), QPointF(0, 9), 6);
            break;
        case Glyph::Spread:
            arrow(p, QPointF(-2, 0), QPointF(-10, 0), 4);
            arrow(p, QPointF(2, 0), QPointF(10, 0), 4);
            arrow(p, QPointF(0, -2), QPointF(0, -10), 4);
            arrow(p, QPointF(0, 2), QPointF(0, 10), 4);
            break;
        case Glyph::Converge:
            // The tips stop 3 units short of the centre, which keeps the four heads apart.
            arrow(p, QPointF(-10, 0), QPointF(-3, 0), 4);
            arrow(p, QPointF(10, 0), QPointF(3, 0), 4);
            arrow(p, QPointF(0, -10), QPointF(0, -3), 4);
            arrow(p, QPointF(0, 10), QPointF(0, 3), 4);
            break;
        case Glyph::Brush:
            p.moveTo(9, -9);
            p.lineTo(-1, 1);
            p.moveTo(-1.5, 1.5);
            p.cubicTo(-5, 1, -7, 4, -7, 6);
            p.cubicTo(-7, 8, -8, 9, -10, 9.5);
            // The last curve returns to (-1.5, 1.5), where the bristles began, so the shape is
            // closed without closeSubpath.
            p.cubicTo(-5, 10.5, 0, 8, -1.5, 1.5);
            break;
        case Glyph::Bucket:
            p.moveTo(-8, -1);
            p.lineTo(0, -9);
            p.lineTo(8, -1);
            p.lineTo(0, 7);
            p.closeSubpath();
            p.moveTo(-8, -1);
            p.lineTo(8, -1);
            p.moveTo(9.5, 3);
            p.cubicTo(11.5, 6, 11.5, 8.5, 9.5, 8.5);
            p.cubicTo(7.5, 8.5, 7.5, 6, 9.5, 3);
            break;
    }
    return p;
}

}  // namespace

// Changes the painter's transform, pen and brush only between save() and restore(), so the
// caller's settings survive.
void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour,
               qreal weight) {
    const qreal side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    // Scaling comes after the translation, so the offset stays in the caller's units and only the
    // glyph is scaled. The pen is scaled too: in a box of 100 by 100 the factor is about 4.17, and
    // a weight of 1.4 becomes a line about 5.8 wide.
    painter.scale(side / 24.0, side / 24.0);
    QPen pen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Without a brush, closed shapes such as the bolt stay outlines.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(strokes(glyph));
    painter.restore();
}

}  // namespace tavrinex::skingen
