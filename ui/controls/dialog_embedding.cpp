#include "ui/controls/dialog_embedding.h"

#include <QDialog>
#include <QEvent>

#include <algorithm>

#include "ui/controls/input_shield.h"

namespace tavrinex::ui {

DialogEmbedding::DialogEmbedding(QDialog& dialog)
    : QObject(&dialog), dialog_(dialog), window_(dialog.parentWidget()) {
    // Keeps the parent. Hidden on purpose: a child not hidden so would
    // show, and open, with its window.
    dialog_.setWindowFlags(Qt::Widget);
    dialog_.hide();
    shield_ = new InputShield(window_);
    shield_->hide();
    dialog_.installEventFilter(this);
    if (window_ != nullptr) {
        window_->installEventFilter(this);
    }
}

DialogEmbedding::~DialogEmbedding() {
    delete shield_;  // the window's child, gone with the dialog
}

bool DialogEmbedding::moveFocusWithin(QWidget& dialog, bool next) {
    QWidget* start = dialog.focusWidget();
    if (start == nullptr || !dialog.isAncestorOf(start)) {
        start = &dialog;
    }
    QWidget* candidate = start;
    // The chain is a ring through the whole window: at most once round it.
    for (int step = 0; step < 10000; ++step) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate == nullptr || candidate == start) {
            return false;
        }
        if (dialog.isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled() &&
            (candidate->focusPolicy() & Qt::TabFocus) != 0) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void DialogEmbedding::coverWindow() {
    if (window_ == nullptr || shield_ == nullptr) {
        return;
    }
    shield_->setGeometry(window_->rect());
    shield_->show();
    shield_->raise();
    dialog_.raise();
}

void DialogEmbedding::keepInside() {
    if (window_ == nullptr) {
        return;
    }
    const QPoint at = dialog_.pos();
    const QPoint inside(std::clamp(at.x(), 0, std::max(0, window_->width() - dialog_.width())),
                        std::clamp(at.y(), 0, std::max(0, window_->height() - dialog_.height())));
    if (inside != at) {
        dialog_.move(inside);
    }
}

bool DialogEmbedding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &dialog_) {
        switch (event->type()) {
            case QEvent::Show:
                coverWindow();
                keepInside();
                break;
            case QEvent::Hide:
                if (shield_ != nullptr) {
                    shield_->hide();
                }
                break;
            case QEvent::Move:
                keepInside();
                break;
            default:
                break;
        }
        return false;
    }
    if (watched == window_ && dialog_.isVisible()) {
        switch (event->type()) {
            case QEvent::Resize:
                coverWindow();
                return false;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
                // What the dialog did not take ends here.
                return true;
            default:
                break;
        }
    }
    return false;
}

}  // namespace tavrinex::ui
