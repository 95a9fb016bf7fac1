/*
 * Builds the key editor for the main window, styles its fields, and attaches a DialogEmbedding
 * when the compositor decides where windows go; the caller receives ownership of an editor not yet
 * shown here.
 */
#include "ui/main/key_editor_factory.h"

#include "ui/controls/dialog_embedding.h"
#include "ui/controls/field_style.h"
#include "ui/controls/window_system.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {

std::unique_ptr<Tavrinex_DlgComposite> makeKeyEditor(CTavrinexDlg& window,
                                                     platform::Prompts& prompts) {
    auto editor = std::make_unique<Tavrinex_DlgComposite>(window, prompts, &window);
    editor->setStyleSheet(fieldStyleSheet());
    if (compositorPlacesWindows()) {
        new DialogEmbedding(*editor);  // owned by the editor
    }
    return editor;
}

}  // namespace tavrinex::ui
