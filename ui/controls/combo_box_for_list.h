#pragma once
// A drop-down list used to edit a cell inside a list.

#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace tavrinex::ui {

// A drop-down list for editing inside a list. Every selection the person
// makes posts an event chosen by the owner to a target chosen by the owner,
// so that a choice can end the edit at once (the list's editor posts itself
// an Enter key). Selections made by code post nothing, and neither does
// closing the drop-down without a choice.
class CComboBox4ListCtrl : public QComboBox {
    Q_OBJECT

  public:
    // Makes the event posted on each selection; the target takes it over.
    using NoticeFactory = std::function<std::unique_ptr<QEvent>()>;

    explicit CComboBox4ListCtrl(QWidget* parent = nullptr);

    // No target (the state at creation) posts nothing.
    void setNotice(QObject* target, NoticeFactory makeEvent);
    QObject* noticeTarget() const { return target_.data(); }

  private:
    void postNotice();

    QPointer<QObject> target_;
    NoticeFactory makeEvent_;
};

}  // namespace tavrinex::ui
