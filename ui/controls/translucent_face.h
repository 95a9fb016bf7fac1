#pragma once
// A skinned window's face with per-pixel alpha: transparent outside its shape.

#include <QImage>
#include <QRegion>

class QWidget;

namespace tavrinex::ui {

// The face with every pixel outside `shape` transparent (premultiplied
// ARGB, the face's device pixel ratio kept; `shape` in its logical pixels).
// A compositor — every Wayland one, a composited X11 desktop — then shows
// what lies behind the window there. The same shape given to setMask()
// still decides where the window takes the pointer, and on an X server
// without a compositor it is what cuts the window out. A null face gives a
// null image.
QImage faceWithinShape(const QImage& face, const QRegion& shape);

// Gives `window` a surface with an alpha channel, drawn only where it
// paints; before the window is first shown.
void useTranslucentFace(QWidget& window);

}  // namespace tavrinex::ui
