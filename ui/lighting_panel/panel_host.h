#pragma once
// What the lighting panel needs of the window it lives in: its controls by
// resource number, its layout file and skin folder, the profile bar's
// profile selection, the key buttons' captions, and where the colour
// buttons' "other" entry asks for a colour.

#include <filesystem>

class QWidget;

namespace tavrinex::platform {
class Prompts;
}

namespace tavrinex::ui {

class CPngButton;
class LayoutFile;

class LightingPanelHost {
  public:
    virtual ~LightingPanelHost() = default;

    // The control of that number, or null.
    virtual QWidget* control(int controlId) const = 0;
    // An image button (key buttons, report-rate buttons), or null.
    virtual CPngButton* imageButton(int controlId) const = 0;
    virtual const LayoutFile& layout() const = 0;
    virtual std::filesystem::path skinFolder() const = 0;
    // Makes `profile` the keyboard's active profile: 1 when it went
    // through, 0 when refused (the host has told the user why).
    virtual int selectProfile(int profile) = 0;
    // The key buttons show their keys' functions again.
    virtual void restoreKeyCaptions() = 0;
    // Null: the colour buttons' "other" entry does nothing.
    virtual platform::Prompts* prompts() = 0;
};

}  // namespace tavrinex::ui
