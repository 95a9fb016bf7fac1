#pragma once
// The skin's dark look of edit fields and lists, given to the fields
// themselves: a style sheet on a whole window makes Qt restyle every one of
// its hundred buttons, and reaches into every dialog opened over it.

#include <QString>
#include <QWidget>

namespace tavrinex::ui {

QString fieldStyleSheet();

// Every edit field and list under `root` (the field inside an editable list
// takes the list's look from it).
void styleFields(QWidget& root);

}  // namespace tavrinex::ui
