#pragma once
// Small line icons for buttons that draw no caption, drawn as strokes on a
// 24 × 24 grid scaled into the given box.

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace tavrinex::skingen {

enum class Glyph {
    Globe,
    Menu,
    Help,
    Minimize,
    Close,
    Plus,
    Minus,
    Trash,
    FileNew,
    FolderOpen,
    Check,
    Cross,
    Upload,
    Eraser,
    Keyboard,
    Keycap,
    Macro,
    Note,
    Bolt,
    Layers,
    ChevronLeft,
    ChevronRight,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    ArrowDown,
    Spread,
    Converge,
    Brush,
    Bucket,
};

// Draws `glyph` centred in `box` (the grid is fitted to the shorter side);
// `weight` is the stroke width in grid units.
void drawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& colour,
               qreal weight = 2.0);

}  // namespace tavrinex::skingen
