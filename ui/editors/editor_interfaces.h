#pragma once
// What the main window needs of its editors (the composite key editor and
// the profile manager). The editors implement these; until one is set the
// window does without it.

#include <cstdint>

namespace tavrinex::ui {

// What the key editor is opened on.
struct KeyEditorRequest {
    std::uint16_t layer = 0;
    std::uint16_t slot = 0;  // key slot; G keys 0x100–0x111
    int buttonId = 0;        // the clicked button
    bool macroOnly = false;  // opened from the macro button (as G9)
};

class KeyEditor {
  public:
    virtual ~KeyEditor() = default;
    // Runs the editor modally; its result.
    virtual int run(const KeyEditorRequest& request) = 0;
    // Editors open right now (a profile change is refused while one is).
    virtual int openCount() const = 0;
    virtual void cancelIfOpen() = 0;
    // The language changed: the editor's texts follow.
    virtual void applyLanguage(int /*languageIndex*/) {}
};

class ProfileManager {
  public:
    virtual ~ProfileManager() = default;
    virtual int runModal() = 0;
    // The list was changed and not yet applied.
    virtual bool listChanged() const = 0;
    virtual void markActiveRow(int profile) = 0;
    virtual void closeIfOpen() = 0;
};

}  // namespace tavrinex::ui
