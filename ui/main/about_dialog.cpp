/*
 * Builds a non-modal window from two labels, a link and an OK button. The constructor sets only
 * the link's text, so applyLanguage() has to run before the title, labels and button show theirs.
 * The link and F1 both go through one replaceable function, `opener_`. Closing deletes the dialog,
 * so it must be created with new and not used through a raw pointer afterwards.
 */
#include "ui/main/about_dialog.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/help_page.h"
#include "app/language_texts.h"
#include "platform/launcher.h"

namespace tavrinex::ui {

CAboutDlg::CAboutDlg(const std::string& link, QWidget* parent)
    : QDialog(parent),
      introduction_(new QLabel(this)),
      copyright_(new QLabel(this)),
      link_(new CHyperLink(this)),
      ok_(new QPushButton(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* column = new QVBoxLayout(this);
    introduction_->setWordWrap(true);
    column->addWidget(introduction_);
    column->addWidget(copyright_);
    const QString address = QString::fromStdString(link);
    link_->setText(address);
    link_->setUrl(address);
    opener_ = [](const std::string& target) { (void)platform::openWithDesktop(target); };
    // The lambda reads `opener_` at the time of the click, so a later setOpener() also takes
    // effect for the link.
    link_->setOpener([this](const QString& target) { opener_(target.toStdString()); });
    column->addWidget(link_);
    column->addWidget(ok_, 0, Qt::AlignRight);
    connect(ok_, &QPushButton::clicked, this, &QDialog::close);
    // Enter presses OK: it is the default button and has the focus first;
    // the link is reached with Tab and opened with Enter or Space there.
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    ok_->setFocus();
}

void CAboutDlg::applyLanguage(int languageIndex) {
    const auto text = [&](const char* key) {
        return QString::fromStdString(GetText(key, languageIndex));
    };
    setWindowTitle(text("LANG_ABOUT_TITLE"));
    introduction_->setText(text("GUANYU_JIESHAO"));
    copyright_->setText(text("GUANYU_BANQUAN"));
    ok_->setText(text("LANG_ABOUT_OK"));
}

void CAboutDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        opener_(helpPagePath().string());
        return;
    }
    // Other keys go on to QDialog, which closes on Escape and presses the default button on Enter.
    QDialog::keyPressEvent(event);
}

}  // namespace tavrinex::ui
