// The macro event list's in-place edits.
#include "ui/editors/macro_cell_editor.h"

#include <QStringList>

#include "app/language_texts.h"
#include "model/key_tables.h"
#include "model/macro_editing.h"
#include "platform/prompts.h"
#include "platform/text_format.h"

namespace tavrinex::ui {
namespace {

// Checks and applies edits made directly in the cells of a macro's event list. The list asks
// start() before an editor opens and passes the finished edit to end(), which writes accepted
// values into the shared event vector and puts the text to show back into the edit. Row numbers
// index that vector directly, so list and vector must keep the same order.
std::string text(const char* key) {
    return GetText(key, GetLanguageIndex());
}

}  // namespace

// Any value other than Release shows as a press. The two leading blanks set releases off to the
// right.
QString MacroCellEditor::actionText(std::uint16_t action) {
    return action == static_cast<std::uint16_t>(model::MacroAction::Release) ? QStringLiteral("  ↑")
                                                                             : QStringLiteral("↓");
}

// The events, list and prompts are held by reference, so they must outlive this object.
MacroCellEditor::MacroCellEditor(std::vector<model::MacroEvent>& events, CReportCtrl& list,
                                 platform::Prompts& prompts, std::function<void()> stopRecording,
                                 std::function<void()> changed)
    : events_(events),
      list_(list),
      prompts_(prompts),
      stopRecording_(std::move(stopRecording)),
      changed_(std::move(changed)) {}

bool MacroCellEditor::start(int row, int column) {
    if (row < 0 || static_cast<std::size_t>(row) >= events_.size()) {
        return false;
    }
    switch (column) {
        case 0: {
            // Keys are offered by name; mouse functions and keys outside the
            // list are not.
            QStringList names;
            // The position in this list is the key's list index, 0 to 106, which end() converts
            // back to a key code.
            for (std::uint16_t i = 0; i < 107; ++i) {
                names.push_back(QString::fromStdString(model::keyNameFromListIndex(i)));
            }
            list_.setColumnEditor(0, CellEditorKind::DropDown, names);
            return true;
        }
        case 1:
            return true;
        case 2:
            // Recording inserts rows and moves the selection, so it stops before the pause field
            // opens.
            stopRecording_();
            return true;
        default:
            prompts_.showMessage(
                {text("MACRO_ACTION_ERR_MODIFY"), "", platform::MessageButtons::Ok});
            return false;
    }
}

// False means nothing was changed and changed_ did not run. The row is checked again because the
// list may have shrunk since start().
bool MacroCellEditor::end(CellEdit& edit) {
    if (edit.row < 0 || static_cast<std::size_t>(edit.row) >= events_.size()) {
        return false;
    }
    model::MacroEvent& event = events_[static_cast<std::size_t>(edit.row)];
    switch (edit.column) {
        case 0: {
            // Choosing the key already set counts as no edit. A choice of 106 is the last
            // accepted, 107 is refused.
            if (edit.choice < 0 || edit.choice > 106 ||
                edit.choice == model::listIndexFromKeyCode(event.key)) {
                return false;
            }
            // The press and the release of one key change together: a
            // press moved to another key while its release stays on the old
            // one would leave a key held down when the macro plays. An event
            // without a partner changes alone.
            const int partner = model::partnerMacroEvent(events_, edit.row);
            event.key = model::keyCodeFromListIndex(static_cast<std::uint16_t>(edit.choice));
            edit.text = QString::fromStdString(model::keyDisplayName(event.key));
            if (partner >= 0) {
                events_[static_cast<std::size_t>(partner)].key = event.key;
                list_.setItemText(partner, 0, edit.text);
            }
            break;
        }
        case 1:
            // The choice is stored as the action itself, so the drop-down's entries must stand in
            // the order of the action values.
            if (edit.choice < 0 || edit.choice > 1 || edit.choice == event.action) {
                return false;
            }
            event.action = static_cast<std::uint16_t>(edit.choice);
            edit.text = actionText(event.action);
            break;
        case 2: {
            // A pause that is too long is reported but not refused: the value pauseFromText
            // returned is stored, and the cell is rewritten to show it.
            const model::TypedPause pause = model::pauseFromText(edit.text.toStdString());
            if (pause.tooLong) {
                prompts_.showMessage(
                    {platform::formatText(text("MACRO_ACTION_ERR_DELAY_MAX"),
                                          static_cast<long long>(model::kMaxMacroPauseMs)),
                     "", platform::MessageButtons::Ok});
            }
            event.pauseMs = pause.pauseMs;
            edit.text = QString::number(event.pauseMs);
            break;
        }
        default:
            return false;
    }
    // Runs after the event and its partner are updated, so the listener sees the finished edit.
    changed_();
    return true;
}

}  // namespace tavrinex::ui
