/*
 * Gives one shared style sheet to each combo box and line edit below a root widget, at any depth;
 * the root itself is not restyled.
 */
#include "ui/controls/field_style.h"

#include <QComboBox>
#include <QLineEdit>

namespace tavrinex::ui {

QString fieldStyleSheet() {
    return QStringLiteral(
        "QLineEdit, QComboBox { background: #1c1f24; color: #e8eaed; border: 1px solid #3a3f47;"
        " border-radius: 4px; padding: 1px 4px; }"
        "QLineEdit:focus, QComboBox:focus { border-color: #ff8a1f; }"
        "QComboBox QAbstractItemView { background: #1c1f24; color: #e8eaed;"
        " selection-background-color: #ff8a1f; }");
}

void styleFields(QWidget& root) {
    const QString sheet = fieldStyleSheet();
    for (QComboBox* list : root.findChildren<QComboBox*>()) {
        list->setStyleSheet(sheet);
    }
    for (QLineEdit* field : root.findChildren<QLineEdit*>()) {
        // An editable combo box is the direct parent of its line edit, and a sheet set on the box
        // already reaches its children.
        if (qobject_cast<QComboBox*>(field->parentWidget()) == nullptr) {
            field->setStyleSheet(sheet);
        }
    }
}

}  // namespace tavrinex::ui
