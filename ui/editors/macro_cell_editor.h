#pragma once
// In-place edits of the macro event list's cells: a key chosen by name,
// the direction, or a typed pause.

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "model/macro.h"
#include "ui/controls/report_list.h"

namespace tavrinex::platform {
class Prompts;
}

namespace tavrinex::ui {

class MacroCellEditor {
  public:
    // The text of a direction in the list: an arrow down for a press, up
    // for a release.
    static QString actionText(std::uint16_t action);

    // `events` are the rows of `list`. `stopRecording` runs before a pause
    // is edited; `changed` after every accepted edit.
    MacroCellEditor(std::vector<model::MacroEvent>& events, CReportCtrl& list,
                    platform::Prompts& prompts, std::function<void()> stopRecording,
                    std::function<void()> changed);

    // The list's handlers: whether an edit of (row, column) may open, and
    // whether the ended edit is taken (its text then shows what is kept).
    bool start(int row, int column);
    bool end(CellEdit& edit);

  private:
    std::vector<model::MacroEvent>& events_;
    CReportCtrl& list_;
    platform::Prompts& prompts_;
    std::function<void()> stopRecording_;
    std::function<void()> changed_;
};

}  // namespace tavrinex::ui
