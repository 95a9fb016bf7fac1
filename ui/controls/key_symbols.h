#pragma once
// The small pictures a key's face shows for a disabled key and for mouse and multimedia functions.

#include <QColor>
#include <QPainter>
#include <QRectF>

#include "model/key_function_label.h"

namespace tavrinex::ui {

// Draws `symbol` in `colour` into the square of side min(width, height)
// centred in `box`, as lines and shapes (sharp at any size and scale, with
// no font needed). KeySymbol::None draws nothing.
void drawKeySymbol(QPainter& painter, const QRectF& box, model::KeySymbol symbol,
                   const QColor& colour);

}  // namespace tavrinex::ui
