#pragma once
// A see-through cover over a window that takes every pointer event aimed at it.

#include <QWidget>

namespace tavrinex::ui {

// Lies over its parent's whole area (placed by its owner) and takes every
// press, release, double click, motion, wheel turn and context menu there,
// so that nothing under it reacts — what makes a dialog shown inside a
// window as modal as a dialog window is. It draws nothing and takes no
// keyboard focus.
class InputShield : public QWidget {
    Q_OBJECT

  public:
    explicit InputShield(QWidget* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

}  // namespace tavrinex::ui
