#pragma once
// The key editor as the window sees it, built the first time it opens: a
// start that stays in the tray never builds its hundred controls.

#include <functional>
#include <memory>

#include "ui/editors/composite_dialog.h"
#include "ui/editors/editor_interfaces.h"

namespace tavrinex::ui {

class LazyKeyEditor : public KeyEditor {
  public:
    using Factory = std::function<std::unique_ptr<Tavrinex_DlgComposite>()>;
    explicit LazyKeyEditor(Factory factory) : factory_(std::move(factory)) {}

    // The editor itself, built now if it was not yet.
    Tavrinex_DlgComposite& editor();
    bool built() const { return editor_ != nullptr; }

    // KeyEditor
    int run(const KeyEditorRequest& request) override { return editor().run(request); }
    int openCount() const override { return editor_ ? editor_->openCount() : 0; }
    void cancelIfOpen() override;
    void applyLanguage(int languageIndex) override;

  private:
    Factory factory_;
    std::unique_ptr<Tavrinex_DlgComposite> editor_;
};

}  // namespace tavrinex::ui
