#pragma once
// Faces particular to the main window: brand marks, the keyboard deck, the
// indicators, the page switch, the profile tile and the report-rate
// buttons.

#include <QPainter>
#include <QRectF>
#include <QString>

#include "glyphs.h"
#include "skin_model.h"

namespace tavrinex::skingen::faces {

// The product mark on the left of the title bar.
void titleBrand(QPainter& painter, const QRectF& band);
// The application mark: a keycap with a lit underglow.
void appMark(QPainter& painter, const QRectF& box, bool lit);
// The keyboard's body with its top bezel.
void deck(QPainter& painter, const QRect& rect, int bezelHeight);
void bezelBrand(QPainter& painter, const QRectF& band);

void bankIndicator(QPainter& painter, const QRectF& rect, bool bankB);
void lockIndicator(QPainter& painter, const QRectF& rect, const QString& name);
// The page plate reads `word` and the page's number ("PAGE 1").
void pagePlate(QPainter& painter, const QRectF& rect, Look look, const QString& word);
void pageButton(QPainter& painter, const QRectF& rect, Look look, Glyph chevron);
// One arrow indicator frame: the chevron bright (the way to the other page)
// or dim, with a soft glow in the second frame.
void arrowFrame(QPainter& painter, const QRectF& rect, Glyph chevron, bool bright, bool glow);

void profileTile(QPainter& painter, const QRectF& rect, Look look);
// Report-rate button `level` 0–3: a signal of one to four bars.
void reportRateButton(QPainter& painter, const QRectF& rect, Look look, int level);
void versionPlate(QPainter& painter, const QRectF& rect, const QString& version);

}  // namespace tavrinex::skingen::faces
