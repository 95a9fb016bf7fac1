#pragma once
// The list of the shown profile's changed keys: each key and what it does now; a click edits the
// key.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdint>
#include <functional>

namespace tavrinex::ui {

class ChangedKeysDialog : public QDialog {
    Q_OBJECT

  public:
    // Columns of the list.
    enum Column { kKeyColumn, kFunctionColumn, kToolColumn };

    // `editable` tells whether the window can open the key editor on a slot.
    ChangedKeysDialog(std::function<bool(std::uint16_t slot)> editable, QWidget* parent = nullptr);

    // The rows from the working image: every key of the shown profile whose
    // function is not its own, in the order `tavrinexctl keys` lists them,
    // with the same function words; the texts in the current language.
    void refresh();
    QTreeWidget& list() { return *list_; }
    // The slot of a row (a key slot; G keys 0x100–0x111).
    static std::uint16_t slotOf(const QTreeWidgetItem& row);

  signals:
    // A row was clicked (or chosen with Enter or Space): edit that key.
    void keyChosen(std::uint16_t slot);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void choose(const QTreeWidgetItem* row);

    std::function<bool(std::uint16_t)> editable_;
    QLabel* hint_;
    QTreeWidget* list_;
    QLabel* none_;
    QPushButton* close_;
};

}  // namespace tavrinex::ui
