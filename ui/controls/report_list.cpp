/*
 * Provides a row-selecting table whose cells can be edited in place and whose first column can
 * carry check boxes. An edit runs from the view to the delegate, which asks the owner's editStart_
 * before it builds the editor the column wants, fills that editor from the cell and writes the
 * result back only if editEnd_ accepts it. Check changes, made by click or by code, arrive through
 * itemChanged in onItemChanged, which enforces single choice and emits checkChanged. A column has
 * to come from addColumn before an editor is set for it, since addColumn grows editors_ and
 * alignments_ along with the table.
 */
#include "ui/controls/report_list.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <memory>

#include "ui/controls/combo_box_for_list.h"

namespace tavrinex::ui {
namespace {

// The row's value and the check state last seen (to tell a check box
// change from any other change of the first cell).
constexpr int kValueRole = Qt::UserRole;
constexpr int kSeenCheckRole = Qt::UserRole + 1;

}  // namespace

// Builds the in-place editors the columns ask for and hands finished edits
// to the owner before anything is written to the cell.
class ReportCellDelegate : public QStyledItemDelegate {
  public:
    // The list is also the delegate's parent, so list_ stays valid as long as the delegate lives.
    // Only the pointer is stored here, because the list is still initialising its members when it
    // creates the delegate.
    explicit ReportCellDelegate(CReportCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    QWidget* activeEditor() const { return active_.data(); }

    // Returning null leaves the cell read-only.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const int row = index.row();
        const int column = index.column();
        // The owner is asked before the column's editor kind is looked up, so editStart_ also
        // hears of cells in columns that turn out to have no editor.
        if (list_->editStart_ && !list_->editStart_(row, column)) {
            return nullptr;
        }
        if (column < 0 || static_cast<std::size_t>(column) >= list_->editors_.size()) {
            return nullptr;
        }
        const CReportCtrl::ColumnEditor& wanted = list_->editors_[column];
        QWidget* editor = nullptr;
        if (wanted.kind == CellEditorKind::Digits) {
            auto* line = new QLineEdit(parent);
            line->setFrame(false);
            // The pattern lets through digits only, with no sign or separator, but also an empty
            // text. It sets no range, so any limit on the value is for editEnd_ to check.
            line->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), line));
            editor = line;
        } else if (wanted.kind == CellEditorKind::DropDown) {
            auto* combo = new CComboBox4ListCtrl(parent);
            combo->addItems(wanted.choices);
            // Comes after addItems, because the popup is sized from the entries already in the
            // combo.
            fitPopup(*combo);
            // A choice posts the editor an Enter key, which commits the edit
            // and closes the editor.
            combo->setNotice(combo, [] {
                return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return,
                                                   Qt::NoModifier);
            });
            editor = combo;
        }
        active_ = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
            line->selectAll();
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The entry that reads like the cell; none when the cell shows
            // something the choices do not hold.
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The owner may show a message while it looks at the edit; the focus
        // leaving the editor then must not hand the same edit over again.
        if (committing_) {
            return;
        }
        QScopedValueRollback<bool> guard(committing_, true);
        CellEdit edit;
        edit.row = index.row();
        edit.column = index.column();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            edit.text = line->text();
        } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The index is -1 when no entry is current, for instance when the cell's text was not
            // among the choices and nothing was picked.
            edit.choice = combo->currentIndex();
            edit.text = combo->currentText();
        } else {
            return;
        }
        // A persistent index follows the cell when rows shift: if the owner deletes row 1 during
        // an edit of row 4, the text goes to row 3, while edit.row still says 4.
        const QPersistentModelIndex cell(index);
        // Without an editEnd_ every edit is accepted. A refusal only leaves the cell's text as it
        // was; it does not hold the editor open.
        const bool accepted = !list_->editEnd_ || list_->editEnd_(edit);
        // The owner may have removed the row meanwhile.
        if (accepted && cell.isValid()) {
            model->setData(cell, edit.text, Qt::EditRole);
        }
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // The base class deletes the editor later, from the event loop, so the QPointer alone
        // would go on reporting it until then. The comparison keeps a different editor that has
        // become the active one.
        if (active_ == editor) {
            active_ = nullptr;
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

  private:
    // A long list opens as a drop-down of a few rows under the cell, as wide
    // as its longest entry. Styles that open it as a menu over the cell
    // ignore the number of rows and make it as tall as the screen.
    static void fitPopup(QComboBox& combo) {
        combo.setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        combo.setMaxVisibleItems(kPopupRows);
        QAbstractItemView* view = combo.view();
        const QFontMetrics metrics(view->font());
        int widest = 0;
        for (int i = 0; i < combo.count(); ++i) {
            widest = std::max(widest, metrics.horizontalAdvance(combo.itemText(i)));
        }
        // The scroll bar takes width from the entries, so it is added only when the list exceeds
        // kPopupRows; exactly 15 entries need none. With 20 entries, the widest 120 pixels, a
        // 16-pixel bar and an average character of 7 pixels, the minimum is 120 + 16 + 28 = 164.
        const int scrollBar =
            combo.count() > kPopupRows ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
        view->setMinimumWidth(widest + scrollBar + 4 * metrics.averageCharWidth());
    }

    static constexpr int kPopupRows = 15;

    CReportCtrl* list_;
    // Mutable, as is committing_, because Qt declares the delegate's editor methods const. The
    // QPointer turns null by itself if the editor is destroyed by some other path.
    mutable QPointer<QWidget> active_;
    mutable bool committing_ = false;
};

CReportCtrl::CReportCtrl(QWidget* parent)
    : QTableWidget(parent), delegate_(new ReportCellDelegate(this)) {
    // The view does not take ownership of a delegate; this one is freed as a child of the list.
    setItemDelegate(delegate_);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    fitRowHeight();
    connect(this, &QTableWidget::itemChanged, this, &CReportCtrl::onItemChanged);
}

CReportCtrl::~CReportCtrl() = default;

// Appends a column and returns its index. Rows already present get an item in it too, because
// cell() gives null for a place without an item and setItemText would then fail there.
int CReportCtrl::addColumn(const QString& heading, int width, Qt::Alignment alignment) {
    const int column = columnCount();
    QTableWidget::insertColumn(column);
    auto* header = new QTableWidgetItem(heading);
    header->setTextAlignment(alignment);
    setHorizontalHeaderItem(column, header);
    setColumnWidth(column, width);
    editors_.resize(static_cast<std::size_t>(column) + 1);
    alignments_.resize(static_cast<std::size_t>(column) + 1);
    alignments_.back() = alignment;
    for (int row = 0; row < rowCount(); ++row) {
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(alignment);
        if (column == 0) {
            applyCheckBox(item);
        }
        setItem(row, column, item);
    }
    return column;
}

void CReportCtrl::setColumnHeading(int column, const QString& heading) {
    if (QTableWidgetItem* header = horizontalHeaderItem(column)) {
        header->setText(heading);
    }
}

// An unknown column gets the same left, vertically centred alignment that the header uses by
// default.
Qt::Alignment CReportCtrl::alignment(int column) const {
    return column >= 0 && static_cast<std::size_t>(column) < alignments_.size()
               ? alignments_[static_cast<std::size_t>(column)]
               : Qt::AlignLeft | Qt::AlignVCenter;
}

// The bounds check the row and cell methods lean on: null means out of range or no item, and
// callers turn that into false, an empty value or no action.
QTableWidgetItem* CReportCtrl::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) {
        return nullptr;
    }
    return item(row, column);
}

// Brings a first-column item in line with the current mode. An item that already has a check state
// keeps it, so changing between modes with boxes loses no checks here, whereas passing through
// None clears them.
void CReportCtrl::applyCheckBox(QTableWidgetItem* first) const {
    if (checkBoxes_ == CheckBoxes::None) {
        first->setFlags(first->flags() & ~Qt::ItemIsUserCheckable);
        // Clearing the flag alone would only stop the user from toggling; the box is drawn as long
        // as the item holds a check state.
        first->setData(Qt::CheckStateRole, QVariant());
        first->setData(kSeenCheckRole, QVariant());
        return;
    }
    first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
    if (!first->data(Qt::CheckStateRole).isValid()) {
        // The seen mark and the state start out equal, so onItemChanged does not report a box that
        // merely appears.
        first->setData(kSeenCheckRole, false);
        first->setCheckState(Qt::Unchecked);
    }
}

// A row out of range, such as -1, appends. Missing texts leave empty cells and surplus ones are
// ignored. The return value is the index really used.
int CReportCtrl::insertItem(int row, const QStringList& texts) {
    if (row < 0 || row > rowCount()) {
        row = rowCount();
    }
    QTableWidget::insertRow(row);
    for (int column = 0; column < columnCount(); ++column) {
        auto* item = new QTableWidgetItem(column < texts.size() ? texts[column] : QString());
        item->setTextAlignment(alignment(column));
        if (column == 0) {
            applyCheckBox(item);
        }
        setItem(row, column, item);
    }
    return row;
}

bool CReportCtrl::deleteItem(int row) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    removeRow(row);
    return true;
}

// Only rows go; columns, headings, alignments and column editors stay.
void CReportCtrl::deleteAllItems() {
    setRowCount(0);
}

bool CReportCtrl::moveItem(int from, int to) {
    if (from < 0 || from >= rowCount() || to < 0 || to >= rowCount()) {
        return false;
    }
    if (from == to) {
        return true;
    }
    // Read before the removal, which drops the row's selection.
    const bool wasSelected = selectedItem() == from;
    std::vector<QTableWidgetItem*> items;
    for (int column = 0; column < columnCount(); ++column) {
        // The items themselves move, so the row's value, colours and check marks go along, and the
        // move is not reported as a check change.
        items.push_back(takeItem(from, column));
    }
    removeRow(from);
    // `to` is the final index, applied once the old row is gone: moving row 1 of A B C D E to 3
    // first leaves A C D E, and inserting at 3 gives A C D B E.
    QTableWidget::insertRow(to);
    for (int column = 0; column < columnCount(); ++column) {
        setItem(to, column, items[static_cast<std::size_t>(column)]);
    }
    if (wasSelected) {
        selectItem(to);
    }
    return true;
}

QString CReportCtrl::itemText(int row, int column) const {
    const QTableWidgetItem* item = cell(row, column);
    return item != nullptr ? item->text() : QString();
}

bool CReportCtrl::setItemText(int row, int column, const QString& text) {
    QTableWidgetItem* item = cell(row, column);
    if (item == nullptr) {
        return false;
    }
    item->setText(text);
    return true;
}

void CReportCtrl::setItemTextColour(int row, int column, const QColor& colour) {
    if (QTableWidgetItem* item = cell(row, column)) {
        item->setForeground(colour);
    }
}

QVariant CReportCtrl::itemData(int row) const {
    const QTableWidgetItem* item = cell(row, 0);
    return item != nullptr ? item->data(kValueRole) : QVariant();
}

// The value lives in the first cell's item, so it needs at least one column and travels with the
// row in moveItem.
void CReportCtrl::setItemData(int row, const QVariant& value) {
    if (QTableWidgetItem* item = cell(row, 0)) {
        item->setData(kValueRole, value);
    }
}

int CReportCtrl::selectedItem() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Any row out of range, such as -1, clears the selection. A table without columns is treated
// alike, as it has no item to scroll to.
void CReportCtrl::selectItem(int row) {
    if (row < 0 || row >= rowCount() || columnCount() == 0) {
        clearSelection();
        return;
    }
    selectRow(row);
    scrollToItem(item(row, 0));
}

void CReportCtrl::setCheckBoxes(CheckBoxes mode) {
    checkBoxes_ = mode;
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem* first = cell(row, 0)) {
            applyCheckBox(first);
        }
    }
    // Switching to single choice keeps the first checked row only.
    if (mode == CheckBoxes::SingleChoice) {
        // With no row checked, keep is -1 and the loop does not run. Otherwise each later row that
        // was checked is unchecked and reported through checkChanged.
        const int keep = checkedItem();
        for (int row = keep + 1; keep >= 0 && row < rowCount(); ++row) {
            setItemChecked(row, false);
        }
    }
}

bool CReportCtrl::isItemChecked(int row) const {
    const QTableWidgetItem* first = cell(row, 0);
    return checkBoxes_ != CheckBoxes::None && first != nullptr &&
           first->checkState() == Qt::Checked;
}

// Takes the same path as a click: a real change emits checkChanged, and in single choice checking
// one row unchecks the others.
void CReportCtrl::setItemChecked(int row, bool checked) {
    QTableWidgetItem* first = cell(row, 0);
    if (checkBoxes_ != CheckBoxes::None && first != nullptr) {
        first->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// Gives the topmost checked row, or -1; where several may be checked, the rest have to be asked
// for with isItemChecked.
int CReportCtrl::checkedItem() const {
    for (int row = 0; row < rowCount(); ++row) {
        if (isItemChecked(row)) {
            return row;
        }
    }
    return -1;
}

void CReportCtrl::onItemChanged(QTableWidgetItem* changed) {
    if (checkBoxes_ == CheckBoxes::None || changed == nullptr || changed->column() != 0) {
        return;
    }
    const bool checked = changed->checkState() == Qt::Checked;
    if (changed->data(kSeenCheckRole).toBool() == checked) {
        return;  // some other change of the cell
    }
    // Storing what was seen changes the cell again; the test above ends that
    // round at once.
    changed->setData(kSeenCheckRole, checked);
    const int row = changed->row();
    if (checked && checkBoxes_ == CheckBoxes::SingleChoice) {
        // Each row unchecked here passes through this method again and reports itself first: with
        // row 2 checked, checking row 5 emits (2, false) and then (5, true).
        for (int other = 0; other < rowCount(); ++other) {
            if (other != row && isItemChecked(other)) {
                setItemChecked(other, false);
            }
        }
    }
    emit checkChanged(row, checked);
}

// Takes effect from the next editor opened in the column. The choices are used by the DropDown
// kind alone.
void CReportCtrl::setColumnEditor(int column, CellEditorKind kind, const QStringList& choices) {
    if (column < 0 || static_cast<std::size_t>(column) >= editors_.size()) {
        return;
    }
    editors_[static_cast<std::size_t>(column)] = {kind, choices};
}

// Opens the editor from code, whatever edit triggers the list is set to. The cell becomes current
// first, and stays so even if no editor opens.
bool CReportCtrl::startEdit(int row, int column) {
    if (cell(row, column) == nullptr) {
        return false;
    }
    const QModelIndex index = model()->index(row, column);
    setCurrentIndex(index);
    // edit() answers true for a cell whose editor the delegate declined.
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr) && activeEditor() != nullptr;
}

QWidget* CReportCtrl::activeEditor() const {
    return delegate_->activeEditor();
}

void CReportCtrl::fitRowHeight() {
    // Rows as tall as the text, as in a report list, not Qt's roomy default.
    verticalHeader()->setMinimumSectionSize(1);
    // A font 16 pixels high gives rows of 20 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void CReportCtrl::changeEvent(QEvent* event) {
    QTableWidget::changeEvent(event);
    // The row height is derived from the font, so it has to be worked out again when the font
    // changes.
    if (event->type() == QEvent::FontChange) {
        fitRowHeight();
    }
}

}  // namespace tavrinex::ui
