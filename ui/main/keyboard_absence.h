#pragma once
// The window's face while no keyboard can be used: a panel over everything
// below the title bar that says why (none plugged in, or one this user may
// not open) and what to do, so the window is never a picture of a keyboard
// that is not there. The title bar's buttons stay reachable.

#include <QLabel>
#include <QString>
#include <QWidget>

namespace tavrinex::ui {

class KeyboardAbsence : public QWidget {
    Q_OBJECT

  public:
    // Covers `window` from `top` down.
    KeyboardAbsence(QWidget& window, int top);

    // Shows the panel with `text` (plain text; selectable, so that a command
    // in it can be copied).
    void showReason(const QString& text);
    QString reason() const { return text_->text(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* text_;
};

}  // namespace tavrinex::ui
