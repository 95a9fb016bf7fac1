#pragma once
// A dialog shown inside its parent window instead of as a window of its own.

#include <QObject>
#include <QPointer>

#include "ui/controls/input_shield.h"

class QDialog;

namespace tavrinex::ui {

// Makes `dialog` a child widget of its parent window, for a window system
// that does not let the program place its windows (Wayland, see
// compositorPlacesWindows()): inside the window the dialog goes exactly
// where it is moved. It still runs as before (exec(), done(), its skin and
// shape), and while it shows it is as modal as a dialog window:
// - an InputShield over the rest of the window takes the pointer;
// - keys the dialog lets through stop at the window (a dialog window's own
//   keys never reach the window behind it);
// - it stays whole inside the window when dragged.
// The dialog's focus chain is kept within it by moveFocusWithin(), which
// the dialog calls from its focusNextPrevChild().
// Owned by the dialog; the dialog must have a parent widget.
class DialogEmbedding : public QObject {
    Q_OBJECT

  public:
    explicit DialogEmbedding(QDialog& dialog);
    ~DialogEmbedding() override;

    // Tab and Shift+Tab within `dialog`: focus goes to the next (or
    // previous) widget inside it that takes Tab focus, round its own
    // controls. False when it has none.
    static bool moveFocusWithin(QWidget& dialog, bool next);

    InputShield* shield() const { return shield_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void coverWindow();
    void keepInside();

    QDialog& dialog_;
    QPointer<QWidget> window_;
    QPointer<InputShield> shield_;
};

}  // namespace tavrinex::ui
