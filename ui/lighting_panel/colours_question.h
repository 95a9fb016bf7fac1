#pragma once
// The lighting panel's question about a keyboard this computer never wrote
// colours to: the keyboard may hold colours painted elsewhere, which the
// window cannot read. The person keeps them or sends this computer's.
// Reachable by keyboard (Tab to either button), named for screen readers.

#include <QFrame>

class QLabel;
class QPushButton;

namespace tavrinex::ui {

class ColoursQuestion : public QFrame {
    Q_OBJECT

  public:
    explicit ColoursQuestion(QWidget* parent);

    // The texts in language `languageIndex`.
    void applyLanguage(int languageIndex);
    QPushButton* keepButton() const { return keep_; }
    QPushButton* sendButton() const { return send_; }
    QLabel* message() const { return message_; }

  signals:
    void keepChosen();
    void sendChosen();

  private:
    QLabel* message_;
    QPushButton* keep_;
    QPushButton* send_;
};

}  // namespace tavrinex::ui
