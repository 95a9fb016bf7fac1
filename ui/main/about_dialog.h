#pragma once
// The about window: two lines of text, the project's address and OK. One
// at a time; it closes itself for good.

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <string>

#include "ui/controls/hyperlink.h"

namespace tavrinex::ui {

class CAboutDlg : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 100;
    CAboutDlg(const std::string& link, QWidget* parent = nullptr);

    void applyLanguage(int languageIndex);
    // How the link and the help page are opened (the owner tells the person
    // when no browser can be started).
    void setOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* introduction_;
    QLabel* copyright_;
    CHyperLink* link_;
    QPushButton* ok_;
    std::function<void(const std::string&)> opener_;
};

}  // namespace tavrinex::ui
