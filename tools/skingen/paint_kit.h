#pragma once
// Drawing primitives shared by every window's pictures: the window face,
// cards, keycaps, button faces and fitted text.

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include "glyphs.h"
#include "skin_model.h"

namespace tavrinex::skingen::kit {

QPainterPath rounded(const QRectF& rect, qreal radius);

// The window's face: everything outside the rounded outline in the outline
// colour (the mask cuts it away, and the stair-stepped edge of the cut
// then shows only dark pixels), the body with a vertical gradient, a
// one-pixel edge and a title band of `titleHeight` pixels.
void windowFace(QPainter& painter, QSize size, qreal radius, int titleHeight);

// A raised card and a sunken well.
void card(QPainter& painter, const QRectF& rect, qreal radius = 10);
void well(QPainter& painter, const QRectF& rect, qreal radius = 8);

// Text in one line inside `rect`, shrunk until it fits its width.
void text(QPainter& painter, const QRectF& rect, const QString& line, qreal pixelSize,
          const QColor& colour, int flags = Qt::AlignCenter, int weight = QFont::Normal);
// Letter-spaced small capitals for captions printed on the face.
void caption(QPainter& painter, const QRectF& rect, const QString& line, qreal pixelSize,
             const QColor& colour, int flags = Qt::AlignCenter);

// What a keycap carries: one centred legend, or two stacked legends where
// `second` is the small shifted symbol above `main` (or, on the numeric
// pad, the small navigation name below the digit). A shifted pair may also
// carry `third`, the character AltGr gives, small at the lower right.
struct Legend {
    QString main;
    QString second;
    enum class Style { Single, ShiftedAbove, FunctionBelow } style = Style::Single;
    qreal size = 0;  // pixel size of the main legend; 0: by its length and the key's width
    QString third{};
};

// A keycap in one of its looks. `accent` colours the normal legend (the G
// keys). The checked look is the "this key has a function" mark: an orange
// outline, a warm face and an orange corner dot.
void keycap(QPainter& painter, const QRectF& rect, Look look, const Legend& legend,
            bool accent = false);

// The face of a button whose caption the window draws (or that carries a
// glyph): rounded, with a hover outline and a checked accent bar.
void buttonFace(QPainter& painter, const QRectF& rect, Look look, qreal radius = 6);
// A button face with a glyph and an optional word beside it.
void glyphButton(QPainter& painter, const QRectF& rect, Look look, Glyph glyph,
                 const QString& word = {}, const QColor& glyphColour = {});
// A frameless title-bar button: only the glyph until hovered.
void titleButton(QPainter& painter, const QRectF& rect, Look look, Glyph glyph, bool danger);

// The colour a glyph or printed label takes in a look.
QColor labelColour(Look look);

}  // namespace tavrinex::skingen::kit
