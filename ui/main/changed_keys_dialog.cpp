/*
 * Fills a list with the changed keys of the shown profile and reports the one the user picks. The
 * constructor only builds the widgets; refresh supplies the texts and rows, so it has to run
 * before the dialog has anything to show, and again after a change of profile, language or image.
 * Clicks and the Enter and Space keys both end in choose, which emits keyChosen with the slot
 * stored in the row.
 */
#include "ui/main/changed_keys_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "model/key_function_words.h"
#include "platform/text_format.h"

namespace tavrinex::ui {
namespace {

// The slot travels as data in the key column, so a row leads back to its key whatever its
// translated text says.
constexpr int kSlotRole = Qt::UserRole;

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

ChangedKeysDialog::ChangedKeysDialog(std::function<bool(std::uint16_t)> editable, QWidget* parent)
    : QDialog(parent),
      editable_(std::move(editable)),
      hint_(new QLabel(this)),
      list_(new QTreeWidget(this)),
      none_(new QLabel(this)),
      close_(new QPushButton(this)) {
    setModal(false);
    auto* column = new QVBoxLayout(this);
    hint_->setWordWrap(true);
    column->addWidget(hint_);
    list_->setColumnCount(3);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(true);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The filter sees key presses before the list does, which lets eventFilter claim Enter and
    // Space.
    list_->installEventFilter(this);
    column->addWidget(list_, 1);
    none_->setWordWrap(true);
    none_->setAlignment(Qt::AlignCenter);
    column->addWidget(none_, 1);
    column->addWidget(close_, 0, Qt::AlignRight);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    connect(list_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* row, int) { choose(row); });
    resize(560, 420);
}

std::uint16_t ChangedKeysDialog::slotOf(const QTreeWidgetItem& row) {
    return static_cast<std::uint16_t>(row.data(kKeyColumn, kSlotRole).toUInt());
}

void ChangedKeysDialog::refresh() {
    const LanguageContext context = processLanguageContext();
    const int language = GetLanguageIndex(context);
    const auto text = [&](const char* key) { return qText(GetText(context, key, language)); };
    const int profile = model::shownProfile();
    // Profiles count from 0 but the text keys from 1: profile 0 takes PROFILE_1.
    const std::string profileName =
        GetText(context, "PROFILE_" + std::to_string(profile + 1), language);
    setWindowTitle(
        qText(platform::formatText(GetText(context, "CHANGED_KEYS_TITLE", language), profileName)));
    hint_->setText(text("CHANGED_KEYS_HINT"));
    none_->setText(text("CHANGED_KEYS_NONE"));
    close_->setText(text("CHANGED_KEYS_CLOSE"));
    list_->setHeaderLabels({text("CHANGED_KEYS_COLUMN_KEY"), text("CHANGED_KEYS_COLUMN_FUNCTION"),
                            text("CHANGED_KEYS_COLUMN_TOOL")});

    // The row that had the focus keeps it when its key is still listed.
    const QTreeWidgetItem* current = list_->currentItem();
    // Read before clear() deletes the rows; −1 matches no slot, so without a current row none gets
    // the focus.
    const int currentSlot = current != nullptr ? slotOf(*current) : -1;
    list_->clear();
    QTreeWidgetItem* focus = nullptr;
    {
        const model::LockedImage image = model::workingImage();
        const model::ConstProfileBlock block = std::as_const(*image).profileBlock(profile);
        for (const model::KeySlot slot : model::changedKeySlots(block)) {
            const model::KeyFunctionRecord& record = block[slot];
            // The strings of all profiles lie in one array: slot 5 of profile 2 is at 2 *
            // kRecordsPerProfile + 5. A record without a string is worded with an empty one.
            const auto& string = image->strings[profile * model::kRecordsPerProfile + slot];
            const std::u16string carried = string.value_or(std::u16string());
            auto* row = new QTreeWidgetItem(list_);
            row->setText(kKeyColumn, qText(model::keySlotName(slot)));
            row->setText(kFunctionColumn, qText(model::personFunctionWords(
                                              context, language, record, image->macros, carried)));
            row->setText(kToolColumn,
                         qText(model::toolFunctionWords(record, image->macros, &carried)));
            row->setData(kKeyColumn, kSlotRole, slot);
            // Without an editable_ function every row is disabled.
            if (!editable_ || !editable_(slot)) {
                // Listed as the keyboard holds it, but no button edits it.
                row->setFlags(row->flags() & ~Qt::ItemIsEnabled);
            }
            if (slot == currentSlot) {
                focus = row;
            }
        }
    }
    // Setting the current item does not emit itemClicked, so restoring the focus opens no editor.
    if (focus != nullptr) {
        list_->setCurrentItem(focus);
    }
    // The list and the "none" label share the same place in the layout; exactly one of them is
    // shown.
    const bool empty = list_->topLevelItemCount() == 0;
    list_->setVisible(!empty);
    none_->setVisible(empty);
}

// The row is null when a key is pressed with no current item, and a disabled row can be current
// too; both are ignored.
void ChangedKeysDialog::choose(const QTreeWidgetItem* row) {
    if (row == nullptr || !(row->flags() & Qt::ItemIsEnabled)) {
        return;
    }
    // The editor opens once this click is handled: what it changes rebuilds
    // the list, and with it the row that was clicked.
    const std::uint16_t slot = slotOf(*row);
    QMetaObject::invokeMethod(
        this, [this, slot] { emit keyChosen(slot); }, Qt::QueuedConnection);
}

bool ChangedKeysDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                choose(list_->currentItem());
                // Consumed even when choose ignores the row: an Enter passed on could reach the
                // dialog and press its Close button.
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavrinex::ui
