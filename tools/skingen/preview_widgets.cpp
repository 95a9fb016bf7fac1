/*
 * Paints approximations of window controls straight onto the caller's painter, from rounded
 * rectangles, text and a few glyphs. Edit fields, combo boxes and colour buttons share one frame,
 * and the list draws its tick boxes with the same function as free-standing check boxes. Nothing
 * is kept between calls; what to show comes in through the arguments. Each function saves the
 * painter's state and restores it before returning, so calls can follow in whatever order the
 * layout needs, later ones painting over earlier ones.
 */
#include "preview_widgets.h"

#include "glyphs.h"
#include "paint_kit.h"
#include "palette.h"

namespace tavrinex::skingen::preview {

using namespace palette;

void label(QPainter& p, const QRectF& r, const QString& text, const QColor& colour) {
    p.save();
    p.setFont(font(12.5));
    p.setPen(colour);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    p.restore();
}

void buttonCaption(QPainter& p, const QRectF& r, const QString& text, Look look, qreal pixels,
                   bool turned) {
    // A look not tested below keeps this white.
    QColor colour(0xff, 0xff, 0xff);
    if (look == Look::Over) {
        colour = QColor(255, 130, 0);
    } else if (look == Look::Down) {
        colour = QColor(255, 155, 4);
    } else if (look == Look::Disabled) {
        colour = QColor(127, 127, 127);
    }
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(colour);
    if (turned) {
        p.setFont(font(pixels, QFont::Black));
        // Moving the origin to the centre first makes the text turn about the middle of r; the
        // negative angle turns it anticlockwise. The text box is then laid out around the new
        // origin, 24 pixels high whatever the height of r.
        p.translate(r.center());
        p.rotate(-26.8);
        p.drawText(QRectF(-r.width() / 2, -12, r.width(), 24), Qt::AlignCenter, text);
    } else {
        p.setFont(font(pixels));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    p.restore();
}

namespace {

void field(QPainter& p, const QRectF& r, bool enabled) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3a, 0x3f, 0x48), 1));
    p.setBrush(enabled ? QColor(0x10, 0x12, 0x15) : QColor(0x17, 0x19, 0x1d));
    // A one pixel pen straddles its path, so the half pixel inset puts the border on whole pixels
    // inside r instead of blurring it over two.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.restore();
}

}  // namespace

void combo(QPainter& p, const QRectF& r, const QString& text, bool enabled) {
    field(p, r, enabled);
    p.save();
    p.setFont(font(13));
    p.setPen(enabled ? kText : kTextMuted);
    // The right inset of 28 keeps the text clear of the arrow, whose box lies between 22 and 10
    // pixels from the right edge.
    p.drawText(r.adjusted(10, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text);
    p.restore();
    p.save();
    p.translate(r.right() - 16, r.center().y());
    // A quarter turn clockwise makes the right-pointing chevron point down.
    p.rotate(90);
    drawGlyph(p, Glyph::ChevronRight, QRectF(-6, -6, 12, 12), kTextMuted, 2.4);
    p.restore();
}

void edit(QPainter& p, const QRectF& r, const QString& text, qreal pixels, Qt::Alignment align) {
    field(p, r, true);
    p.save();
    p.setFont(font(pixels));
    p.setPen(kText);
    p.drawText(r.adjusted(10, 0, -10, 0), int(align) | Qt::TextSingleLine, text);
    p.restore();
}

void colourButton(QPainter& p, const QRectF& r, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    field(p, r, true);
    // Divides the button into swatch and arrow. At a width of 60 the split is at 35: the swatch
    // runs from 4 to 33 and the triangle is centred at 47.5.
    const qreal split = r.width() / 2 + 5;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(r.left() + 4, r.top() + 4, split - 6, r.height() - 8), 3, 3);
    p.setBrush(kTextMuted);
    const qreal cx = r.left() + split + (r.width() - split) / 2;
    const qreal cy = r.center().y();
    QPolygonF triangle;
    triangle << QPointF(cx - 4, cy - 2) << QPointF(cx + 4, cy - 2) << QPointF(cx, cy + 3);
    p.drawPolygon(triangle);
    p.restore();
}

void checkBox(QPainter& p, const QRectF& r, bool checked, bool round) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = r.adjusted(2, 2, -2, -2);
    p.setPen(QPen(checked ? kAccent : QColor(0x55, 0x5b, 0x65), 1.5));
    // A checked round box keeps the dark filling, as the accent dot would not show on an accent
    // ground.
    p.setBrush(checked && !round ? kAccent : QColor(0x10, 0x12, 0x15));
    if (round) {
        p.drawEllipse(box);
        if (checked) {
            p.setPen(Qt::NoPen);
            p.setBrush(kAccent);
            p.drawEllipse(box.center(), box.width() / 4, box.width() / 4);
        }
    } else {
        p.drawRoundedRect(box, 3, 3);
        if (checked) {
            drawGlyph(p, Glyph::Check, box.adjusted(1, 1, -1, -1), QColor(0x1a, 0x1a, 0x1a), 3.5);
        }
    }
    p.restore();
}

// Columns without a width are dropped, in the header and in the rows. A checkedRow of 0 or more
// turns the whole first column into check boxes, ticked in that row alone, and the rows' first
// texts are then not drawn.
void list(QPainter& p, const QRectF& r, const QStringList& headers, const std::vector<int>& widths,
          const std::vector<QStringList>& rows, int checkedRow, int selectedRow) {
    p.save();
    p.setPen(QPen(QColor(0x2e, 0x33, 0x3b), 1));
    p.setBrush(QColor(0x10, 0x12, 0x15));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    const qreal rowHeight = 24;
    p.fillRect(QRectF(r.left() + 1, r.top() + 1, r.width() - 2, rowHeight),
               QColor(0x22, 0x25, 0x2b));
    p.setFont(font(12, QFont::DemiBold));
    qreal x = r.left();
    for (std::size_t c = 0; c < std::size_t(headers.size()) && c < widths.size(); ++c) {
        p.setPen(kTextMuted);
        p.drawText(QRectF(x + 8, r.top(), widths[c] - 10, rowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, headers[int(c)]);
        x += widths[c];
        p.setPen(QPen(QColor(0x2e, 0x33, 0x3b), 1));
        p.drawLine(QPointF(x - 0.5, r.top() + 1), QPointF(x - 0.5, r.bottom()));
    }
    p.setFont(font(12));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const qreal y = r.top() + rowHeight * (i + 1);
        // Only rows that fit completely are drawn. With a height of 236, the header and eight rows
        // end at 216; a ninth would end at 240, so drawing stops.
        if (y + rowHeight > r.bottom()) {
            break;
        }
        // Filled before the grid line and the texts, which would otherwise be covered.
        if (int(i) == selectedRow) {
            p.fillRect(QRectF(r.left() + 1, y, r.width() - 2, rowHeight), QColor(0x3a, 0x2a, 0x1a));
        }
        p.setPen(QPen(QColor(0x22, 0x26, 0x2c), 1));
        p.drawLine(QPointF(r.left() + 1, y + rowHeight - 0.5),
                   QPointF(r.right() - 1, y + rowHeight - 0.5));
        x = r.left();
        for (std::size_t c = 0; c < std::size_t(rows[i].size()) && c < widths.size(); ++c) {
            if (c == 0 && checkedRow >= 0) {
                checkBox(p, QRectF(x + 8, y + 4, 16, 16), int(i) == checkedRow, false);
            } else {
                p.setPen(kText);
                p.drawText(QRectF(x + 8, y, widths[c] - 12, rowHeight),
                           Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, rows[i][int(c)]);
            }
            x += widths[c];
        }
    }
    p.restore();
}

}  // namespace tavrinex::skingen::preview
