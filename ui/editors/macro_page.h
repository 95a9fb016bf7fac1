#pragma once
// The key editor's macro page: the macros as private copies (chosen,
// renamed, added, deleted), the selected macro's events with their moves
// and in-place edits, its repeat count, the record-delays option, and the
// recorder that fills it.

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/macro.h"
#include "ui/editors/macro_cell_editor.h"
#include "ui/editors/macro_recorder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tavrinex::platform {
class Prompts;
}

namespace tavrinex::ui {

class CPngButton;
class CReportCtrl;

class MacroPage {
  public:
    // The page's controls; the editor makes and places them.
    struct Controls {
        QComboBox* macroList = nullptr;  // editable: typing renames
        QLineEdit* repeat = nullptr;
        QCheckBox* recordDelays = nullptr;
        CReportCtrl* eventList = nullptr;
        CPngButton* add = nullptr;
        CPngButton* remove = nullptr;
        CPngButton* record = nullptr;
        // Delete event, clear events, to top, up, down, to bottom.
        std::vector<CPngButton*> eventButtons;
    };

    // `changed` runs after every change the editor's Apply should store.
    MacroPage(const Controls& controls, platform::Prompts& prompts, std::function<void()> changed);
    MacroPage(const MacroPage&) = delete;
    MacroPage& operator=(const MacroPage&) = delete;

    // A new opening: copies of the working image's macros, none selected,
    // repeat 1, no recording.
    void load();
    // The option's stored value (kept under its name in the current language).
    void readRecordDelays();
    // Selects the copy with that macro id, else the first copy.
    void selectMacroWithId(std::uint32_t macroId);
    void selectFirstMacro();
    // The selected macro's events and repeat count go back into its copy.
    void storeSelected();
    // The copies were stored in the working image: none is new any more.
    void markStored();
    // The editor closes: everything is forgotten.
    void clear();

    void startRecording();
    void stopRecording();

    // Handlers of the page's controls.
    void onMacroSelected(int position);
    void onMacroNameTyped(const QString& typed);
    void onAddMacro();
    void onDeleteMacro();
    void onDeleteEvent();
    void onClearEvents();
    // `moveButton`: composite::kMoveTop, kMoveUp, kMoveDown or kMoveBottom.
    void onMoveEvent(int moveButton);
    // The repeat field's typing ended: the count is kept to 1–255.
    void onRepeatEdited();
    void onRecordDelays();
    void onRecord();

    bool recording() const { return recorder_.recording(); }
    bool recordDelays() const { return recordDelays_; }
    int selectedMacro() const { return selectedMacro_; }
    // The repeat field as a count (1–255).
    int repeatCount() const;
    const std::vector<model::MacroRecord>& copies() const { return copies_; }
    const std::vector<model::MacroEvent>& events() const { return events_; }
    MacroRecorder& recorder() { return recorder_; }
    // The number of events shown while recording.
    const QLabel* eventCount() const { return count_; }

  private:
    void connectControls();
    void fillMacroList();
    void loadMacro();
    void storeMacro(int position);
    void selectMacro(int position);
    void setEventRow(int row);
    void insertEvent(const model::MacroEvent& event, std::uint32_t pause);
    void showRecording(bool on);
    void showCount();
    // Ends a recording the macro has no more room for, and says so.
    void stopWhenFull();
    void fitColumns();

    Controls controls_;
    platform::Prompts& prompts_;
    std::function<void()> changed_;
    std::vector<model::MacroRecord> copies_;
    std::vector<model::MacroEvent> events_;
    int selectedMacro_ = -1;
    int newNameCounter_ = 0;
    bool recordDelays_ = false;
    bool filling_ = false;  // the page changes its own macro list
    QLabel* count_ = nullptr;
    MacroCellEditor cellEditor_;
    MacroRecorder recorder_;
};

}  // namespace tavrinex::ui
