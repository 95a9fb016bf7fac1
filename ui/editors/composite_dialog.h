#pragma once
// The key editor: gives the clicked key its function on one of four pages
// — a key or mouse function, a macro (made, named, recorded and edited
// here), a multimedia function or a function key. It works on copies;
// Apply and OK store the key's record and the macros in the working image,
// and the main window's Apply later writes them to the keyboard.

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model/key_edit.h"
#include "model/macro.h"
#include "platform/prompts.h"
#include "ui/controls/base_dialog.h"
#include "ui/controls/png_button.h"
#include "ui/controls/report_list.h"
#include "ui/editors/editor_interfaces.h"
#include "ui/editors/key_hook.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tavrinex::ui {

class EditorHost;
struct CellEdit;

namespace composite {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kApply = 1015;
inline constexpr int kAddMacro = 1017;
inline constexpr int kDeleteMacro = 1018;
inline constexpr int kEventList = 1019;
inline constexpr int kRecord = 1020;
inline constexpr int kDeleteEvent = 1021;
inline constexpr int kClearEvents = 1022;
inline constexpr int kMoveTop = 1023;
inline constexpr int kMoveUp = 1024;
inline constexpr int kMoveDown = 1025;
inline constexpr int kMoveBottom = 1026;
inline constexpr int kRecordDelays = 1027;
inline constexpr int kKeyPage = 1028;
inline constexpr int kMacroPage = 1029;
inline constexpr int kMediaPage = 1030;
inline constexpr int kFunctionPage = 1031;
inline constexpr int kClear = 1032;
inline constexpr int kPagePicture = 1033;
inline constexpr int kRepeat = 1125;
inline constexpr int kMacroList = 1126;
inline constexpr int kKeyField = 1127;
inline constexpr int kMediaList = 1128;
inline constexpr int kFunctionList = 1129;
inline constexpr int kRepeatLabel = 1130;
inline constexpr int kTitle = 1131;
inline constexpr int kOsk = 1132;
inline constexpr int kRecordDelaysLabel = 1133;
inline constexpr int kKbLabel = 1134;
inline constexpr int kMouLabel = 1135;
inline constexpr int kKb = 1185;
inline constexpr int kMou = 1186;
inline constexpr int kMouseList = 1187;
inline constexpr int kHeading = 1199;
inline constexpr int kMacroLabel = 1200;
inline constexpr int kKeyLabel = 1201;
inline constexpr int kMediaLabel = 1202;
inline constexpr int kFunctionLabel = 1203;
}  // namespace composite

class Tavrinex_DlgComposite : public CBaseDialog, public KeyEditor {
    Q_OBJECT

  public:
    static constexpr int kDialogId = 134;
    static constexpr int kMacroButtonId = 1143;  // G9: macros only
    // Milliseconds of a steady clock; the recorder measures pauses with it.
    using Clock = std::function<std::uint64_t()>;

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
    void setClock(Clock clock) { clock_ = std::move(clock); }
    // Where the editor goes beside a key button (screen rectangles).
    static QPoint placeBeside(const QRect& key, const QSize& window, const QSize& screen);

    // Handlers of the buttons and lists.
    void onPageButton(int pageButton);
    void onKeyboardMode();
    void onMouseMode();
    void onClear();
    void onApply();
    void onOk();
    void onCancel();
    void onOsk();
    void onMacroSelected(int position);
    void onMacroNameTyped(const QString& text);
    void onAddMacro();
    void onDeleteMacro();
    void onDeleteEvent();
    void onClearEvents();
    void onMoveEvent(int moveButton);
    void onRepeatEdited();
    void onRecordDelays();
    void onRecord();
    // The key hooks' handlers; true swallows the key.
    bool captureKey(const KeyStroke& stroke);
    bool recordKey(const KeyStroke& stroke);

    // What the editor holds.
    int pendingType() const { return pendingType_; }
    model::KeyCode capturedKey() const { return capturedKey_; }
    bool mouseMode() const { return mouseMode_; }
    bool recording() const { return recording_; }
    bool recordDelays() const { return recordDelays_; }
    int selectedMacro() const { return selectedMacro_; }
    const std::vector<model::MacroRecord>& macroCopies() const { return copies_; }
    const std::vector<model::MacroEvent>& events() const { return events_; }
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
    KeyHook& captureHook() { return captureHook_; }
    KeyHook& recordHook() { return recordHook_; }

  protected:
    bool onInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    // Skin and controls.
    void createControls();
    void loadImageSets();
    void placeControls();
    void skinButtons();
    void fillLists();
    void connectControls();
    // Pages.
    void showPage(bool atOpening);
    void showKeyboardMode(bool keyboard);
    void setApplyEnabled(bool enabled);
    void showPagePicture(int type);
    void closeEditor(int result);
    void position();
    // Macro page.
    void fillMacroList();
    void loadMacro();
    void storeMacro(int position);
    void selectMacro(int position);
    void setEventRow(int row);
    void insertEvent(const model::MacroEvent& event, std::uint32_t pause);
    void startRecording();
    void stopRecording();
    bool startCellEdit(int row, int column);
    bool endCellEdit(CellEdit& edit);
    void readRecordDelays();
    std::string text(const char* key) const;
    std::uint64_t now() const;

    EditorHost& host_;
    platform::Prompts& prompts_;
    KeyEditorRequest request_;
    int pendingType_ = 0;
    model::KeyCode capturedKey_ = 0;
    std::uint32_t initialValue_ = 0;
    bool firstMacroVisit_ = false;
    bool mouseMode_ = false;
    int selectedMacro_ = -1;
    int newNameCounter_ = 0;
    bool recordDelays_ = false;
    int openCount_ = 0;
    bool recording_ = false;
    bool filling_ = false;  // the editor changes its own lists
    std::uint64_t lastEventTime_ = 0;
    std::set<model::KeyCode> keysDown_;
    model::KeyCode lastWinPress_ = 0;
    std::vector<model::MacroRecord> copies_;
    std::vector<model::MacroEvent> events_;
    Clock clock_;
    KeyHook captureHook_;
    KeyHook recordHook_;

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
