/*
 * Exercises a table control that has check boxes and in-cell editors by sending it synthetic mouse
 * and key events and reading back cell text, check marks and signals. Each test gets a fresh
 * control, fills it through one of two builders, and has it on screen before it clicks or edits. A
 * finished edit passes through an end handler that may change or refuse the text before it reaches
 * the cell. The event-list builder installs a handler that records edits, and a test that needs
 * other behaviour replaces it afterwards.
 */
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include <memory>
#include <vector>

#include "support/private_home.h"
#include "ui/controls/combo_box_for_list.h"
#include "ui/controls/report_list.h"

using tavrinex::ui::CComboBox4ListCtrl;
using tavrinex::ui::CellEdit;
using tavrinex::ui::CellEditorKind;
using tavrinex::ui::CheckBoxes;
using tavrinex::ui::CReportCtrl;

namespace {

// Numbered in the order makeEventList() adds its columns, so the two must change together.
// QCOMPARE wants both sides of one type, hence the int(kPause) casts in the tests.
enum EventColumn { kKey = 0, kAction = 1, kPause = 2 };

}  // namespace

class ReportListTest : public QObject {
    Q_OBJECT

  private:
    // Built in init() and destroyed in cleanup(), so no widget is left when main() tears down the
    // QApplication.
    std::unique_ptr<CReportCtrl> list_;
    // Every edit the owner was handed, as it arrived.
    std::vector<CellEdit> edits_;

    // A list like the profile manager's: check box, title, folder; one row
    // per onboard profile.
    void makeProfileList() {
        list_->addColumn(QStringLiteral("Active"), 60);
        list_->addColumn(QStringLiteral("Name"), 120);
        list_->addColumn(QStringLiteral("Path"), 230);
        list_->setCheckBoxes(CheckBoxes::SingleChoice);
        for (int row = 0; row < 3; ++row) {
            // The three rows read alike; a test that has to tell them apart by text renames one
            // first.
            list_->appendItem({QString(), QStringLiteral("$Profile0"), QStringLiteral("/home/")});
        }
    }

    // A list like the macro event list: key and action chosen from lists,
    // the pause typed in digits. Rows: (A, press, 50), (B, release, 0).
    void makeEventList() {
        list_->addColumn(QStringLiteral("Key"), 63);
        list_->addColumn(QStringLiteral("Action"), 63);
        list_->addColumn(QStringLiteral("Delay"), 63);
        list_->setColumnEditor(kKey, CellEditorKind::DropDown,
                               {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        list_->setColumnEditor(kAction, CellEditorKind::DropDown,
                               {QStringLiteral("↓"), QStringLiteral("  ↑")});
        list_->setColumnEditor(kPause, CellEditorKind::Digits);
        list_->appendItem({QStringLiteral("A"), QStringLiteral("↓"), QStringLiteral("50")});
        list_->appendItem({QStringLiteral("B"), QStringLiteral("  ↑"), QStringLiteral("0")});
        // Stores a copy, because the edit is only lent by reference for the call. Returning true
        // accepts the text as it stands.
        list_->setEditEndHandler([this](CellEdit& edit) {
            edits_.push_back(edit);
            return true;
        });
    }

    // Mouse events are aimed at cell rectangles, so the window must be laid out and exposed first.
    // The profile columns add up to 60 + 120 + 230 = 410 pixels and fit the width of 500.
    void show() {
        list_->resize(500, 200);
        list_->show();
        QVERIFY(QTest::qWaitForWindowExposed(list_.get()));
    }

    // The check box is no widget of its own, so the style is asked where it would draw the
    // indicator inside the row's first cell. The option must carry the cell rectangle and the
    // indicator feature for that answer; the result is in viewport coordinates, like the click.
    void clickCheckBox(int row) {
        QTableWidgetItem* first = list_->item(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(list_.get());
        option.rect = list_->visualItemRect(first);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = list_->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                         &option, list_.get());
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    // Gives null when no editor opened or when it is not a line edit, which callers check before
    // typing.
    QLineEdit* openDigitsEditor(int row) {
        const QRect cell = list_->visualItemRect(list_->item(row, kPause));
        // A double click as the system delivers it: press, release, then the
        // second press as a double click.
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(list_->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        return qobject_cast<QLineEdit*>(list_->activeEditor());
    }

    // Collects one column from top to bottom, so that a single comparison covers both the row
    // order and the row count.
    QStringList column(int index) const {
        QStringList texts;
        for (int row = 0; row < list_->itemCount(); ++row) {
            texts << list_->itemText(row, index);
        }
        return texts;
    }

  private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each data
    // row, so no handler or recorded edit carries over.
    void init() {
        list_ = std::make_unique<CReportCtrl>();
        edits_.clear();
    }

    void cleanup() { list_.reset(); }

    void checkingOneRowUnchecksTheOthers() {
        makeProfileList();
        show();
        QSignalSpy changes(list_.get(), &CReportCtrl::checkChanged);
        list_->setItemChecked(2, true);
        QCOMPARE(list_->checkedItem(), 2);

        clickCheckBox(0);
        QVERIFY(list_->isItemChecked(0));
        QVERIFY(!list_->isItemChecked(1));
        QVERIFY(!list_->isItemChecked(2));
        QCOMPARE(list_->checkedItem(), 0);
        QCOMPARE(changes.count(), 3);  // 2 on; 2 off, 0 on
        // One click changes two rows; contains() leaves open which of the two signals comes first.
        QVERIFY(changes.contains(QList<QVariant>{2, false}));
        QVERIFY(changes.contains(QList<QVariant>{0, true}));

        // The checked row can be unchecked: no profile is chosen then.
        clickCheckBox(0);
        QCOMPARE(list_->checkedItem(), -1);

        // A change of the first cell's text is no check box change.
        changes.clear();
        // The text goes into the same item that holds the row's check box, so a text change could
        // be mistaken for a check change.
        list_->setItemText(1, 0, QStringLiteral("x"));
        QCOMPARE(changes.count(), 0);
    }

    void movedRowKeepsItsCheckValueAndSelection() {
        makeProfileList();
        list_->setItemText(0, 1, QStringLiteral("first"));
        list_->setItemData(0, 7);
        list_->setItemChecked(0, true);
        list_->selectItem(0);

        // The target is the row's index after the move: old rows 0, 1, 2 end up in the order 1, 2,
        // 0.
        QVERIFY(list_->moveItem(0, 2));
        QCOMPARE(column(1), (QStringList{QStringLiteral("$Profile0"), QStringLiteral("$Profile0"),
                                         QStringLiteral("first")}));
        QCOMPARE(list_->itemData(2).toInt(), 7);
        QCOMPARE(list_->checkedItem(), 2);
        QCOMPARE(list_->selectedItem(), 2);
    }

    void rowsOutsideTheListAreIgnored() {
        makeProfileList();
        QVERIFY(!list_->deleteItem(3));
        QVERIFY(!list_->deleteItem(-1));
        QVERIFY(!list_->moveItem(0, 3));
        QVERIFY(!list_->setItemText(5, 0, QStringLiteral("x")));
        QVERIFY(list_->itemText(0, 9).isEmpty());
        QVERIFY(!list_->isItemChecked(-1));
        QVERIFY(!list_->startEdit(7, 0));
        // Valid rows are 0 to 2. Unlike the other calls, insertion past the end is not refused but
        // appends, so 99 becomes row 3.
        QCOMPARE(list_->insertItem(99, {}), 3);
        QCOMPARE(list_->itemCount(), 4);
        list_->selectItem(42);
        QCOMPARE(list_->selectedItem(), -1);
    }

    void digitsEditorTakesDigitsOnly() {
        makeEventList();
        show();
        QLineEdit* editor = openDigitsEditor(0);
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QStringLiteral("50"));
        editor->clear();
        // Characters arrive one key press at a time; the letters, the dash and the space are
        // dropped and 4, 5, 6 remain.
        QTest::keyClicks(editor, QStringLiteral("4a5-b 6"));
        QCOMPARE(editor->text(), QStringLiteral("456"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Polls while events run, since the editor need not be gone as soon as the key press
        // returns.
        QTRY_VERIFY(list_->activeEditor() == nullptr);
        QCOMPARE(edits_.size(), std::size_t{1});
        QCOMPARE(edits_.at(0).row, 0);
        QCOMPARE(edits_.at(0).column, int(kPause));
        QCOMPARE(edits_.at(0).text, QStringLiteral("456"));
        QCOMPARE(list_->itemText(0, kPause), QStringLiteral("456"));
    }

    void ownerAdjustsOrRefusesAnEdit_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("taken as typed") << "1234"
                                        << "1234";
        QTest::newRow("changed by the owner") << "45000"
                                              << "40000";
        QTest::newRow("refused") << "999"
                                 << "50";
    }
    void ownerAdjustsOrRefusesAnEdit() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        makeEventList();
        // Replaces the recording handler. 1234 passes unchanged, 45000 is over the limit and is
        // rewritten to 40000, and 999 is refused, so the cell keeps the 50 it was built with.
        list_->setEditEndHandler([](CellEdit& edit) {
            if (edit.text == QStringLiteral("999")) {
                return false;
            }
            if (edit.text.toInt() > 40000) {
                edit.text = QStringLiteral("40000");
            }
            return true;
        });
        show();
        QLineEdit* editor = openDigitsEditor(0);
        QVERIFY(editor != nullptr);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(list_->activeEditor() == nullptr);
        QCOMPARE(list_->itemText(0, kPause), shown);
    }

    void dropDownChoiceCommitsTheChosenText() {
        makeEventList();
        show();
        QVERIFY(list_->startEdit(1, kKey));
        auto* combo = qobject_cast<CComboBox4ListCtrl*>(list_->activeEditor());
        QVERIFY(combo != nullptr);
        // Opened on the entry that reads like the cell; opening alone ends
        // nothing.
        QCOMPARE(combo->currentText(), QStringLiteral("B"));
        // Two rounds of the event loop give a commit queued by the opening a chance to run and be
        // noticed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(list_->activeEditor() == combo);
        QVERIFY(edits_.empty());

        // One step down from B, index 1, reaches C, index 2. The choice alone ends the edit; no
        // Return is sent.
        QTest::keyClick(combo, Qt::Key_Down);
        QTRY_VERIFY(list_->activeEditor() == nullptr);
        QCOMPARE(edits_.size(), std::size_t{1});
        QCOMPARE(edits_.at(0).row, 1);
        QCOMPARE(edits_.at(0).column, int(kKey));
        QCOMPARE(edits_.at(0).text, QStringLiteral("C"));
        QCOMPARE(edits_.at(0).choice, 2);
        QCOMPARE(list_->itemText(1, kKey), QStringLiteral("C"));
    }

    void dropDownOffersNothingForATextOutsideItsChoices() {
        makeEventList();
        list_->setItemText(0, kKey, QStringLiteral("Mouse left"));
        show();
        QVERIFY(list_->startEdit(0, kKey));
        auto* combo = qobject_cast<CComboBox4ListCtrl*>(list_->activeEditor());
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->currentIndex(), -1);
    }

    void ownerCanRefuseToStartAnEdit() {
        makeEventList();
        std::vector<std::pair<int, int>> asked;
        // Asked before an editor opens, with the row and column. The recorded pairs show that it
        // is asked once per attempt, including the refused one.
        list_->setEditStartHandler([&asked](int row, int column) {
            asked.emplace_back(row, column);
            return column != kAction;
        });
        show();
        QVERIFY(!list_->startEdit(0, kAction));
        QVERIFY(list_->activeEditor() == nullptr);
        QVERIFY(list_->startEdit(0, kPause));
        QVERIFY(list_->activeEditor() != nullptr);
        QCOMPARE(asked, (std::vector<std::pair<int, int>>{{0, kAction}, {0, kPause}}));
    }

    void columnsWithoutAnEditorAreNotEdited() {
        makeProfileList();
        show();
        QVERIFY(!list_->startEdit(0, 1));
        QVERIFY(list_->activeEditor() == nullptr);
    }

    void ownerMayRemoveTheRowWhileTakingTheEdit() {
        makeEventList();
        // Accepts the edit after deleting its row, so row B moves up to index 0. Its pause must
        // still read 0: writing 70 by the old index would land in the wrong row.
        list_->setEditEndHandler([this](CellEdit& edit) {
            list_->deleteItem(edit.row);
            return true;
        });
        show();
        QLineEdit* editor = openDigitsEditor(0);
        QVERIFY(editor != nullptr);
        editor->setText(QStringLiteral("70"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(list_->activeEditor() == nullptr);
        QCOMPARE(column(kPause), QStringList{QStringLiteral("0")});
    }
};

int main(int argc, char** argv) {
    // Runs before the QApplication is built, so that Qt starts with the private home already in
    // place.
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    ReportListTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "report_list_test.moc"
