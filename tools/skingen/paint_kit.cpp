/*
 * Paints the reusable pieces of a skin picture straight onto the caller's QPainter: window faces,
 * panels, keycaps, buttons and fitted text. The Look passed in picks colours from the palette and,
 * for a keycap, the geometry too. Composite pieces build on simpler ones: a keycap works out its
 * face and hands it to the legend layout, which sends each string through the shrinking text
 * routine, while a glyph button lays its glyph and word over a plain button face. Nothing is
 * remembered between calls, and functions that change painter settings wrap them in save and
 * restore, so pieces can be painted in any order that suits their overlap.
 */
#include "paint_kit.h"

#include <QLinearGradient>

#include "palette.h"

namespace tavrinex::skingen::kit {

using namespace palette;

// One radius serves both axes. Callers that draw an inset outline pass a smaller radius as well,
// so the inner curve stays roughly parallel to the outer one.
QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void windowFace(QPainter& painter, QSize size, qreal radius, int titleHeight) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Generous bounds: state pictures are painted shifted by one pixel.
    painter.fillRect(QRect(-4, -4, size.width() + 8, size.height() + 8), kOutline);
    // The one-pixel inset leaves a rim of the outline colour showing on all sides, which is the
    // window's edge; no separate stroke is drawn. A 600 x 380 window gets a 598 x 378 body.
    const QRectF body = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, kWindowTop);
    gradient.setColorAt(1, kWindowBottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawPath(rounded(body, radius - 1));
    if (titleHeight > 0) {
        // The title band is filled as a plain rectangle, so without this clip it would square off
        // the body's rounded upper corners. The final restore lifts the clip again.
        painter.setClipPath(rounded(body, radius - 1));
        painter.fillRect(QRectF(body.left(), body.top(), body.width(), titleHeight), kTitleBar);
        // Divider directly under the band. Heights count from the body's top at 1, so a title
        // height of 52 fills rows 1 to 52 and puts the divider on row 53.
        painter.fillRect(QRectF(body.left(), body.top() + titleHeight, body.width(), 1),
                         QColor(0x25, 0x29, 0x30));
        // The glow covers the same row as the divider, so it must come second. It is transparent
        // at both ends and strongest in the middle, letting the grey divider show through towards
        // the sides.
        QLinearGradient glow(body.left(), 0, body.right(), 0);
        glow.setColorAt(0, QColor(255, 130, 0, 0));
        glow.setColorAt(0.5, QColor(255, 130, 0, 150));
        glow.setColorAt(1, QColor(255, 130, 0, 0));
        painter.fillRect(QRectF(body.left(), body.top() + titleHeight, body.width(), 1), glow);
    }
    painter.restore();
}

void card(QPainter& painter, const QRectF& rect, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kCardEdge, 1));
    painter.setBrush(kCard);
    // Half a pixel in, the one-pixel pen is centred on pixel centres and fills whole pixels. On
    // the bare rect it would straddle two rows and blur, with half of it outside.
    painter.drawPath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    painter.restore();
}

void well(QPainter& painter, const QRectF& rect, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x23, 0x27, 0x2e), 1));
    painter.setBrush(kWell);
    painter.drawPath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    painter.restore();
}

// Only the width is fitted; the height is never checked. The size falls in half-pixel steps and
// stops at 6, so a line still too wide there is drawn anyway. An empty line measures zero and
// keeps its size.
void text(QPainter& painter, const QRectF& rect, const QString& line, qreal pixelSize,
          const QColor& colour, int flags, int weight) {
    qreal size = pixelSize;
    QFont f = font(size, weight);
    while (size > 6 && QFontMetricsF(f).horizontalAdvance(line) > rect.width()) {
        // The palette's font rounds to whole pixels, so some steps change nothing: from 15, the
        // step to 14.5 still gives 15 and only 14 is smaller.
        size -= 0.5;
        f = font(size, weight);
    }
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(f);
    painter.setPen(colour);
    painter.drawText(rect, flags | Qt::TextSingleLine, line);
    painter.restore();
}

// Unlike text(), this never shrinks the line, so the caller must leave room for the added spacing:
// a 10-pixel caption gets 1.4 extra pixels after each character.
void caption(QPainter& painter, const QRectF& rect, const QString& line, qreal pixelSize,
             const QColor& colour, int flags) {
    QFont f = font(pixelSize, QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize * 0.14);
    painter.save();
    painter.setFont(f);
    painter.setPen(colour);
    painter.drawText(rect, flags | Qt::TextSingleLine, line);
    painter.restore();
}

QColor labelColour(Look look) {
    switch (look) {
        case Look::Over:
            return kAccent;
        case Look::Down:
            return kAccentDown;
        case Look::Disabled:
            return kTextFaint;
        case Look::Checked:
            return kAccent;
        case Look::Normal:
            // Normal falls through to the plain text colour below, as would a Look added later
            // without its own case.
            break;
    }
    return kText;
}

namespace {

void legendText(QPainter& painter, const QRectF& face, const Legend& legend, const QColor& main,
                const QColor& second) {
    using Style = Legend::Style;
    // Leaves three pixels free on either side of the face for the stacked styles.
    const qreal inner = face.width() - 6;
    switch (legend.style) {
        case Style::Single: {
            // Characters large; words smaller, one size for all one-unit keys
            // and one for the wider keys, so rows read evenly.
            const bool glyphLike = legend.main.size() <= 2;
            // An explicit size wins. Otherwise a legend of one or two characters scales with the
            // face up to 15: a face 29 high would give 15.95 and is capped, one 24 high gives
            // 13.2. Longer words start at 9.5 or 10.5, which the font rounds to 10 and 11 pixels,
            // and text() may shrink them further.
            const qreal size = legend.size > 0     ? legend.size
                               : glyphLike         ? std::min(15.0, face.height() * 0.55)
                               : face.width() < 40 ? 9.5
                                                   : 10.5;
            text(painter, face.adjusted(1, 0, -1, 0), legend.main, size, main, Qt::AlignCenter);
            break;
        }
        case Style::ShiftedAbove: {
            const qreal half = face.height() / 2;
            // With an AltGr character the pair moves left and the character
            // takes the lower right, as printed on ABNT2 keycaps.
            const bool third = !legend.third.isEmpty();
            const qreal pair = third ? inner * 0.6 : inner;
            // The two boxes overlap by two pixels around the middle, and the upper legend sits at
            // the bottom of its box, the lower at the top of its own, so the pair stays together
            // whatever the cap's height.
            text(painter, QRectF(face.left() + 3, face.top() + 1, pair, half), legend.second, 10,
                 second, Qt::AlignHCenter | Qt::AlignBottom);
            text(painter, QRectF(face.left() + 3, face.top() + half - 1, pair, half), legend.main,
                 13, main, Qt::AlignHCenter | Qt::AlignTop);
            if (third) {
                // Takes the width the pair gave up, plus two pixels of the right margin. On a face
                // 30 wide, inner is 24 and the pair 14.4, so this box starts at 17.4 and ends at
                // 29, one pixel short of the edge.
                text(painter,
                     QRectF(face.left() + 3 + pair, face.top() + half, inner - pair + 2, half - 1),
                     legend.third, 8.5, second, Qt::AlignLeft | Qt::AlignVCenter);
            }
            break;
        }
        case Style::FunctionBelow: {
            // The digit's larger type gets 58 percent of the height; the name below gets the rest
            // and a slightly wider box, so it needs less shrinking.
            const qreal split = face.height() * 0.58;
            text(painter, QRectF(face.left() + 3, face.top(), inner, split), legend.main, 13.5,
                 main, Qt::AlignHCenter | Qt::AlignBottom);
            text(painter,
                 QRectF(face.left() + 2, face.top() + split, face.width() - 4,
                        face.height() - split),
                 legend.second, 8, second, Qt::AlignHCenter | Qt::AlignTop);
            break;
        }
    }
}

}  // namespace

void keycap(QPainter& painter, const QRectF& rect, Look look, const Legend& legend, bool accent) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 5;
    const QRectF cap = rect.adjusted(0.5, 0.5, -0.5, -0.5);

    // Skirt: the cap's sides, darker, a little deeper at the bottom.
    painter.setPen(Qt::NoPen);
    painter.setBrush(look == Look::Down ? QColor(0x0e, 0x10, 0x12) : kCapSkirt);
    painter.drawPath(rounded(cap, radius));

    const bool pressed = look == Look::Down;
    // At rest the face leaves 1.5 pixels of skirt above and 4.5 below; pressed, 2.5 all round. Its
    // centre thus drops by 1.5 pixels, and the legend, laid out from this rect, moves down with
    // it.
    QRectF face = cap.adjusted(2.5, pressed ? 2.5 : 1.5, -2.5, pressed ? -2.5 : -4.5);
    QColor top = kCapTop;
    QColor bottom = kCapBottom;
    if (look == Look::Over) {
        top = kCapOverTop;
        bottom = kCapOverBottom;
    } else if (pressed) {
        top = bottom = kCapDown;
    } else if (look == Look::Checked) {
        top = kCapMarkedTop;
        bottom = kCapMarkedBottom;
    }
    QLinearGradient gradient(face.topLeft(), face.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.setBrush(gradient);
    painter.drawPath(rounded(face, radius - 1.5));
    if (!pressed) {
        // Light catching the top edge of the face.
        painter.setPen(QPen(QColor(255, 255, 255, look == Look::Over ? 40 : 24), 1));
        painter.drawLine(QPointF(face.left() + 3, face.top() + 0.5),
                         QPointF(face.right() - 3, face.top() + 0.5));
    }

    if (look == Look::Over || pressed) {
        painter.setPen(QPen(pressed ? kAccentDown : kAccent, 1.2));
        // The face gradient is still the current brush, so without this the ring's path would be
        // filled and cover the face.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(rounded(cap.adjusted(0.2, 0.2, -0.2, -0.2), radius));
    } else if (look == Look::Checked) {
        painter.setPen(QPen(kAccent, 2));
        painter.setBrush(Qt::NoBrush);
        // The larger inset makes up for the wider pen. The path lies 1.1 pixels inside rect and
        // half the pen is 1, so the ring ends 0.1 inside; the 1.2 pen above, inset 0.2, ends at
        // the same place.
        painter.drawPath(rounded(cap.adjusted(0.6, 0.6, -0.6, -0.6), radius));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        painter.drawEllipse(QPointF(face.right() - 4, face.top() + 4), 2.3, 2.3);
    }

    // The accent flag matters only in the Normal look, since each other look replaces the main
    // colour. Disabled mutes the main legend but leaves the second one as it is.
    QColor main = accent ? QColor(0xff, 0xa8, 0x4d) : kLegend;
    QColor second = kLegendDim;
    if (look == Look::Over) {
        main = kAccent;
        second = QColor(0xd0, 0x80, 0x30);
    } else if (pressed) {
        main = kAccentDown;
        second = QColor(0xc0, 0x7a, 0x20);
    } else if (look == Look::Checked) {
        main = QColor(0xff, 0xff, 0xff);
        second = QColor(0xe0, 0xb0, 0x80);
    } else if (look == Look::Disabled) {
        main = kTextMuted;
    }
    legendText(painter, face, legend, main, second);
    painter.restore();
}

void buttonFace(QPainter& painter, const QRectF& rect, Look look, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor edge = kButtonEdge;
    qreal edgeWidth = 1;
    switch (look) {
        case Look::Normal: {
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, kButtonTop);
            gradient.setColorAt(1, kButtonBottom);
            painter.setBrush(gradient);
            break;
        }
        case Look::Over:
            painter.setBrush(kButtonOver);
            edge = kAccent;
            break;
        case Look::Down:
            painter.setBrush(kButtonDown);
            edge = kAccentDown;
            break;
        case Look::Disabled:
            painter.setBrush(kButtonDisabled);
            edge = kButtonDisabledEdge;
            break;
        case Look::Checked:
            painter.setBrush(kButtonChecked);
            edge = kAccent;
            edgeWidth = 1.6;
            break;
    }
    painter.setPen(QPen(edge, edgeWidth));
    // Keeps the stroke's outer edge on rect for either pen width. At 1 the extra inset is 0; at
    // 1.6 it is 0.3, and 0.5 + 0.3 equals half the pen.
    painter.drawPath(rounded(r.adjusted(edgeWidth / 2 - 0.5, edgeWidth / 2 - 0.5,
                                        0.5 - edgeWidth / 2, 0.5 - edgeWidth / 2),
                             radius));
    if (look == Look::Normal) {
        painter.setPen(QPen(QColor(255, 255, 255, 18), 1));
        painter.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
                         QPointF(r.right() - radius, r.top() + 1.5));
    } else if (look == Look::Checked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        // Narrow buttons get a proportionally shorter bar: a face 103 wide uses the full 12 and a
        // bar of 79, one 40 wide insets by 8 and leaves 24.
        const qreal inset = std::min(12.0, r.width() / 5);
        painter.drawRoundedRect(
            QRectF(r.left() + inset, r.bottom() - 4, r.width() - 2 * inset, 2.5), 1.2, 1.2);
    }
    painter.restore();
}

void glyphButton(QPainter& painter, const QRectF& rect, Look look, Glyph glyph, const QString& word,
                 const QColor& glyphColour) {
    buttonFace(painter, rect, look);
    const QColor colour = labelColour(look);
    // The custom colour tints the glyph in the Normal look alone, so hover, pressed and disabled
    // still read as such. The default argument is an invalid QColor, meaning no custom colour; the
    // word keeps the look's colour either way.
    const QColor ink = glyphColour.isValid() && look == Look::Normal ? glyphColour : colour;
    const qreal box = std::min(rect.height() - 12, 20.0);
    if (word.isEmpty()) {
        drawGlyph(painter, glyph,
                  QRectF(rect.center() - QPointF(box / 2, box / 2), QSizeF(box, box)), ink);
        return;
    }
    // Must match the size and weight passed to text() below, because the glyph and word are
    // centred as one group from this measurement.
    QFont f = palette::font(12, QFont::DemiBold);
    const qreal wordWidth = QFontMetricsF(f).horizontalAdvance(word);
    const qreal total = box + 7 + wordWidth;
    const qreal left = rect.center().x() - total / 2;
    drawGlyph(painter, glyph, QRectF(left, rect.center().y() - box / 2, box, box), ink);
    // The box is cut to the measured word, with two spare pixels so text() has no cause to shrink
    // it. A word too long for the button therefore spills over both sides equally rather than
    // getting smaller.
    text(painter, QRectF(left + box + 7, rect.top(), wordWidth + 2, rect.height()), word, 12,
         colour, Qt::AlignLeft | Qt::AlignVCenter, QFont::DemiBold);
}

void titleButton(QPainter& painter, const QRectF& rect, Look look, Glyph glyph, bool danger) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = QColor(0xb4, 0xb9, 0xc1);
    // Looks other than Over and Down get no fill at all, so the title band shows behind the glyph.
    if (look == Look::Over || look == Look::Down) {
        QColor fill = look == Look::Over ? kButtonOver : kButtonDown;
        if (danger) {
            fill = look == Look::Over ? kDanger : kDanger.darker(130);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(rounded(rect.adjusted(1, 1, -1, -1), 6));
        // The red fill needs white ink; on the ordinary fills the glyph takes the orange of its
        // look.
        ink = danger ? QColor(Qt::white) : labelColour(look);
    }
    const qreal box = std::min(rect.height() - 10, 18.0);
    drawGlyph(painter, glyph, QRectF(rect.center() - QPointF(box / 2, box / 2), QSizeF(box, box)),
              ink, 1.9);
    painter.restore();
}

}  // namespace tavrinex::skingen::kit
