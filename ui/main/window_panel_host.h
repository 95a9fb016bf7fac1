/*
 * Adapts the main window to the interface the lighting panel calls, holding only a reference to
 * it.
 */
#pragma once
// The main window as the lighting panel's host.

#include "ui/lighting_panel/panel_host.h"

namespace tavrinex::ui {

class CTavrinexDlg;

class WindowPanelHost : public LightingPanelHost {
  public:
    explicit WindowPanelHost(CTavrinexDlg& window) : window_(window) {}

    QWidget* control(int controlId) const override;
    CPngButton* imageButton(int controlId) const override;
    const LayoutFile& layout() const override;
    std::filesystem::path skinFolder() const override;
    int selectProfile(int profile) override;
    void restoreKeyCaptions() override;
    platform::Prompts* prompts() override;

  private:
    // Not owned: the window must outlive this host, and the reference cannot be pointed at another
    // window later.
    CTavrinexDlg& window_;
};

}  // namespace tavrinex::ui
