#pragma once
// The key editor as the program makes it for its main window.

#include <memory>

#include "platform/prompts.h"
#include "ui/editors/composite_dialog.h"

namespace tavrinex::ui {

class CTavrinexDlg;

// The editor of `window`'s keys, with the window's dark fields. Where the
// program cannot place its own windows (Wayland) it shows inside the main
// window, so that it still opens beside the clicked key; elsewhere it is a
// dialog window of its own, placed beside the key on screen.
std::unique_ptr<Tavrinex_DlgComposite> makeKeyEditor(CTavrinexDlg& window,
                                                     platform::Prompts& prompts);

}  // namespace tavrinex::ui
