#pragma once
// Stand-ins for the controls that draw themselves over a skin (labels,
// lists, edit fields, colour buttons, check boxes) and for the captions the
// image buttons draw, so a preview shows a window as it will look.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

#include "skin_model.h"

namespace tavrinex::skingen::preview {

void label(QPainter& p, const QRectF& r, const QString& text, const QColor& colour);
// A caption as the image buttons draw it: 10 points (13 pixels), centred,
// in the window's caption colour for the look; `turned` draws it at the
// profile tile's angle, bold.
void buttonCaption(QPainter& p, const QRectF& r, const QString& text, Look look, qreal pixels = 13,
                   bool turned = false);
void combo(QPainter& p, const QRectF& r, const QString& text, bool enabled = true);
void edit(QPainter& p, const QRectF& r, const QString& text, qreal pixels = 13,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
void colourButton(QPainter& p, const QRectF& r, const QColor& colour);
void checkBox(QPainter& p, const QRectF& r, bool checked, bool round);
// A report list with a header row, grid lines and the given rows.
void list(QPainter& p, const QRectF& r, const QStringList& headers, const std::vector<int>& widths,
          const std::vector<QStringList>& rows, int checkedRow = -1, int selectedRow = -1);

}  // namespace tavrinex::skingen::preview
