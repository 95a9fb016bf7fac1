// The key editor's macro page: the macro list on private copies, the event
// list with its in-place edits, and the recorder.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include <mutex>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "app/profile_storage.h"
#include "model/config_image.h"
#include "model/key_function.h"
#include "model/macro_editing.h"
#include "platform/text_format.h"
#include "ui/editors/composite_dialog.h"

namespace tavrinex::ui {

using namespace composite;

namespace {

constexpr int kMaxTypedName = 259;
constexpr model::KeyCode kLeftWin = 0x15B;
constexpr model::KeyCode kRightWin = 0x15C;
constexpr std::uint32_t kPauseWithoutDelays = 50;
constexpr std::uint32_t kExtraPressPause = 2;

QString actionText(std::uint16_t action) {
    return action == static_cast<std::uint16_t>(model::MacroAction::Release) ? QStringLiteral("  ↑")
                                                                             : QStringLiteral("↓");
}

QString fromU16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string toU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

}  // namespace

void Tavrinex_DlgComposite::fillMacroList() {
    filling_ = true;
    macroList_->clear();
    {
        const model::LockedImage image = model::workingImage();
        copies_ = image->macros;
    }
    for (model::MacroRecord& copy : copies_) {
        copy.isNew = 0;
        macroList_->addItem(fromU16(copy.name));
    }
    macroList_->setCurrentIndex(-1);
    selectedMacro_ = -1;
    filling_ = false;
    loadMacro();  // nothing selected: the event buttons are off
}

void Tavrinex_DlgComposite::selectMacro(int position) {
    selectedMacro_ =
        position >= 0 && static_cast<std::size_t>(position) < copies_.size() ? position : -1;
    filling_ = true;
    macroList_->setCurrentIndex(selectedMacro_);
    filling_ = false;
    loadMacro();
}

void Tavrinex_DlgComposite::setEventRow(int row) {
    const model::MacroEvent& event = events_[static_cast<std::size_t>(row)];
    eventList_->setItemText(row, 0, QString::fromStdString(model::keyDisplayName(event.key)));
    eventList_->setItemText(row, 1, actionText(event.action));
    eventList_->setItemText(row, 2, QString::number(event.pauseMs));
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    eventList_->setItemTextColour(row, 0, grey);
    eventList_->setItemTextColour(row, 1, grey);
}

void Tavrinex_DlgComposite::loadMacro() {
    eventList_->deleteAllItems();
    events_.clear();
    const bool selected = selectedMacro_ >= 0;
    if (selected) {
        const model::MacroRecord& macro = copies_[static_cast<std::size_t>(selectedMacro_)];
        repeat_->setText(QString::number(macro.repeatCount));
        events_ = macro.events;
        eventList_->setUpdatesEnabled(false);
        for (std::size_t row = 0; row < events_.size(); ++row) {
            eventList_->appendItem({});
            setEventRow(static_cast<int>(row));
        }
        eventList_->setUpdatesEnabled(true);
    }
    for (int id = kRecord; id <= kMoveBottom; ++id) {
        if (CPngButton* b = button(id)) {
            b->setEnabled(selected);
            b->redraw();
        }
    }
}

void Tavrinex_DlgComposite::storeMacro(int position) {
    if (copies_.empty() || position < 0 || static_cast<std::size_t>(position) >= copies_.size()) {
        return;
    }
    model::MacroRecord& macro = copies_[static_cast<std::size_t>(position)];
    macro.repeatCount =
        static_cast<std::uint8_t>(model::repeatCountFromText(repeat_->text().toStdString()) & 0xFF);
    macro.events = events_;
}

void Tavrinex_DlgComposite::onMacroSelected(int position) {
    if (filling_ || recording_) {
        return;
    }
    storeMacro(selectedMacro_);
    selectMacro(position);
}

void Tavrinex_DlgComposite::onMacroNameTyped(const QString& typed) {
    const QString name = typed.left(kMaxTypedName);
    if (!copies_.empty()) {
        if (selectedMacro_ < 0) {
            return;
        }
        QLineEdit* field = macroList_->lineEdit();
        const int caret = field->cursorPosition();
        filling_ = true;
        macroList_->setItemText(selectedMacro_, name);
        filling_ = false;
        field->setText(name);
        field->setCursorPosition(std::min(caret, static_cast<int>(name.size())));
        copies_[static_cast<std::size_t>(selectedMacro_)].name = model::cutMacroName(toU16(name));
    } else {
        copies_.insert(copies_.begin(),
                       model::newMacro(toU16(name), model::smallestFreeMacroId(copies_)));
        filling_ = true;
        macroList_->insertItem(0, name);
        filling_ = false;
        selectMacro(0);
    }
    setApplyEnabled(true);
}

void Tavrinex_DlgComposite::onAddMacro() {
    if (copies_.size() >= model::kMaxMacros) {
        prompts_.showMessage(
            {platform::formatText(text("MACRO_ERR_MAX"), static_cast<long long>(model::kMaxMacros)),
             "", platform::MessageButtons::Ok});
        return;
    }
    const QString prefix = QString::fromStdString(text("MACRO_NEW_PREFIX"));
    const std::u16string name = model::nextNewMacroName(toU16(prefix), newNameCounter_, copies_);
    storeMacro(selectedMacro_);
    copies_.push_back(model::newMacro(name, model::smallestFreeMacroId(copies_)));
    filling_ = true;
    macroList_->addItem(fromU16(copies_.back().name));
    filling_ = false;
    selectMacro(static_cast<int>(copies_.size()) - 1);
    setApplyEnabled(true);
}

void Tavrinex_DlgComposite::onDeleteMacro() {
    if (copies_.empty() || selectedMacro_ < 0) {
        return;
    }
    const model::MacroRecord& macro = copies_[static_cast<std::size_t>(selectedMacro_)];
    if (macro.isNew != 1) {
        bool bound = false;
        {
            const model::LockedImage image = model::workingImage();
            bound = model::macroIsBound(*image, macro.macroId);
        }
        if (bound && prompts_.showMessage({text("MACRO_DELETE_CONFIRM_OF_KEYS"), "",
                                           platform::MessageButtons::YesNo, 1}) !=
                         platform::PromptAnswer::Yes) {
            return;
        }
    }
    const int removed = selectedMacro_;
    copies_.erase(copies_.begin() + removed);
    filling_ = true;
    macroList_->removeItem(removed);
    filling_ = false;
    selectMacro(removed > 0 ? removed - 1 : (copies_.empty() ? -1 : 0));
    setApplyEnabled(true);
}

void Tavrinex_DlgComposite::insertEvent(const model::MacroEvent& event, std::uint32_t pause) {
    const int row = model::insertMacroEvent(events_, eventList_->selectedItem(), event, pause);
    if (row < 0) {
        return;  // the list is full
    }
    eventList_->insertItem(row, {});
    setEventRow(row);
    if (row > 0) {
        setEventRow(row - 1);
    }
    if (recording_) {
        eventList_->selectItem(row);
    }
    setApplyEnabled(true);
}

bool Tavrinex_DlgComposite::startCellEdit(int row, int column) {
    if (row < 0 || static_cast<std::size_t>(row) >= events_.size()) {
        return false;
    }
    switch (column) {
        case 0: {
            // Keys are offered by name; mouse functions and keys outside the
            // list are not.
            QStringList names;
            for (std::uint16_t i = 0; i < 107; ++i) {
                names.push_back(QString::fromStdString(model::keyNameFromListIndex(i)));
            }
            eventList_->setColumnEditor(0, CellEditorKind::DropDown, names);
            return true;
        }
        case 1:
            return true;
        case 2:
            stopRecording();
            return true;
        default:
            prompts_.showMessage(
                {text("MACRO_ACTION_ERR_MODIFY"), "", platform::MessageButtons::Ok});
            return false;
    }
}

bool Tavrinex_DlgComposite::endCellEdit(CellEdit& edit) {
    if (edit.row < 0 || static_cast<std::size_t>(edit.row) >= events_.size()) {
        return false;
    }
    model::MacroEvent& event = events_[static_cast<std::size_t>(edit.row)];
    switch (edit.column) {
        case 0: {
            if (edit.choice < 0 || edit.choice > 106 ||
                edit.choice == model::listIndexFromKeyCode(event.key)) {
                return false;
            }
            event.key = model::keyCodeFromListIndex(static_cast<std::uint16_t>(edit.choice));
            edit.text = QString::fromStdString(model::keyDisplayName(event.key));
            break;
        }
        case 1:
            if (edit.choice < 0 || edit.choice > 1 || edit.choice == event.action) {
                return false;
            }
            event.action = static_cast<std::uint16_t>(edit.choice);
            edit.text = actionText(event.action);
            break;
        case 2: {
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
    setApplyEnabled(true);
    return true;
}

void Tavrinex_DlgComposite::onDeleteEvent() {
    const int row = eventList_->selectedItem();
    if (row < 0 || static_cast<std::size_t>(row) >= events_.size()) {
        return;
    }
    events_.erase(events_.begin() + row);
    eventList_->deleteItem(row);
    setApplyEnabled(true);
}

void Tavrinex_DlgComposite::onClearEvents() {
    if (events_.empty()) {
        return;
    }
    if (prompts_.showMessage({text("MACRO_ACTION_CLEAR_CONFIRM"), "",
                              platform::MessageButtons::YesNo, 1}) != platform::PromptAnswer::Yes) {
        return;
    }
    events_.clear();
    eventList_->deleteAllItems();
    setApplyEnabled(true);
}

void Tavrinex_DlgComposite::onMoveEvent(int moveButton) {
    const int row = eventList_->selectedItem();
    const int last = static_cast<int>(events_.size()) - 1;
    if (row < 0 || row > last) {
        return;
    }
    int to = row;
    switch (moveButton) {
        case kMoveTop:
            to = 0;
            break;
        case kMoveUp:
            to = std::max(row - 1, 0);
            break;
        case kMoveDown:
            to = std::min(row + 1, last);
            break;
        default:
            to = last;
            break;
    }
    if (to != row) {
        model::moveMacroEvent(events_, row, to);
        eventList_->moveItem(row, to);
    }
    eventList_->selectItem(to);
    eventList_->setFocus();
    setApplyEnabled(true);
}

void Tavrinex_DlgComposite::onRepeatEdited() {
    const std::string typed = repeat_->text().toStdString();
    const int count = model::repeatCountFromText(typed);
    if (typed != std::to_string(count)) {
        repeat_->setText(QString::number(count));
    }
    setApplyEnabled(true);
}

void Tavrinex_DlgComposite::readRecordDelays() {
    // The option is kept under its name in the current language.
    const std::string name = text("MACRO_ACTION_RECORD_DELAY");
    platform::KeyStore* store = appShared().keyStore.get();
    recordDelays_ = GetProfileString(store, "PROFILES", name, "0") == "1";
    WriteProfileString(store, "PROFILES", name, recordDelays_ ? "1" : "0");
    recordDelaysBox_->setChecked(recordDelays_);
}

void Tavrinex_DlgComposite::onRecordDelays() {
    recordDelays_ = !recordDelays_;
    WriteProfileString(appShared().keyStore.get(), "PROFILES", text("MACRO_ACTION_RECORD_DELAY"),
                       recordDelays_ ? "1" : "0");
    recordDelaysBox_->setChecked(recordDelays_);
}

void Tavrinex_DlgComposite::onRecord() {
    if (recording_) {
        stopRecording();
    } else if (selectedMacro_ >= 0) {
        startRecording();
    }
}

void Tavrinex_DlgComposite::startRecording() {
    recording_ = true;
    const QString caption = QString::fromStdString(text("MACRO_ACTION_RECORD"));
    if (CPngButton* record = button(kRecord)) {
        record->setText(caption);
        record->setTooltip(caption, true);
        record->setChecked(true, true);
    }
    for (int id : {kAddMacro, kDeleteMacro}) {
        button(id)->setEnabled(false);
    }
    macroList_->setEnabled(false);
    lastEventTime_ = now();
    keysDown_.clear();
    lastWinPress_ = 0;
    recordHook_.install();
}

void Tavrinex_DlgComposite::stopRecording() {
    if (!recording_) {
        return;
    }
    recording_ = false;
    const QString caption = QString::fromStdString(text("MACRO_ACTION_RECORD"));
    if (CPngButton* record = button(kRecord)) {
        record->setText(caption);
        record->setTooltip(caption, true);
        record->setChecked(false, true);
    }
    for (int id : {kAddMacro, kDeleteMacro}) {
        button(id)->setEnabled(true);
    }
    macroList_->setEnabled(true);
    recordHook_.remove();
}

bool Tavrinex_DlgComposite::recordKey(const KeyStroke& stroke) {
    auto record = [this](model::KeyCode key, bool press) {
        const std::uint64_t t = now();
        const auto measured = static_cast<std::uint32_t>(t - lastEventTime_);
        if (model::isSingleEventKey(key)) {
            insertEvent({0, key, static_cast<std::uint16_t>(model::MacroAction::Press)},
                        recordDelays_ ? kExtraPressPause : kPauseWithoutDelays);
        }
        const auto action = press ? model::MacroAction::Press : model::MacroAction::Release;
        insertEvent({0, key, static_cast<std::uint16_t>(action)},
                    recordDelays_ ? measured : kPauseWithoutDelays);
        lastEventTime_ = t;
    };
    // A held key repeats as release-and-press pairs, both marked: neither
    // is the person letting go or pressing again.
    if (stroke.autoRepeat && stroke.code != 0 && !model::isMediaKeyCode(stroke.code)) {
        return true;
    }
    // The Win keys: swallowed so that the desktop's menu does not open.
    if (stroke.vk == 0x5B || stroke.vk == 0x5C) {
        const model::KeyCode key = stroke.vk == 0x5B ? kLeftWin : kRightWin;
        if (stroke.press) {
            if (lastWinPress_ == key) {
                return true;  // held down
            }
            lastWinPress_ = key;
        } else {
            lastWinPress_ = 0;
        }
        record(key, stroke.press);
        return true;
    }
    const model::KeyCode key = stroke.code;
    if (key == 0 || model::isMediaKeyCode(key)) {
        return false;  // the desktop keeps its multimedia keys
    }
    if (stroke.press && (stroke.autoRepeat || keysDown_.count(key) != 0)) {
        return true;  // held down
    }
    if (stroke.press) {
        keysDown_.insert(key);
    } else {
        keysDown_.erase(key);
    }
    // A key that reports only its release (Print Screen and the like) is
    // recorded from the release, which gets its press before it; its own
    // press event is swallowed so that one tap records one press.
    if (model::isSingleEventKey(key) && stroke.press) {
        return true;
    }
    record(key, stroke.press);
    return true;
}

}  // namespace tavrinex::ui
