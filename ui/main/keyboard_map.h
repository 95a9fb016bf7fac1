#pragma once
// The on-screen keyboard: its key and G-key buttons, their marks and tooltips, the bank, the pages,
// and opening the key editor.

#include <QObject>

#include <cstdint>
#include <map>
#include <string>

#include "model/model_ui.h"
#include "ui/controls/key_face.h"
#include "ui/main/key_paint_drag.h"
#include "ui/main/keyboard_map_host.h"

namespace tavrinex::ui {

class KeyboardMap : public QObject, public model::KeyButtonView {
    Q_OBJECT

  public:
    explicit KeyboardMap(KeyboardMapHost& host) : host_(host) {}

    // Connects the keys, once the window has built them.
    void connectButtons();

    // A click on a key: paints it while the lighting panel is open, else
    // opens the key editor on it.
    void onKeyButton(int controlId);
    // The key editor's result, or −1 when the id belongs to no key.
    int openKeyEditor(int controlId);
    // Opens the key editor on a key slot as a click on its button would (a
    // G key of either bank: the editor edits that bank's slot). −1 for a
    // slot whose button is not in use (no button, G6–G8).
    int openKeyEditorOnSlot(std::uint16_t slot);
    // The button that edits a key slot, or −1 (see openKeyEditorOnSlot).
    int buttonForSlot(std::uint16_t slot) const;
    // Whether the key buttons show their functions' labels (the normal
    // view) or not (the lighting panel shows colours on them).
    void showFunctionLabels(bool shown);
    bool functionLabelsShown() const { return labelsShown_; }
    // Painting by dragging across the keys (while the panel paints).
    KeyPaintDrag& paintDrag() { return paintDrag_; }
    // The page setting swaps F1–F4 with D1–D6.
    void togglePage();
    void applyPage();
    // The bank indicator and the G-key captions for bank 0 (A) or 1 (B).
    void showBank(int bank);
    // Marks the G keys that hold a function in the keyboard's bank.
    void remarkGKeys();

    // model::KeyButtonView
    void setAssigned(int buttonId, bool assigned) override;
    void setTooltip(int buttonId, const std::string& text) override;
    void setFunctionLabel(int buttonId, const std::string& keyName,
                          const model::KeyFunctionLabel& label) override;

  private:
    int runKeyEditor(int controlId, std::uint16_t slot);
    void showFace(int buttonId);

    KeyboardMapHost& host_;
    // The faces of the keys whose function is not their own, by button.
    std::map<int, KeyFace> faces_;
    bool labelsShown_ = true;
    KeyPaintDrag paintDrag_{this};
};

}  // namespace tavrinex::ui
