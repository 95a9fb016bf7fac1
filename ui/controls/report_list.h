#pragma once
// A list with columns whose cells can be edited in place.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>

#include <functional>
#include <vector>

namespace tavrinex::ui {

class ReportCellDelegate;

// How the person edits the cells of a column in place.
enum class CellEditorKind {
    None,      // not at all
    Digits,    // a line edit that takes the digits 0–9 only
    DropDown,  // a drop-down list of fixed choices; a choice ends the edit
};

// Check boxes in the first column.
enum class CheckBoxes {
    None,
    Multiple,      // each row on its own
    SingleChoice,  // checking one row unchecks every other
};

// An in-place edit handed to the owner when the person ends it.
struct CellEdit {
    int row = -1;
    int column = -1;
    // The new text. The owner may change it: the cell shows what it holds
    // when the owner accepts the edit.
    QString text;
    // For a drop-down: the index of the chosen entry (−1: none); −1 otherwise.
    int choice = -1;
};

// A report-style list: columns with headings, grid lines, full-row single
// selection, optional check boxes and in-place editors per column. Rows are
// addressed by index; each row can carry one value of the owner's.
class CReportCtrl : public QTableWidget {
    Q_OBJECT

  public:
    // Asked before an edit of (row, column) opens; false refuses it (the
    // owner may explain why). Asked for columns without an editor too.
    using EditStartHandler = std::function<bool(int row, int column)>;
    // Asked when an edit ends with a new text; false refuses it and the cell
    // keeps its text.
    using EditEndHandler = std::function<bool(CellEdit& edit)>;

    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    // Columns. Returns the new column's index.
    int addColumn(const QString& heading, int width,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
    void setColumnHeading(int column, const QString& heading);

    // Rows. `texts` fills the columns from the left; missing texts are empty.
    // A row outside 0…count is appended. Returns the new row's index.
    int insertItem(int row, const QStringList& texts);
    int appendItem(const QStringList& texts) { return insertItem(rowCount(), texts); }
    bool deleteItem(int row);
    void deleteAllItems();
    // Moves a row with its texts, colours, value and check box; a selected
    // row stays selected.
    bool moveItem(int from, int to);
    int itemCount() const { return rowCount(); }

    QString itemText(int row, int column) const;
    bool setItemText(int row, int column, const QString& text);
    void setItemTextColour(int row, int column, const QColor& colour);
    QVariant itemData(int row) const;
    void setItemData(int row, const QVariant& value);

    // The selected row, −1 for none.
    int selectedItem() const;
    // Selects the row and scrolls it into view; −1 (or a row that does not
    // exist) clears the selection.
    void selectItem(int row);

    void setCheckBoxes(CheckBoxes mode);
    CheckBoxes checkBoxes() const { return checkBoxes_; }
    bool isItemChecked(int row) const;
    void setItemChecked(int row, bool checked);
    // The first checked row, −1 for none.
    int checkedItem() const;

    void setColumnEditor(int column, CellEditorKind kind, const QStringList& choices = {});
    void setEditStartHandler(EditStartHandler handler) { editStart_ = std::move(handler); }
    void setEditEndHandler(EditEndHandler handler) { editEnd_ = std::move(handler); }
    // Opens the editor of a cell as a double click would; false when the
    // cell has none or the owner refused.
    bool startEdit(int row, int column);
    // The open in-place editor, null when none is open.
    QWidget* activeEditor() const;

  signals:
    // A row's check box changed, by the person or by code, including the
    // rows a single-choice check unchecked.
    void checkChanged(int row, bool checked);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    friend class ReportCellDelegate;

    struct ColumnEditor {
        CellEditorKind kind = CellEditorKind::None;
        QStringList choices;
    };

    QTableWidgetItem* cell(int row, int column) const;
    Qt::Alignment alignment(int column) const;
    void applyCheckBox(QTableWidgetItem* first) const;
    void onItemChanged(QTableWidgetItem* changed);
    void fitRowHeight();

    std::vector<ColumnEditor> editors_;
    std::vector<Qt::Alignment> alignments_;
    CheckBoxes checkBoxes_ = CheckBoxes::None;
    EditStartHandler editStart_;
    EditEndHandler editEnd_;
    ReportCellDelegate* delegate_;
};

}  // namespace tavrinex::ui
