/*
 * Paints the faces that only the main window has, each into a rectangle the caller passes, using
 * plain QPainter calls and the shared shapes of the kit. Nothing is kept between calls: a picture
 * depends only on the arguments, above all on the look, the chevron or the level. Functions that
 * change the painter's own state bracket it with save and restore, so that faces painted one after
 * another on the same painter don't affect each other. Several glows and shadows reach past the
 * given rectangle, so callers must leave room around it or accept that neighbours are tinted.
 */
#include "main_faces.h"

#include <QLinearGradient>
#include <QRadialGradient>

#include "paint_kit.h"
#include "palette.h"

namespace tavrinex::skingen::faces {

using namespace palette;

// Each size is a fraction of the box width, so the mark scales with it but keeps its proportions
// only in a square box. In a box of 30 by 30 the cap is inset 2.4 at the sides, 1.8 at the top and
// 3 at the bottom, which leaves 25.2 by 25.2.
void appMark(QPainter& p, const QRectF& box, bool lit) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = box.width();
    if (lit) {
        // The glow comes first because the opaque cap must cover its middle. Its centre lies 18%
        // of the width below the middle of the box, so more of it shows under the cap. In a box of
        // 30 it ends 2.4 pixels below the bottom edge and 1.5 beyond each side.
        QRadialGradient glow(box.center() + QPointF(0, s * 0.18), s * 0.55);
        glow.setColorAt(0, QColor(255, 130, 0, 150));
        glow.setColorAt(1, QColor(255, 130, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(box.center() + QPointF(0, s * 0.18), s * 0.55, s * 0.4);
    }
    const QRectF cap = box.adjusted(s * 0.08, s * 0.06, -s * 0.08, -s * 0.1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0e, 0x10, 0x13));
    p.drawPath(kit::rounded(cap, s * 0.18));
    // The key top is inset far more at the bottom (0.16) than at the top (0.05). That leaves a
    // band of the dark cap free for the strip drawn last.
    const QRectF face = cap.adjusted(s * 0.08, s * 0.05, -s * 0.08, -s * 0.16);
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    g.setColorAt(0, QColor(0x4a, 0x50, 0x5a));
    g.setColorAt(1, QColor(0x33, 0x38, 0x40));
    p.setBrush(g);
    p.drawPath(kit::rounded(face, s * 0.12));
    // The letter T as two strokes, in the accent.
    QPen pen(lit ? kAccent : QColor(0xe8, 0xea, 0xee), s * 0.1, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QPointF c = face.center();
    const qreal w = face.width() * 0.26;
    const qreal h = face.height() * 0.26;
    p.drawLine(QPointF(c.x() - w, c.y() - h), QPointF(c.x() + w, c.y() - h));
    // The stem ends a little further below the centre than the bar lies above it, by the factor
    // 1.15. The round pen ends add half the pen width to each stroke.
    p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h * 1.15));
    // The lit strip under the cap.
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? kAccent : QColor(0x5a, 0x60, 0x6a));
    p.drawRoundedRect(
        QRectF(cap.left() + s * 0.16, cap.bottom() - s * 0.07, cap.width() - s * 0.32, s * 0.035),
        s * 0.02, s * 0.02);
    p.restore();
}

void titleBrand(QPainter& p, const QRectF& band) {
    // The mark is centred on the band's height, but the two text lines hang at fixed distances
    // from its top. They line up with the mark in a band about 56 high, where the mark spans 13 to
    // 43 and the text 9 to 46; another height needs new offsets.
    appMark(p, QRectF(band.left(), band.center().y() - 15, 30, 30), true);
    QFont word = font(17, QFont::Bold);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    p.save();
    p.setFont(word);
    p.setPen(kText);
    p.drawText(QRectF(band.left() + 42, band.top() + 9, 300, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TAVRINEX"));
    // Restoring here takes the bold, widely spaced font off the painter before the second line is
    // written.
    p.restore();
    kit::text(p, QRectF(band.left() + 43, band.top() + 30, 300, 16),
              QStringLiteral("Brellic Vornex-X"), 11, kTextMuted, Qt::AlignLeft | Qt::AlignVCenter);
}

void deck(QPainter& p, const QRect& rect, int bezelHeight) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel puts the middle of the one-pixel outline on pixel centres, so the
    // edge stays sharp.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft shadow under the body.
    for (int i = 6; i >= 1; --i) {
        // Six faint layers, largest first, add up to a soft edge: close to the body all six
        // overlap and give about 29% black, further out fewer do. The largest reaches 3 pixels
        // past each side and 6 below the body, while the tops move down so that no shadow shows
        // above.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 14));
        p.drawPath(kit::rounded(r.adjusted(-i / 2.0, i * 0.6, i / 2.0, i), 14 + i / 2.0));
    }
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0, QColor(0x1e, 0x21, 0x27));
    body.setColorAt(1, kDeck);
    p.setBrush(body);
    p.setPen(QPen(kDeckEdge, 1));
    p.drawPath(kit::rounded(r, 14));
    // The bezel band at the top, and the plate the keys sit in.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 8));
    // Adding the bezel height and taking off 0.5 cancels the half-pixel inset of the body, so this
    // line fills one whole pixel row.
    p.drawRect(QRectF(r.left() + 14, r.top() + bezelHeight - 0.5, r.width() - 28, 1));
    // The plate starts 2 pixels under the bezel line and ends 8 above the body's lower edge, which
    // keeps the light strip below it clear. For a deck 327 high with a bezel of 36, the plate is
    // 326 - 36 - 10 = 280 high.
    const QRectF plate(r.left() + 10, r.top() + bezelHeight + 2, r.width() - 20,
                       r.height() - bezelHeight - 10);
    p.setBrush(kBezel);
    p.drawPath(kit::rounded(plate, 8));
    // A thin accent line along the front edge: the keyboard's light strip.
    QLinearGradient strip(r.left(), 0, r.right(), 0);
    strip.setColorAt(0, QColor(255, 130, 0, 0));
    strip.setColorAt(0.2, QColor(255, 130, 0, 110));
    strip.setColorAt(0.8, QColor(255, 130, 0, 110));
    strip.setColorAt(1, QColor(255, 130, 0, 0));
    p.setBrush(strip);
    p.drawRect(QRectF(r.left() + 30, r.bottom() - 3, r.width() - 60, 1.5));
    p.restore();
}

void bezelBrand(QPainter& p, const QRectF& band) {
    kit::caption(p, band, QStringLiteral("VORNEX-X"), 10, QColor(0x5c, 0x63, 0x6d));
}

namespace {

void led(QPainter& p, QPointF centre, bool on) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (on) {
        QRadialGradient glow(centre, 7);
        glow.setColorAt(0, QColor(255, 130, 0, 140));
        glow.setColorAt(1, QColor(255, 130, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(centre, 7, 7);
    }
    p.setPen(QPen(on ? QColor(0xff, 0xc0, 0x80) : QColor(0x3a, 0x3f, 0x47), 0.8));
    p.setBrush(on ? kAccent : QColor(0x24, 0x27, 0x2d));
    p.drawEllipse(centre, 3, 3);
    p.restore();
}

}  // namespace

void bankIndicator(QPainter& p, const QRectF& rect, bool bankB) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2c, 0x31, 0x38), 1));
    p.setBrush(QColor(0x15, 0x17, 0x1b));
    p.drawPath(kit::rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6));
    // The halves meet at the middle and keep 2 pixels free at the outer edges. At a width of 49
    // each half is 22.5 wide.
    const QRectF a(rect.left() + 2, rect.top() + 2, rect.width() / 2 - 2, rect.height() - 4);
    const QRectF b(rect.center().x(), rect.top() + 2, rect.width() / 2 - 2, rect.height() - 4);
    const QRectF lit = bankB ? b : a;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3d, 0x2c, 0x1b));
    p.drawPath(kit::rounded(lit, 4));
    p.restore();
    kit::text(p, a, QStringLiteral("A"), 12, bankB ? kTextFaint : kAccent, Qt::AlignCenter,
              QFont::Bold);
    kit::text(p, b, QStringLiteral("B"), 12, bankB ? kAccent : kTextFaint, Qt::AlignCenter,
              QFont::Bold);
}

void lockIndicator(QPainter& p, const QRectF& rect, const QString& name) {
    // The dot sits 8 pixels in with a radius of 3, so it ends at 11 and the name can start at 15.
    led(p, QPointF(rect.left() + 8, rect.center().y()), false);
    kit::caption(p, rect.adjusted(15, 0, 0, 0), name, 8, QColor(0x6b, 0x72, 0x7c),
                 Qt::AlignLeft | Qt::AlignVCenter);
}

// Only the checked look means page 2. Normal, hovered and pressed looks all give the same page 1
// plate.
void pagePlate(QPainter& p, const QRectF& rect, Look look, const QString& word) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(look == Look::Checked ? kAccent : QColor(0x2c, 0x31, 0x38), 1));
    p.setBrush(QColor(0x15, 0x17, 0x1b));
    p.drawPath(kit::rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), 6));
    p.restore();
    // The window shows the checked picture's plate while page 2 is in use.
    const bool second = look == Look::Checked;
    kit::caption(p, rect, word + (second ? QStringLiteral(" 2") : QStringLiteral(" 1")), 8.5,
                 second ? kAccent : QColor(0x7a, 0x81, 0x8b));
}

void pageButton(QPainter& p, const QRectF& rect, Look look, Glyph chevron) {
    if (look == Look::Normal) {
        return;  // the arrow indicator draws the chevron over the plain bezel
    }
    // A checked button borrows the hovered face; the remaining looks pass through unchanged.
    kit::titleButton(p, rect, look == Look::Checked ? Look::Over : look, chevron, false);
}

void arrowFrame(QPainter& p, const QRectF& rect, Glyph chevron, bool bright, bool glow) {
    // A dim chevron gets no halo, even in the glowing frame. In a square frame the halo has not
    // faded out at the middle of a side: its alpha there is still about 26 of 90.
    if (glow && bright) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient halo(rect.center(), rect.width() * 0.7);
        halo.setColorAt(0, QColor(255, 130, 0, 90));
        halo.setColorAt(1, QColor(255, 130, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(rect.center(), rect.width() * 0.7, rect.width() * 0.7);
        p.restore();
    }
    drawGlyph(p, chevron, rect, bright ? kAccent : QColor(0x4d, 0x53, 0x5c), 2.6);
}

void profileTile(QPainter& p, const QRectF& rect, Look look) {
    kit::buttonFace(p, rect, look, 8);
    // The caption runs up at the angle the window turns it by: a faint band
    // along that line gives it a place.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The clip is set before the painter is moved and turned, so it stays square to the tile while
    // the band tilts. Without it the band would spill over: on a tile 200 by 84 the band's centre
    // line rises about 45 pixels at its end, but the tile has only 42 above its middle.
    p.setClipPath(kit::rounded(rect.adjusted(2, 2, -2, -2), 6));
    p.translate(rect.center());
    p.rotate(-26.8);
    QLinearGradient band(-rect.width() / 2, 0, rect.width() / 2, 0);
    band.setColorAt(0, QColor(255, 130, 0, 0));
    band.setColorAt(0.5, QColor(255, 130, 0, look == Look::Normal ? 22 : 34));
    band.setColorAt(1, QColor(255, 130, 0, 0));
    p.fillRect(QRectF(-rect.width(), -13, 2 * rect.width(), 26), band);
    p.restore();
    const QColor ink = look == Look::Normal ? kAccent : kit::labelColour(look);
    // Drawn after the restore, so the icon is upright and unclipped.
    drawGlyph(p, Glyph::Layers, QRectF(rect.right() - 30, rect.top() + 8, 20, 20), ink, 1.8);
}

void reportRateButton(QPainter& p, const QRectF& rect, Look look, int level) {
    kit::buttonFace(p, rect, look);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal barWidth = 5;
    const qreal gap = 3;
    // Four bars of 5 and three gaps of 3 make 29 pixels, centred as a group. The heights are 5,
    // 8.5, 12 and 15.5 from a base 8 below the centre, so the tallest bar is nearly centred too.
    const qreal total = 4 * barWidth + 3 * gap;
    const qreal left = rect.center().x() - total / 2;
    const qreal base = rect.center().y() + 8;
    for (int i = 0; i < 4; ++i) {
        const qreal height = 5 + i * 3.5;
        // Bars up to and including the level are lit, so level 2 lights three. Unlit bars keep
        // their grey in every look, and only the lit ones turn to the accent when checked.
        QColor colour = i <= level ? kit::labelColour(look) : QColor(0x3c, 0x41, 0x4a);
        if (look == Look::Checked && i <= level) {
            colour = kAccent;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(left + i * (barWidth + gap), base - height, barWidth, height), 1.2,
                          1.2);
    }
    p.restore();
}

void versionPlate(QPainter& p, const QRectF& rect, const QString& version) {
    QString line = QStringLiteral("Tavrinex");
    // Without a version the name stands alone, with no trailing space.
    if (!version.isEmpty()) {
        line += QStringLiteral(" ") + version;
    }
    kit::text(p, rect, line, 11, kTextMuted, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace tavrinex::skingen::faces
