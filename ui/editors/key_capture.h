#pragma once
// The key editor's single-key page: the key pressed in its field becomes
// the key's new function (KB), or a mouse function is picked from its list
// (MOU).

#include <functional>

#include "model/key_tables.h"
#include "ui/editors/key_hook.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tavrinex::ui {

class KeyCapture {
  public:
    // The page's controls; the editor makes and places them.
    struct Controls {
        QLineEdit* keyField = nullptr;
        QCheckBox* kb = nullptr;
        QCheckBox* mou = nullptr;
        QComboBox* mouseList = nullptr;
    };

    // `captured` runs after a key was taken.
    KeyCapture(const Controls& controls, std::function<void()> captured);
    ~KeyCapture();
    KeyCapture(const KeyCapture&) = delete;
    KeyCapture& operator=(const KeyCapture&) = delete;

    // A new opening: no key taken, the field empty, KB chosen.
    void reset();
    void setCapturedKey(model::KeyCode key) { capturedKey_ = key; }
    // Shows the taken key: in the field, or as the mouse function it is.
    void showCapturedKey();
    // KB (true) or MOU (false) is the chosen mode.
    void showKeyboardMode(bool keyboard);
    // No key: the field empty, KB chosen.
    void clearKey();
    // Gives the keyboard to the chosen mode's control: the field, whose
    // keys are taken, or the mouse list, which the arrow keys move.
    void focusModeControl();

    // The key hook's handler; true swallows the key.
    bool captureKey(const KeyStroke& stroke);

    model::KeyCode capturedKey() const { return capturedKey_; }
    bool mouseMode() const { return mouseMode_; }
    // The mouse list's position.
    int mouseIndex() const;
    KeyHook& hook() { return hook_; }

  private:
    void capture(model::KeyCode code);

    Controls controls_;
    std::function<void()> captured_;
    model::KeyCode capturedKey_ = 0;
    bool mouseMode_ = false;
    KeyHook hook_;
};

}  // namespace tavrinex::ui
