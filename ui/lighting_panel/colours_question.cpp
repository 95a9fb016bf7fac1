/*
 * Lays out a framed question with a wrapping message above two push buttons, and turns a click on
 * either button into one of the class's signals, so the owner decides what an answer does. The
 * constructor leaves the texts empty; applyLanguage fills them, and may run again after a language
 * change because it overwrites what it set before.
 */
#include "ui/lighting_panel/colours_question.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/language_texts.h"

namespace tavrinex::ui {

ColoursQuestion::ColoursQuestion(QWidget* parent)
    : QFrame(parent),
      message_(new QLabel(this)),
      keep_(new QPushButton(this)),
      send_(new QPushButton(this)) {
    setObjectName(QStringLiteral("coloursQuestion"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    message_->setWordWrap(true);
    message_->setTextFormat(Qt::PlainText);
    message_->setFocusPolicy(Qt::NoFocus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(keep_);
    buttons->addWidget(send_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(message_, 1);
    column->addLayout(buttons);
    for (QPushButton* button : {keep_, send_}) {
        button->setFocusPolicy(Qt::StrongFocus);
        // Inside a QDialog an auto-default button can answer to Enter pressed elsewhere; here the
        // answer has to come from the button itself.
        button->setAutoDefault(false);
    }
    connect(keep_, &QPushButton::clicked, this, &ColoursQuestion::keepChosen);
    connect(send_, &QPushButton::clicked, this, &ColoursQuestion::sendChosen);
    setTabOrder(keep_, send_);
}

void ColoursQuestion::applyLanguage(int languageIndex) {
    const QString text =
        QString::fromStdString(GetLightText("KeyboardColoursUnknown", languageIndex));
    message_->setText(text);
    // Read out with the frame, so the buttons' choice is heard with its reason.
    setAccessibleName(QString::fromStdString(GetLightText("Deng", languageIndex)));
    setAccessibleDescription(text);
    message_->setAccessibleName(text);
    keep_->setText(QString::fromStdString(GetLightText("KeepKeyboardColours", languageIndex)));
    send_->setText(QString::fromStdString(GetLightText("SendComputerColours", languageIndex)));
    for (QPushButton* button : {keep_, send_}) {
        // An ampersand marks the shortcut letter and would be read out: "&Keep" gets the name
        // "Keep". text() returns a copy, so the button's own text stays whole.
        button->setAccessibleName(button->text().remove(QLatin1Char('&')));
        button->setAccessibleDescription(text);
    }
}

}  // namespace tavrinex::ui
