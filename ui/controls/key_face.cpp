/*
 * Turns a key's function label into a face, splits a button's area into plate, name strip and
 * label area, and paints them over whatever the button already shows. drawKeyFace runs the whole
 * path: it asks keyFaceLayout for rectangles based at (0, 0), shifts the painter to the button,
 * then draws the plate, the name and finally either a symbol or text. Text goes through two steps,
 * keyFaceFont choosing a size and fittedFaceText shortening what is still too wide.
 */
#include "ui/controls/key_face.h"

#include <algorithm>

#include "ui/controls/key_symbols.h"

namespace tavrinex::ui {
namespace {

// The skin's key colours: the plate a little darker than a keycap, the
// name in the legends' dim grey, the label in the accent, the crossed-out
// mark in the warning red.
const QColor kPlate(0x14, 0x16, 0x1a);
const QColor kName(0x8e, 0x95, 0x9f);
const QColor kLabel(0xff, 0x82, 0x00);
const QColor kCrossedOut(0xe0, 0x4a, 0x40);
const QColor kDimmed(0x6b, 0x72, 0x7c);

// Also sets the height of the name strip on a tall key, which is this plus one pixel.
constexpr int kNamePixels = 8;
constexpr int kLargestSymbol = 18;
const QString kEllipsis = QStringLiteral("\u2026");

// The thin space appears only between two non-empty parts. Measuring and drawing both go through
// here, so the width tested is the width painted.
QString joined(const QString& prefix, const QString& text) {
    if (prefix.isEmpty() || text.isEmpty()) {
        return prefix + text;
    }
    return prefix + QChar(0x2009) + text;  // a thin space
}

QFont sized(const QFont& base, int pixels, QFont::Weight weight) {
    QFont font(base);
    // A pixel size replaces whatever size the base font had, so the base contributes its family
    // and other traits but not its size.
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setStretch(QFont::Condensed);
    return font;
}

}  // namespace

KeyFace keyFaceOf(const std::string& keyName, const model::KeyFunctionLabel& label) {
    return {QString::fromStdString(keyName), label.symbol, QString::fromStdString(label.prefix),
            QString::fromStdString(label.text)};
}

KeyFaceLayout keyFaceLayout(QSize size) {
    const QRect rect(QPoint(0, 0), size);
    KeyFaceLayout layout;
    // Flat means under 30 pixels high and more than 1.4 times as wide as high, in integer
    // arithmetic: 50x20 gives 500 > 280 and is flat, 40x40 is not.
    if (size.height() < 30 && size.width() * 10 > size.height() * 14) {
        // A flat key: the name on the left, the label beside it.
        layout.plate = rect.adjusted(3, 3, -3, -3);
        // For 50x20 the plate is 44 wide, so the name gets min(16, 14) = 14 pixels, columns 6 to
        // 19.
        const int nameWidth = std::min(16, layout.plate.width() / 3);
        layout.name =
            QRect(layout.plate.left() + 3, layout.plate.top(), nameWidth, layout.plate.height());
        // QRect::right() is the last column inside, not one past it. In the 50x20 case the label
        // starts at 21 and is 46 - 19 - 3 = 24 wide, ending two columns short of the plate's edge.
        layout.label =
            QRect(layout.name.right() + 2, layout.plate.top() + 1,
                  layout.plate.right() - layout.name.right() - 3, layout.plate.height() - 2);
        return layout;
    }
    // Inside the keycap's top face, above the skirt the skin draws below it.
    layout.plate = rect.adjusted(4, 3, -4, -6);
    layout.name = QRect(layout.plate.left() + 3, layout.plate.top() + 1, layout.plate.width() - 6,
                        kNamePixels + 1);
    // For a 40x40 key the plate covers rows 3 to 33 and the name rows 4 to 12, which leaves the
    // label 20 rows, 13 to 32.
    layout.label =
        QRect(layout.plate.left() + 1, layout.name.bottom() + 1, layout.plate.width() - 2,
              layout.plate.bottom() - layout.name.bottom() - 1);
    return layout;
}

QFont keyFaceFont(const QFont& base, const QString& prefix, const QString& text, int width) {
    const QString whole = joined(prefix, text);
    // The smallest size is not measured here but returned as the fallback, so the caller must
    // still pass the text through fittedFaceText.
    for (int pixels = kKeyFaceMaxPixels; pixels > kKeyFaceMinPixels; --pixels) {
        const QFont font = sized(base, pixels, QFont::Bold);
        if (QFontMetrics(font).horizontalAdvance(whole) <= width) {
            return font;
        }
    }
    return sized(base, kKeyFaceMinPixels, QFont::Bold);
}

QString fittedFaceText(const QFontMetrics& metrics, const QString& prefix, const QString& text,
                       int width) {
    const QString whole = joined(prefix, text);
    if (metrics.horizontalAdvance(whole) <= width) {
        return whole;
    }
    // Cut the text, never the prefix, one character (never half a
    // surrogate pair) at a time.
    QString kept = text;
    while (!kept.isEmpty()) {
        kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() ? 2 : 1);
        // Trimming keeps a space from standing before the ellipsis: "Left Shift" cut to "Left "
        // becomes "Left…".
        const QString candidate = joined(prefix, kept.trimmed() + kEllipsis);
        if (metrics.horizontalAdvance(candidate) <= width) {
            return candidate;
        }
    }
    // Reached when even the ellipsis after the prefix is too wide, or when the text was empty. The
    // result may itself be wider than the given width.
    return prefix.isEmpty() ? kEllipsis : prefix;
}

void drawKeyFace(QPainter& painter, const QRect& rect, const KeyFace& face, const QFont& base,
                 bool enabled) {
    const KeyFaceLayout layout = keyFaceLayout(rect.size());
    // With no room for a label nothing is painted, not even the plate, so the legend below stays
    // visible. This returns before save(), so no restore() is owed.
    if (layout.label.width() < 4 || layout.label.height() < 4) {
        return;
    }
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPlate);
    painter.drawRoundedRect(QRectF(layout.plate), 3, 3);

    const QFont nameFont = sized(base, kNamePixels, QFont::Normal);
    painter.setFont(nameFont);
    painter.setPen(kName);
    painter.drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fittedFaceText(QFontMetrics(nameFont), {}, face.keyName, layout.name.width()));

    // The enabled test comes first, so an unusable button dims its crossed-out mark too.
    const QColor colour = !enabled                                    ? kDimmed
                          : face.symbol == model::KeySymbol::Disabled ? kCrossedOut
                                                                      : kLabel;
    if (face.symbol != model::KeySymbol::None) {
        const int side =
            std::min({layout.label.width(), layout.label.height() - 2, kLargestSymbol});
        // center() names a whole pixel, and the added 0.5 moves to that pixel's middle.
        const QRectF box(layout.label.center().x() - side / 2.0 + 0.5,
                         layout.label.center().y() - side / 2.0 + 0.5, side, side);
        drawKeySymbol(painter, box, face.symbol, colour);
    } else {
        const QFont font = keyFaceFont(base, face.prefix, face.text, layout.label.width());
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(
            layout.label, Qt::AlignCenter | Qt::TextSingleLine,
            fittedFaceText(QFontMetrics(font), face.prefix, face.text, layout.label.width()));
    }
    painter.restore();
}

}  // namespace tavrinex::ui
