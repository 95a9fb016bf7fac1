#pragma once
// What a key button shows over its legend while its key does something else: its function's label.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>

#include "model/key_function_label.h"

namespace tavrinex::ui {

// The face of a key whose function is not its own: a dark plate over the
// legend, the key's own short name small in its corner, and the label of
// what it does now (a picture, or the prefix and the text).
struct KeyFace {
    QString keyName;
    model::KeySymbol symbol = model::KeySymbol::None;
    QString prefix;
    QString text;
    bool operator==(const KeyFace&) const = default;
};

KeyFace keyFaceOf(const std::string& keyName, const model::KeyFunctionLabel& label);

// Where the parts of a face go on a button of `size`: a button at least as
// tall as it is half wide (a key) puts the name above the label, a flat one
// (a G key) puts it on the left.
struct KeyFaceLayout {
    QRect plate;
    QRect name;
    QRect label;
};
KeyFaceLayout keyFaceLayout(QSize size);

// The smallest and largest pixel size of a label's text.
inline constexpr int kKeyFaceMinPixels = 8;
inline constexpr int kKeyFaceMaxPixels = 14;

// The font of a label's text: the largest size from kKeyFaceMaxPixels down
// to kKeyFaceMinPixels at which the prefix and the whole text fit `width`
// (the smallest when none does).
QFont keyFaceFont(const QFont& base, const QString& prefix, const QString& text, int width);

// Prefix and text as they are drawn in `width`: whole when they fit, else
// the prefix and as much of the text as fits, ended by "…".
QString fittedFaceText(const QFontMetrics& metrics, const QString& prefix, const QString& text,
                       int width);

// Draws `face` over the button's picture in `rect`, in the family of `base`
// (`enabled`: the button can be used; a disabled one shows its label dimmed).
void drawKeyFace(QPainter& painter, const QRect& rect, const KeyFace& face, const QFont& base,
                 bool enabled);

}  // namespace tavrinex::ui
