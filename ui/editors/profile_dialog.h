#pragma once
// The profile manager: a list of profile files whose check box chooses the
// keyboard's active profile. Rows 0–2 of the list it starts with stand for
// the three onboard profiles; files can be added (a new empty one) or
// loaded, and rows removed. Apply stores the list in the per-user settings
// and switches the keyboard to the checked row's profile.

#include <QPushButton>

#include <filesystem>

#include "platform/prompts.h"
#include "ui/controls/base_dialog.h"
#include "ui/controls/png_button.h"
#include "ui/controls/report_list.h"
#include "ui/editors/editor_interfaces.h"

namespace tavrinex::ui {

class EditorHost;

class CTavrinex_DlgProfile : public CBaseDialog, public ProfileManager {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 131;
    // Control ids.
    static constexpr int kList = 1007;
    static constexpr int kLoad = 1008;
    static constexpr int kAdd = 1010;
    static constexpr int kDelete = 1011;
    static constexpr int kApply = 1012;
    static constexpr int kTest = 1013;
    static constexpr int kTitle = 1014;  // the window's title on its face
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    // `prompts` shows the file dialogs of Add and Load.
    CTavrinex_DlgProfile(EditorHost& host, platform::Prompts& prompts, QWidget* parent = nullptr);
    ~CTavrinex_DlgProfile() override;

    // ProfileManager
    int runModal() override;
    bool listChanged() const override { return listChanged_; }
    void markActiveRow(int profile) override;
    void closeIfOpen() override;

    // Initialises the dialog and shows it without a modal loop.
    void open() override;

    CReportCtrl* list() const { return controlAs<CReportCtrl>(kList); }
    CPngButton* button(int controlId) const { return controlAs<CPngButton>(controlId); }
    // How many times the dialog is open right now (0 or 1).
    int openCount() const { return openCount_; }

    // The buttons' handlers.
    void onAdd();
    void onLoad();
    void onDelete();
    // False when the checked row is a file, which no profile of the
    // keyboard stands for: the person is told and nothing is switched.
    bool onApply();
    void onOk();
    void onCancel();

  protected:
    bool onInitDialog() override;
    void skinScaleChanged(int scale) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Esc and closing the window cancel.
    void reject() override { onCancel(); }

  private:
    void createControls();
    void applyLanguage();
    bool loadPictures();
    void placeControls();
    void fillList();
    void appendFile(const std::filesystem::path& file);
    void setListChanged(bool changed);
    void finish(int result);

    EditorHost& host_;
    platform::Prompts& prompts_;
    int openCount_ = 0;
    bool listChanged_ = false;
    bool applying_ = false;  // Apply's keyboard read runs; clicks wait
};

}  // namespace tavrinex::ui
