/*
 * Builds the editor on the first call that needs it and keeps it; cancelling or translating one
 * never built does nothing.
 */
#include "ui/main/lazy_key_editor.h"

namespace tavrinex::ui {

Tavrinex_DlgComposite& LazyKeyEditor::editor() {
    if (!editor_) {
        editor_ = factory_();
    }
    return *editor_;
}

void LazyKeyEditor::cancelIfOpen() {
    if (editor_) {
        editor_->cancelIfOpen();
    }
}

void LazyKeyEditor::applyLanguage(int languageIndex) {
    if (editor_) {
        editor_->applyLanguage(languageIndex);
    }
}

}  // namespace tavrinex::ui
