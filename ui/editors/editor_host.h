#pragma once
// What the editors (the key editor and the profile manager) need of the
// window they serve: where it is, its key buttons' places on screen, its
// pending-changes mark, its help, its profile display after a switch, and
// the thread that talks to the keyboard while the window keeps answering.

class QRect;
class QScreen;

namespace tavrinex::model {
class BackgroundWork;
}

namespace tavrinex::ui {

class EditorHost {
  public:
    virtual ~EditorHost() = default;

    // The screen the window shows on, or null.
    virtual QScreen* hostScreen() const = 0;
    // Where the key button of that control number lies on screen; an empty
    // rectangle at (0, 0) when the window has no such control.
    virtual QRect keyButtonArea(int buttonId) const = 0;
    // The window's Apply is (true) or is no longer (false) needed.
    virtual void markChangesPending(bool pending) = 0;
    virtual void showHelp() = 0;
    // The keyboard now uses onboard profile `profile` (0–2): the window
    // marks it and shows its keys and lighting.
    virtual void showActiveProfile(int profile) = 0;
    // The profile bar's captions follow the profile list.
    virtual void refreshProfileCaption() = 0;
    // Runs keyboard traffic off the window thread (the window shows it is
    // busy and refuses a second operation meanwhile); null: run it in place.
    virtual model::BackgroundWork* backgroundWork() = 0;
};

}  // namespace tavrinex::ui
