#pragma once
// The main window's state pictures, shared by its buttons.

#include "ui/controls/png_button.h"

namespace tavrinex::ui {

// Read on helper threads while the window builds itself; each button shows
// its picture once it is in.
struct MainSkinImages {
    SkinImage normal, over, down, disable;
    SkinImage normal2, over2, down2, disable2;  // the page indicator's set
    SkinImage arrow;
};

}  // namespace tavrinex::ui
