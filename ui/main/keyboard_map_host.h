#pragma once
// What the on-screen keyboard needs of the window it sits on.

namespace tavrinex::ui {

class CPngButton;
class KeyEditor;
struct MainSkinImages;

class KeyboardMapHost {
  public:
    virtual ~KeyboardMapHost() = default;

    // An image button of the window, or null.
    virtual CPngButton* button(int controlId) const = 0;
    // The state pictures the keys show.
    virtual const MainSkinImages& skinImages() const = 0;
    // Null until the editor is set.
    virtual KeyEditor* keyEditor() const = 0;
    // Paints the key in the lighting panel's colour (the panel is open).
    virtual void paintKey(int controlId) = 0;
    // Points the page arrows at the other page: back from page 1, on from 0.
    virtual void pointPageArrows(bool pageOne) = 0;
};

}  // namespace tavrinex::ui
