#pragma once
// What the tray presence needs of the window it shows and hides.

class QWidget;

namespace tavrinex::platform {
class Prompts;
}

namespace tavrinex::ui {

class TrayPresenceHost {
  public:
    virtual ~TrayPresenceHost() = default;

    // The window that is shown from the tray and hidden to it.
    virtual QWidget& shownWindow() = 0;
    virtual platform::Prompts& prompts() = 0;
    // The tray menu's About and Exit.
    virtual void showAbout() = 0;
    virtual void exitApplication() = 0;
    // The tray icon exists: the window shows what it knows before it hides.
    virtual void trayCreated() = 0;
};

}  // namespace tavrinex::ui
