#pragma once
// The on-screen keyboard: its key and G-key buttons, their marks and tooltips, the bank, the pages,
// and opening the key editor.

#include <QObject>

#include <string>

#include "model/model_ui.h"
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

  private:
    KeyboardMapHost& host_;
};

}  // namespace tavrinex::ui
