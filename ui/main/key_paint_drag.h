#pragma once
// Painting keys by pressing on a key and dragging the pointer across others, while the panel
// paints.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <map>

#include "lighting/paint_stroke.h"

namespace tavrinex::ui {

// A press on a watched key starts a stroke where a click would paint (the
// lighting panel open on the per-key effect): the key is painted at once,
// and so is every watched key the pointer then crosses, however fast it
// moves. The release ends the stroke and writes it; Escape cancels it
// (every key back as it was, nothing written). A stroke that loses its
// pointer (the window hidden or put behind another, the release seen
// elsewhere) is ended and written as far as it got. Elsewhere, and while
// nothing paints, presses go to the keys as always.
class KeyPaintDrag : public QObject {
    Q_OBJECT

  public:
    explicit KeyPaintDrag(QObject* parent = nullptr) : QObject(parent) {}
    ~KeyPaintDrag() override;

    // Strokes start on and paint `key` (a key button or Fn) as `controlId`.
    void watch(QWidget* key, int controlId);
    // Ends a running stroke now and writes it (the panel closed or read the
    // lighting again).
    void finish() { end(true); }
    bool painting() const { return stroke_.active(); }
    const lighting::PaintStroke& stroke() const { return stroke_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool start(QWidget* key, QPoint position);
    // While a stroke runs, every event of the application passes here.
    bool duringStroke(QObject* watched, QEvent* event);
    // Paints the keys under the segment between two points of the keys'
    // parent, in steps smaller than any key.
    void paintAlong(QPoint from, QPoint to);
    int keyAt(QPoint point) const;
    void end(bool keep);

    std::map<const QWidget*, int> keys_;
    QPointer<QWidget> surface_;  // the keys' parent, whose coordinates the stroke uses
    QPoint last_;
    lighting::PaintStroke stroke_;
};

}  // namespace tavrinex::ui
