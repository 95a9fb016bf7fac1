// The key editor's macro page: the macro list on private copies, the event
// list and the recorder's start and stop.
#include "ui/editors/macro_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <mutex>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "app/profile_storage.h"
#include "model/config_image.h"
#include "model/key_tables.h"
#include "model/macro_editing.h"
#include "platform/prompts.h"
#include "platform/text_format.h"
#include "ui/controls/png_button.h"
#include "ui/controls/report_list.h"
#include "ui/editors/composite_ids.h"

namespace tavrinex::ui {

using namespace composite;

namespace {

// Lets the user pick, name, add, delete, edit and record macros without touching the working
// image. load() copies the image's macros into copies_, and the selected one's events are unpacked
// into events_, which the event list mirrors row by row. Edits and recorded keys change events_
// and the list together and then call changed_; they reach copies_ only through storeMacro(),
// which must therefore run before another macro is loaded. Recording locks the macro controls, so
// the selection cannot change under it.
constexpr int kMaxTypedName = 259;

// The event list in the skin's dark look; its combo box and edit field
// editors alike.
const QString kEventListStyle = QStringLiteral(
    "QTableWidget { background: #1c1f24; color: #e8eaed; gridline-color: #3a3f47;"
    " border: none; selection-background-color: #ff8a1f; selection-color: #1c1f24; }"
    "QHeaderView::section { background: #2a2e35; color: #e8eaed; border: none;"
    " border-right: 1px solid #3a3f47; padding: 2px 4px; }"
    "QLineEdit, QComboBox { background: #1c1f24; color: #e8eaed; border: 1px solid #ff8a1f; }"
    "QComboBox QAbstractItemView { background: #1c1f24; color: #e8eaed;"
    " selection-background-color: #ff8a1f; selection-color: #1c1f24; }");
// The key and action cells, set off from the pause that is typed in.
const QColor kGreyedText(0xa8, 0xad, 0xb4);
const QColor kCountText(0xe4, 0xe4, 0xe4);

// The language is looked up at each call, so a text fetched after a language change is already in
// the new language.
std::string text(const char* key) {
    return GetText(key, GetLanguageIndex());
}

QString fromU16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Both sides hold UTF-16 units and the size counts units, so a character outside the basic plane
// takes two and is copied whole.
std::u16string toU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

}  // namespace

// The cell editor and the recorder reach back into this page through references and lambdas that
// capture this, so the page must stay at one address while they live. The recorder asks for
// recordDelays_ through a lambda, so it gets the current setting and not the one from
// construction.
MacroPage::MacroPage(const Controls& controls, platform::Prompts& prompts,
                     std::function<void()> changed)
    : controls_(controls),
      prompts_(prompts),
      changed_(std::move(changed)),
      cellEditor_(
          events_, *controls.eventList, prompts, [this] { stopRecording(); },
          [this] { changed_(); }),
      recorder_([this](const model::MacroEvent& event,
                       std::uint32_t pause) { insertEvent(event, pause); },
                [this] { return recordDelays_; }) {
    CReportCtrl* list = controls_.eventList;
    // The count label is a sibling of the event list, so showRecording() can place it using the
    // list's own geometry.
    list->setStyleSheet(kEventListStyle);
    // The number of events while recording, under the event list.
    count_ = new QLabel(list->parentWidget());
    count_->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = count_->palette();
    palette.setColor(QPalette::WindowText, kCountText);
    count_->setPalette(palette);
    count_->hide();
    // A press is recorded only with room left for the releases of every
    // key held, so a full macro never leaves a key down when it plays.
    recorder_.setRoom(
        [this] {
            // The sizes are unsigned: subtracting from a list already over the limit would wrap to
            // a huge number, so the room is held at 0 instead.
            return events_.size() < model::kMaxMacroEvents ? model::kMaxMacroEvents - events_.size()
                                                           : std::size_t{0};
        },
        [this] { stopWhenFull(); });
    connectControls();
}

void MacroPage::connectControls() {
    // A button may be absent from the page; it is then skipped. The button is also the
    // connection's context, so the connection ends with it.
    auto onClick = [](CPngButton* button, auto handler) {
        if (button != nullptr) {
            QObject::connect(button, &QAbstractButton::clicked, button, handler);
        }
    };
    onClick(controls_.add, [this] { onAddMacro(); });
    onClick(controls_.remove, [this] { onDeleteMacro(); });
    onClick(controls_.record, [this] { onRecord(); });
    // The order must match controls_.eventButtons, since each button gets its action by position
    // alone. The array must also hold at least as many ids as there are buttons.
    const int eventIds[] = {kDeleteEvent, kClearEvents, kMoveTop, kMoveUp, kMoveDown, kMoveBottom};
    for (std::size_t i = 0; i < controls_.eventButtons.size(); ++i) {
        const int id = eventIds[i];
        if (id == kDeleteEvent) {
            onClick(controls_.eventButtons[i], [this] { onDeleteEvent(); });
        } else if (id == kClearEvents) {
            onClick(controls_.eventButtons[i], [this] { onClearEvents(); });
        } else {
            // The id is captured by value because it is a loop variable that is gone by the time
            // of the click.
            onClick(controls_.eventButtons[i], [this, id] { onMoveEvent(id); });
        }
    }
    QCheckBox* delays = controls_.recordDelays;
    QObject::connect(delays, &QCheckBox::clicked, delays, [this] { onRecordDelays(); });
    QComboBox* list = controls_.macroList;
    QObject::connect(list, &QComboBox::activated, list,
                     [this](int index) { onMacroSelected(index); });
    // textEdited reports only what the user types. The setText calls in onMacroNameTyped()
    // therefore do not call it again.
    QObject::connect(list->lineEdit(), &QLineEdit::textEdited, list,
                     [this](const QString& typed) { onMacroNameTyped(typed); });
    QLineEdit* repeat = controls_.repeat;
    // The count is put right when the typing ends, not at each key: while
    // typing, an empty field or a 0 is only on the way to the number meant.
    QObject::connect(repeat, &QLineEdit::textEdited, repeat, [this] { changed_(); });
    QObject::connect(repeat, &QLineEdit::editingFinished, repeat, [this] { onRepeatEdited(); });
    controls_.eventList->setEditStartHandler(
        [this](int row, int column) { return cellEditor_.start(row, column); });
    controls_.eventList->setEditEndHandler(
        [this](CellEdit& edit) { return cellEditor_.end(edit); });
}

// Prepares the page for an opening and leaves no macro selected; a select call must follow for
// events to show. Unstored edits from before are dropped, because copies_ is filled afresh from
// the working image.
void MacroPage::load() {
    controls_.repeat->setText(QStringLiteral("1"));
    // The recorder is reset directly because stopRecording() restores the controls only if the
    // recorder reports that it stopped. The next call restores them in any case.
    recorder_.markStopped();
    showRecording(false);  // the macro controls free, whatever the last opening left
    fitColumns();
    fillMacroList();
}

void MacroPage::fitColumns() {
    // The key column as wide as the longest key name or its heading, the
    // action column as wide as its arrows or heading; the pause takes the rest.
    CReportCtrl* list = controls_.eventList;
    const QFontMetrics cells(list->font());
    const QFontMetrics headings(list->horizontalHeader()->font());
    // With an average character of 6 pixels the padding is 24, so a longest key name of 40 pixels
    // gives a column of 64.
    const int padding = 4 * cells.averageCharWidth();
    int key = headings.horizontalAdvance(list->horizontalHeaderItem(0)->text());
    for (std::uint16_t i = 0; i < 107; ++i) {
        key = std::max(
            key, cells.horizontalAdvance(QString::fromStdString(model::keyNameFromListIndex(i))));
    }
    // Only the release arrow is measured: its leading blanks make it the wider of the two.
    const int action = std::max(headings.horizontalAdvance(list->horizontalHeaderItem(1)->text()),
                                cells.horizontalAdvance(MacroCellEditor::actionText(
                                    static_cast<std::uint16_t>(model::MacroAction::Release))));
    list->setColumnWidth(0, key + padding);
    list->setColumnWidth(1, action + padding);
}

void MacroPage::fillMacroList() {
    filling_ = true;
    controls_.macroList->clear();
    {
        // The image is locked only while the macros are copied; the block ends before the controls
        // are filled.
        const model::LockedImage image = model::workingImage();
        copies_ = image->macros;
    }
    for (model::MacroRecord& copy : copies_) {
        // Macros taken from the image are not new, so deleting one later checks whether keys still
        // use it.
        copy.isNew = 0;
        controls_.macroList->addItem(fromU16(copy.name));
    }
    controls_.macroList->setCurrentIndex(-1);
    selectedMacro_ = -1;
    filling_ = false;
    loadMacro();  // nothing selected: the event buttons are off
}

// An unknown id falls back to the first macro. With ids 3, 7 and 9, asking for 7 selects position
// 1 and asking for 5 selects position 0; an empty list selects nothing.
void MacroPage::selectMacroWithId(std::uint32_t macroId) {
    int position = copies_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < copies_.size(); ++i) {
        if (copies_[i].macroId == macroId) {
            position = static_cast<int>(i);
            break;
        }
    }
    selectMacro(position);
}

void MacroPage::selectFirstMacro() {
    if (!copies_.empty()) {
        selectMacro(0);
    }
}

// Positions outside copies_ become -1, no selection. The events on show are replaced without being
// stored, so a caller that wants to keep them calls storeMacro() first.
void MacroPage::selectMacro(int position) {
    selectedMacro_ =
        position >= 0 && static_cast<std::size_t>(position) < copies_.size() ? position : -1;
    // While filling_ is set, onMacroSelected() returns at once, so a change made by the code is
    // not taken for the user's choice.
    filling_ = true;
    controls_.macroList->setCurrentIndex(selectedMacro_);
    filling_ = false;
    loadMacro();
}

// The row must already exist in both events_ and the list; it is not checked here.
void MacroPage::setEventRow(int row) {
    CReportCtrl* list = controls_.eventList;
    const model::MacroEvent& event = events_[static_cast<std::size_t>(row)];
    list->setItemText(row, 0, QString::fromStdString(model::keyDisplayName(event.key)));
    list->setItemText(row, 1, MacroCellEditor::actionText(event.action));
    list->setItemText(row, 2, QString::number(event.pauseMs));
    list->setItemTextColour(row, 0, kGreyedText);
    list->setItemTextColour(row, 1, kGreyedText);
}

// Rebuilds events_ and the event list from the selected copy. With no selection both stay empty
// and the event and record buttons are off, while the repeat field keeps its text.
void MacroPage::loadMacro() {
    CReportCtrl* list = controls_.eventList;
    list->deleteAllItems();
    events_.clear();
    const bool selected = selectedMacro_ >= 0;
    if (selected) {
        const model::MacroRecord& macro = copies_[static_cast<std::size_t>(selectedMacro_)];
        controls_.repeat->setText(QString::number(macro.repeatCount));
        events_ = macro.events;
        // Painting is held back while the rows are added, so a long macro is drawn once and not
        // row by row.
        list->setUpdatesEnabled(false);
        for (std::size_t row = 0; row < events_.size(); ++row) {
            list->appendItem({});
            setEventRow(static_cast<int>(row));
        }
        list->setUpdatesEnabled(true);
    }
    std::vector<CPngButton*> buttons{controls_.record};
    buttons.insert(buttons.end(), controls_.eventButtons.begin(), controls_.eventButtons.end());
    for (CPngButton* b : buttons) {
        if (b != nullptr) {
            b->setEnabled(selected);
            b->redraw();
        }
    }
}

int MacroPage::repeatCount() const {
    return model::repeatCountFromText(controls_.repeat->text().toStdString());
}

// Writes the repeat field and events_ into the copy at that position. These belong to the selected
// macro, so the position must be the selected one; -1 does nothing, which lets callers store
// without checking for a selection.
void MacroPage::storeMacro(int position) {
    if (copies_.empty() || position < 0 || static_cast<std::size_t>(position) >= copies_.size()) {
        return;
    }
    model::MacroRecord& macro = copies_[static_cast<std::size_t>(position)];
    macro.repeatCount = static_cast<std::uint8_t>(repeatCount() & 0xFF);
    macro.events = events_;
}

void MacroPage::storeSelected() {
    storeMacro(selectedMacro_);
}

// Once stored, the copies count as existing macros, so deleting one asks first if a key uses it.
void MacroPage::markStored() {
    for (model::MacroRecord& copy : copies_) {
        copy.isNew = 0;
    }
}

void MacroPage::clear() {
    controls_.eventList->deleteAllItems();
    events_.clear();
    filling_ = true;
    copies_.clear();
    controls_.macroList->clear();
    filling_ = false;
    selectedMacro_ = -1;
    recordDelays_ = false;
}

// The old macro is stored before the new one is loaded, since loading overwrites events_ and the
// repeat field.
void MacroPage::onMacroSelected(int position) {
    if (filling_ || recording()) {
        return;
    }
    storeMacro(selectedMacro_);
    selectMacro(position);
}

// Typing renames the selected macro or, when there are no macros at all, creates the first one
// with the typed text as its name. With macros present but none selected, the typing is ignored.
void MacroPage::onMacroNameTyped(const QString& typed) {
    QComboBox* list = controls_.macroList;
    const QString name = typed.left(kMaxTypedName);
    if (!copies_.empty()) {
        if (selectedMacro_ < 0) {
            return;
        }
        QLineEdit* field = list->lineEdit();
        // Changing the current item's text also resets the edit field and moves its caret to the
        // end. The caret is put back so typing in the middle of a name goes on there, but no
        // further than the name's end if it was cut to 259 characters.
        const int caret = field->cursorPosition();
        filling_ = true;
        list->setItemText(selectedMacro_, name);
        filling_ = false;
        field->setText(name);
        field->setCursorPosition(std::min(caret, static_cast<int>(name.size())));
        copies_[static_cast<std::size_t>(selectedMacro_)].name = model::cutMacroName(toU16(name));
    } else {
        copies_.insert(copies_.begin(),
                       model::newMacro(toU16(name), model::smallestFreeMacroId(copies_)));
        filling_ = true;
        list->insertItem(0, name);
        filling_ = false;
        selectMacro(0);
    }
    changed_();
}

void MacroPage::onAddMacro() {
    // The limit is checked before a name is made, so a refused macro does not touch the name
    // counter.
    if (copies_.size() >= model::kMaxMacros) {
        prompts_.showMessage(
            {platform::formatText(text("MACRO_ERR_MAX"), static_cast<long long>(model::kMaxMacros)),
             "", platform::MessageButtons::Ok});
        return;
    }
    const QString prefix = QString::fromStdString(text("MACRO_NEW_PREFIX"));
    const std::u16string name = model::nextNewMacroName(toU16(prefix), newNameCounter_, copies_);
    // The macro being left is stored before the new one is selected, or its latest edits would be
    // lost.
    storeMacro(selectedMacro_);
    copies_.push_back(model::newMacro(name, model::smallestFreeMacroId(copies_)));
    filling_ = true;
    controls_.macroList->addItem(fromU16(copies_.back().name));
    filling_ = false;
    selectMacro(static_cast<int>(copies_.size()) - 1);
    changed_();
}

void MacroPage::onDeleteMacro() {
    if (copies_.empty() || selectedMacro_ < 0) {
        return;
    }
    const model::MacroRecord& macro = copies_[static_cast<std::size_t>(selectedMacro_)];
    // A macro still marked as new is deleted without asking. For others, the question comes only
    // if a key in the working image uses the macro.
    if (macro.isNew != 1) {
        bool bound = false;
        {
            // The block releases the image before the message box opens, so it is not held while
            // the user decides.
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
    controls_.macroList->removeItem(removed);
    filling_ = false;
    // The macro before the deleted one is selected: deleting position 2 selects 1. Deleting
    // position 0 selects the macro that moved up into it, or nothing if none is left. The deleted
    // macro's events are not stored, as its copy is gone.
    selectMacro(removed > 0 ? removed - 1 : (copies_.empty() ? -1 : 0));
    changed_();
}

// Takes one event from the recorder. insertMacroEvent() picks the place from the selected row and
// changes events_ first; a negative result means nothing was inserted, so the list is left alone
// too.
void MacroPage::insertEvent(const model::MacroEvent& event, std::uint32_t pause) {
    CReportCtrl* list = controls_.eventList;
    const int row = model::insertMacroEvent(events_, list->selectedItem(), event, pause);
    if (row >= 0) {
        list->insertItem(row, {});
        setEventRow(row);
        if (row > 0) {
            // The row above is redrawn as well, so any change insertMacroEvent() made to the
            // preceding event shows.
            setEventRow(row - 1);
        }
        if (recording()) {
            // The new row becomes the selection, from which the next event's place is worked out;
            // this keeps a recording in the order of the keys.
            list->selectItem(row);
        }
        changed_();
    }
    if (!recording()) {
        return;
    }
    showCount();
    // A full list ends the recording, and the person is told: keys pressed
    // after it would be lost without a word. The message waits until the
    // key that filled the list has been handled.
    if (events_.size() >= model::kMaxMacroEvents) {
        stopWhenFull();
    }
}

// Reached from two sides: the recorder calls it when the room is too small for a press, and
// insertEvent() when the last place was filled. The zero timer shows the message from the event
// loop, after the current key event has returned.
void MacroPage::stopWhenFull() {
    stopRecording();
    QTimer::singleShot(0, controls_.eventList, [this] {
        prompts_.showMessage({platform::formatText(text("MACRO_RECORD_FULL"),
                                                   static_cast<long long>(events_.size())),
                              "", platform::MessageButtons::Ok});
    });
}

void MacroPage::showCount() {
    count_->setText(QString::fromStdString(
        platform::formatText(text("MACRO_RECORD_COUNT"), static_cast<long long>(events_.size()))));
}

void MacroPage::onDeleteEvent() {
    CReportCtrl* list = controls_.eventList;
    const int row = list->selectedItem();
    if (row < 0 || static_cast<std::size_t>(row) >= events_.size()) {
        return;
    }
    // Vector and list drop the same row, so the rows after it still match their events.
    events_.erase(events_.begin() + row);
    list->deleteItem(row);
    changed_();
}

void MacroPage::onClearEvents() {
    if (events_.empty()) {
        return;
    }
    if (prompts_.showMessage({text("MACRO_ACTION_CLEAR_CONFIRM"), "",
                              platform::MessageButtons::YesNo, 1}) != platform::PromptAnswer::Yes) {
        return;
    }
    events_.clear();
    controls_.eventList->deleteAllItems();
    changed_();
}

// Moves the selected event and keeps it selected, so repeated clicks carry the same event on. With
// five events and row 3 selected, top gives 0, up 2, down 4 and bottom 4.
void MacroPage::onMoveEvent(int moveButton) {
    CReportCtrl* list = controls_.eventList;
    const int row = list->selectedItem();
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
        list->moveItem(row, to);
    }
    list->selectItem(to);
    // The click may have given the focus to the button; the list takes it back so the arrow keys
    // work on the rows.
    list->setFocus();
    changed_();
}

void MacroPage::onRepeatEdited() {
    const std::string typed = controls_.repeat->text().toStdString();
    const int count = model::repeatCountFromText(typed);
    // The field is rewritten only if its text differs from the number read. If "007" is read as 7,
    // it becomes "7"; a plain "7" is left alone.
    if (typed != std::to_string(count)) {
        controls_.repeat->setText(QString::number(count));
    }
    changed_();
}

void MacroPage::readRecordDelays() {
    // The option is kept under its name in the current language.
    const std::string name = text("MACRO_ACTION_RECORD_DELAY");
    platform::KeyStore* store = appShared().keyStore.get();
    // Only "1" turns the option on; a missing entry reads as "0". The result is written back at
    // once, so the entry exists under this language's name from then on.
    recordDelays_ = GetProfileString(store, "PROFILES", name, "0") == "1";
    WriteProfileString(store, "PROFILES", name, recordDelays_ ? "1" : "0");
    // setChecked() does not send clicked, so onRecordDelays() does not run and flip the value just
    // read.
    controls_.recordDelays->setChecked(recordDelays_);
}

void MacroPage::onRecordDelays() {
    // The page's own flag is flipped and the box set from it, so the two agree only if they agreed
    // before; readRecordDelays() brings them in line.
    recordDelays_ = !recordDelays_;
    WriteProfileString(appShared().keyStore.get(), "PROFILES", text("MACRO_ACTION_RECORD_DELAY"),
                       recordDelays_ ? "1" : "0");
    controls_.recordDelays->setChecked(recordDelays_);
}

void MacroPage::onRecord() {
    if (recording()) {
        stopRecording();
    } else if (selectedMacro_ >= 0) {
        startRecording();
    }
}

void MacroPage::startRecording() {
    recorder_.start();
    showRecording(true);
}

void MacroPage::stopRecording() {
    // The controls change only if stop() reports true, so the pause editor can call this without
    // asking whether a recording runs.
    if (recorder_.stop()) {
        showRecording(false);
    }
}

void MacroPage::showRecording(bool on) {
    // While recording, the macro cannot change: no other macro, no new one,
    // no deletion.
    // While recording, the caption says how to stop.
    const QString caption = QString::fromStdString(text(on ? "MACRO_ACTION_RECORD" : "A_RECORD"));
    if (CPngButton* record = controls_.record) {
        record->setText(caption);
        record->setTooltip(caption, true);
        record->setChecked(on, true);
    }
    controls_.add->setEnabled(!on);
    controls_.remove->setEnabled(!on);
    controls_.macroList->setEnabled(!on);
    if (on) {
        const QRect list = controls_.eventList->geometry();
        // The label sits just under the list. For a list at y 100 with height 200, bottom() is 299
        // and the label starts at 302. It is placed at each start, so it follows a list that was
        // moved or resized.
        count_->setGeometry(list.x(), list.bottom() + 3, list.width(),
                            count_->fontMetrics().height() + 2);
        showCount();
    }
    count_->setVisible(on);
}

}  // namespace tavrinex::ui
