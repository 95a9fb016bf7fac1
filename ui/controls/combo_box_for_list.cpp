#include "ui/controls/combo_box_for_list.h"

#include <QCoreApplication>

namespace tavrinex::ui {

CComboBox4ListCtrl::CComboBox4ListCtrl(QWidget* parent) : QComboBox(parent) {
    // `activated` fires for the person's choices only (the drop-down list or
    // the arrow keys), never for setCurrentIndex from code.
    connect(this, &QComboBox::activated, this, [this](int) { postNotice(); });
}

void CComboBox4ListCtrl::setNotice(QObject* target, NoticeFactory makeEvent) {
    target_ = target;
    makeEvent_ = std::move(makeEvent);
}

void CComboBox4ListCtrl::postNotice() {
    if (target_ == nullptr || !makeEvent_) {
        return;
    }
    std::unique_ptr<QEvent> event = makeEvent_();
    if (event) {
        QCoreApplication::postEvent(target_.data(), event.release());
    }
}

}  // namespace tavrinex::ui
