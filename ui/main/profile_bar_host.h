#pragma once
// What the profile bar needs of the window it sits on.

#include <filesystem>

class QMenu;
class QWidget;

namespace tavrinex::platform {
class Prompts;
}

namespace tavrinex::ui {

class CPngButton;
class KeyEditor;
class ProfileManager;

class ProfileBarHost {
  public:
    virtual ~ProfileBarHost() = default;

    // The control of that number, or null.
    virtual QWidget* control(int controlId) const = 0;
    virtual CPngButton* button(int controlId) const = 0;
    // The widget the backup menu opens over.
    virtual QWidget* menuParent() = 0;
    // Adds the window's own entries to that menu (the language, About).
    virtual void addWindowMenuEntries(QMenu& menu) = 0;
    virtual std::filesystem::path skinFolder() const = 0;
    virtual platform::Prompts& prompts() = 0;
    // Null until the editors are set.
    virtual KeyEditor* keyEditor() const = 0;
    virtual ProfileManager* profileManager() const = 0;
    // The lighting panel shows the lighting read last, or closes.
    virtual void refreshLighting() = 0;
    virtual void closeLighting() = 0;
    // Opens (or raises) the list of the shown profile's changed keys.
    virtual void showChangedKeys() = 0;
};

}  // namespace tavrinex::ui
