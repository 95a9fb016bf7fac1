#pragma once
// The about window: two lines of text, the project's address and OK. One
// at a time; it closes itself for good.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <string>

#include "ui/controls/hyperlink.h"

namespace tavrinex::ui {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 100;
    CAboutDlg(const std::string& link, QWidget* parent = nullptr);

    void applyLanguage(int languageIndex);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* introduction_;
    QLabel* copyright_;
    CHyperLink* link_;
    QPushButton* ok_;
};

}  // namespace tavrinex::ui
