#pragma once
// The key editor: gives the clicked key its function on one of four pages
// — a key or mouse function, a macro (made, named, recorded and edited
// here), a multimedia function or a function key. It works on copies;
// Apply and OK store the key's record and the macros in the working image,
// and the main window's Apply later writes them to the keyboard. The editor
// holds the skin, the pages and the key's pending function; the single-key
// page's capture and the macro page are components of their own.

#include <QPointer>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/key_edit.h"
#include "model/key_function.h"
#include "model/macro.h"
#include "platform/prompts.h"
#include "ui/controls/base_dialog.h"
#include "ui/controls/png_button.h"
#include "ui/controls/report_list.h"
#include "ui/editors/composite_ids.h"
#include "ui/editors/editor_interfaces.h"
#include "ui/editors/key_capture.h"
#include "ui/editors/key_hook.h"
#include "ui/editors/macro_page.h"
#include "ui/editors/macro_recorder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tavrinex::ui {

class EditorHost;

class Tavrinex_DlgComposite : public CBaseDialog, public KeyEditor {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 134;
    static constexpr int kMacroButtonId = 1143;  // G9: macros only
    // Milliseconds of a steady clock; the recorder measures pauses with it.
    using Clock = MacroRecorder::Clock;

    Tavrinex_DlgComposite(EditorHost& host, platform::Prompts& prompts, QWidget* parent = nullptr);
    ~Tavrinex_DlgComposite() override;

    // KeyEditor: runs the editor modally on the key.
    int run(const KeyEditorRequest& request) override;
    int openCount() const override { return openCount_; }
    void cancelIfOpen() override;
    void applyLanguage(int languageIndex) override;

    // Opens the editor on the key and shows it without waiting (what run()
    // does before it waits for the result).
    bool open(const KeyEditorRequest& request);
    void setClock(Clock clock) { macroPage_->recorder().setClock(std::move(clock)); }
    // Where the editor goes beside a key button (screen rectangles).
    static QPoint placeBeside(const QRect& key, const QSize& window, const QSize& screen);
    // Where it goes beside a key button when it shows inside the main
    // window (see DialogEmbedding), in the window's own coordinates: where
    // placeBeside() would put it when that fits inside `area`; otherwise
    // right of the key when that fits, else left of it, and below it when
    // that fits, else above it — and on a side where neither fits, as near
    // as the window allows, never cut off (unless larger than `area`).
    static QPoint placeWithin(const QRect& key, const QSize& window, const QSize& area);

    // Handlers of the buttons and lists.
    void onPageButton(int pageButton);
    void onKeyboardMode();
    void onMouseMode();
    void onClear();
    void onApply();
    void onOk();
    void onCancel();
    void onOsk();
    // The key hooks' handlers; true swallows the key.
    bool captureKey(const KeyStroke& stroke) { return keyCapture_->captureKey(stroke); }
    bool recordKey(const KeyStroke& stroke) { return macroPage_->recorder().recordKey(stroke); }

    // The components.
    MacroPage& macroPage() { return *macroPage_; }
    KeyCapture& keyCapture() { return *keyCapture_; }
    // The macro page's handlers.
    void onMacroSelected(int position) { macroPage_->onMacroSelected(position); }
    void onMacroNameTyped(const QString& text) { macroPage_->onMacroNameTyped(text); }
    void onAddMacro() { macroPage_->onAddMacro(); }
    void onDeleteMacro() { macroPage_->onDeleteMacro(); }
    void onDeleteEvent() { macroPage_->onDeleteEvent(); }
    void onClearEvents() { macroPage_->onClearEvents(); }
    void onMoveEvent(int moveButton) { macroPage_->onMoveEvent(moveButton); }
    void onRepeatEdited() { macroPage_->onRepeatEdited(); }
    void onRecordDelays() { macroPage_->onRecordDelays(); }
    void onRecord() { macroPage_->onRecord(); }

    // What the editor holds.
    model::KeyFunctionType pendingType() const { return pendingType_; }
    model::KeyCode capturedKey() const { return keyCapture_->capturedKey(); }
    bool mouseMode() const { return keyCapture_->mouseMode(); }
    bool recording() const { return macroPage_->recording(); }
    bool recordDelays() const { return macroPage_->recordDelays(); }
    int selectedMacro() const { return macroPage_->selectedMacro(); }
    const std::vector<model::MacroRecord>& macroCopies() const { return macroPage_->copies(); }
    const std::vector<model::MacroEvent>& events() const { return macroPage_->events(); }
    const KeyEditorRequest& request() const { return request_; }
    bool applyEnabled() const;
    CPngButton* button(int id) const { return controlAs<CPngButton>(id); }
    CReportCtrl* eventList() const { return eventList_; }
    QComboBox* macroList() const { return macroList_; }
    QLineEdit* keyField() const { return keyField_; }
    QComboBox* mouseList() const { return mouseList_; }
    QComboBox* mediaList() const { return mediaList_; }
    QComboBox* functionList() const { return functionList_; }
    QLineEdit* repeatField() const { return repeat_; }
    KeyHook& captureHook() { return keyCapture_->hook(); }
    KeyHook& recordHook() { return macroPage_->recorder().hook(); }

  protected:
    bool onInitDialog() override;
    void skinScaleChanged(int scale) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Inside the main window Tab goes round the editor's own controls.
    bool focusNextPrevChild(bool next) override;

  private:
    // Skin and controls.
    void createControls();
    void createComponents();
    // The image sets at the editor's skin scale (read when not yet).
    void loadImageSets();
    void placeControls();
    // The buttons' pictures from the image sets again, nothing moved.
    void reskinButtons();
    void fillLists();
    void connectControls();
    // Pages.
    void enableControlsForMode();
    void showPage(bool atOpening);
    void setApplyEnabled(bool enabled);
    void showPagePicture(model::KeyFunctionType page);
    void closeEditor(int result);
    void position();
    void positionInsideWindow();
    std::string text(const char* key) const;

    EditorHost& host_;
    platform::Prompts& prompts_;
    KeyEditorRequest request_;
    model::KeyFunctionType pendingType_ = model::KeyFunctionType::Default;
    std::uint32_t initialValue_ = 0;
    bool firstMacroVisit_ = false;
    int openCount_ = 0;
    bool filling_ = false;  // the editor fills its own lists
    std::unique_ptr<KeyCapture> keyCapture_;
    std::unique_ptr<MacroPage> macroPage_;

    QLineEdit* keyField_ = nullptr;
    QCheckBox* kb_ = nullptr;
    QCheckBox* mou_ = nullptr;
    QComboBox* mouseList_ = nullptr;
    QComboBox* mediaList_ = nullptr;
    QComboBox* functionList_ = nullptr;
    QComboBox* macroList_ = nullptr;
    QLineEdit* repeat_ = nullptr;
    QCheckBox* recordDelaysBox_ = nullptr;
    CReportCtrl* eventList_ = nullptr;
};

}  // namespace tavrinex::ui
