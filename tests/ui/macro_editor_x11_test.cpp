// The key editor's macro page as a person meets it, on the real editor and
// main window over the virtual keyboard: a key changed in the event list
// takes its press or release partner along (through OK and Apply into the
// keyboard's macro area), the key drop-down opens as a short list wide
// enough for its names, the event list is dark with readable text and
// uncut key names, the repeat field takes what is typed with real X keys
// and is put right only when the typing ends, and recording shows its
// count and stops, saying so, when the macro is full.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "device/command_set.h"
#include "hidserv/hidserv_virtual.h"
#include "model/config_image.h"
#include "model/key_tables.h"
#include "model/macro.h"
#include "model/macro_area.h"
#include "platform/scripted_prompts.h"
#include "platform/text_format.h"
#include "support/private_home.h"
#include "ui/editors/composite_dialog.h"
#include "ui/editors/macro_page.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"
#include "x_server.h"

namespace {

// Why real X input cannot be used here; empty when it can.
std::string skipReason;

constexpr std::uint16_t kPress = 0;
constexpr std::uint16_t kRelease = 1;
constexpr tavrinex::model::KeyCode kA = 0x1E, kB = 0x30, kC = 0x2E, kX = 0x2D, kZ = 0x2C;

std::string text(const char* key) {
    return tavrinex::GetText(key, tavrinex::GetLanguageIndex());
}

QString name(tavrinex::model::KeyCode key) {
    return QString::fromStdString(tavrinex::model::keyDisplayName(key));
}

// WCAG contrast of two colours.
double contrast(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

namespace tavrinex::ui {

using namespace composite;

class MacroEditorTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<Tavrinex_DlgComposite> editor_;
    std::uint64_t now_ = 1000;

    void setMacros(std::vector<model::MacroRecord> macros) {
        const model::LockedImage image = model::workingImage();
        image->macros = std::move(macros);
    }
    static model::MacroRecord macro(std::vector<model::MacroEvent> events) {
        model::MacroRecord m;
        m.name = u"one";
        m.macroId = 1;
        m.repeatCount = 1;
        m.events = std::move(events);
        return m;
    }
    // The editor on key A, on its macro page with the one macro chosen,
    // shown and active.
    void openOnMacro(std::vector<model::MacroEvent> events) {
        setMacros({macro(std::move(events))});
        KeyEditorRequest request;
        request.slot = 0x1E;
        request.buttonId = 1058;
        QVERIFY(editor_->open(request));
        editor_->onPageButton(kMacroPage);
        QCOMPARE(editor_->selectedMacro(), 0);
        editor_->show();
        editor_->raise();
        editor_->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
    }
    // Chooses `key` in the key cell of `row`, as the drop-down does.
    void chooseKey(int row, model::KeyCode key) {
        CReportCtrl* list = editor_->eventList();
        QVERIFY(list->startEdit(row, 0));
        auto* keys = qobject_cast<QComboBox*>(list->activeEditor());
        QVERIFY(keys != nullptr);
        const int entry = keys->findText(name(key));
        QVERIFY(entry >= 0);
        keys->setCurrentIndex(entry);
        QTest::keyClick(keys, Qt::Key_Return);
        QTRY_VERIFY(list->activeEditor() == nullptr);
    }
    QStringList shownKeys() const {
        QStringList keys;
        for (int row = 0; row < editor_->eventList()->itemCount(); ++row) {
            keys << editor_->eventList()->itemText(row, 0);
        }
        return keys;
    }
    // A key event as X delivers it (native scan code = input code + 8).
    void key(int code, bool press) {
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown,
                        Qt::NoModifier, static_cast<quint32>(code + 8), 0, 0);
        QApplication::sendEvent(editor_->keyField(), &event);
    }
    void tap(int code) {
        now_ += 30;
        key(code, true);
        now_ += 30;
        key(code, false);
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }

    void init() {
        openWindow();
        editor_ = std::make_unique<Tavrinex_DlgComposite>(*window_, *prompts_);
        editor_->setClock([this] { return now_; });
        startWindow(editor_.get());
        window_->show();
        QCOMPARE(device::GetCurrentProfile(), 0);
    }

    void cleanup() { closeWindowAndEditor(editor_); }

    // Z↓ A↓ A↑ Z↑ Z↓: the first Z press pairs with the Z release, the A
    // release with the A press; the last Z press has no release.
    void aChangedKeyTakesItsPartnerToTheKeyboard() {
        openOnMacro({{10, kZ, kPress},
                     {10, kA, kPress},
                     {10, kA, kRelease},
                     {10, kZ, kRelease},
                     {10, kZ, kPress}});
        chooseKey(0, kX);  // a press: its release follows
        QCOMPARE(shownKeys(), (QStringList{name(kX), name(kA), name(kA), name(kX), name(kZ)}));
        chooseKey(2, kB);  // a release: its press goes with it
        QCOMPARE(shownKeys(), (QStringList{name(kX), name(kB), name(kB), name(kX), name(kZ)}));
        chooseKey(4, kC);  // no partner: alone
        QCOMPARE(shownKeys(), (QStringList{name(kX), name(kB), name(kB), name(kX), name(kC)}));

        QTest::mouseClick(editor_->button(kOk), Qt::LeftButton);
        QCOMPARE(editor_->openCount(), 0);
        QVERIFY(window_->changesPending());
        window_->onApply();
        QTRY_VERIFY(!window_->changesPending());
        const std::vector<model::MacroRecord> stored =
            model::decodeMacroArea(keyboard_->area(HIDSERV_AREA_MACROS));
        QCOMPARE(stored.size(), std::size_t{1});
        QCOMPARE(stored[0].events, (std::vector<model::MacroEvent>{{10, kX, kPress},
                                                                   {10, kB, kPress},
                                                                   {10, kB, kRelease},
                                                                   {10, kX, kRelease},
                                                                   {10, kC, kPress}}));
    }

    // The key drop-down: a short list, not a strip as tall as the screen,
    // and wide enough for every name.
    void theKeyDropDownIsAShortListWideEnoughForItsNames() {
        openOnMacro({{0, kA, kPress}});
        QVERIFY(editor_->eventList()->startEdit(0, 0));
        auto* keys = qobject_cast<QComboBox*>(editor_->eventList()->activeEditor());
        QVERIFY(keys != nullptr);
        keys->showPopup();
        QWidget* popup = keys->view()->window();
        QTRY_VERIFY(popup->isVisible());
        const int row = keys->view()->sizeHintForRow(0);
        QVERIFY2(popup->height() <= 17 * row,
                 qPrintable(QString("%1 px for rows of %2").arg(popup->height()).arg(row)));
        QVERIFY(popup->height() >= 10 * row);
        const QFontMetrics metrics(keys->view()->font());
        int widest = 0;
        for (int i = 0; i < keys->count(); ++i) {
            widest = std::max(widest, metrics.horizontalAdvance(keys->itemText(i)));
        }
        QVERIFY2(
            keys->view()->viewport()->width() > widest,
            qPrintable(QString("%1 px for %2").arg(keys->view()->viewport()->width()).arg(widest)));
        keys->hidePopup();
    }

    // Dark like the skin, with text that reads on it, in plain and selected
    // rows; no key name cut.
    void theEventListIsReadableAndShowsWholeKeyNames() {
        model::KeyCode numEnter = 0;
        for (std::uint16_t i = 0; i < 107; ++i) {
            if (model::keyNameFromListIndex(i) == "Num Enter") {
                numEnter = model::keyCodeFromListIndex(i);
            }
        }
        QVERIFY(numEnter != 0);
        openOnMacro({{0, numEnter, kPress}, {0, numEnter, kRelease}});
        CReportCtrl* list = editor_->eventList();
        QCOMPARE(list->itemText(0, 0), QString("Num Enter"));
        list->selectItem(1);
        const QImage image = list->viewport()->grab().toImage();
        for (int row : {0, 1}) {
            const QRect cell =
                list->visualRect(list->model()->index(row, 0)).adjusted(1, 1, -1, -1);
            const QColor background = image.pixelColor(cell.right() - 1, cell.center().y());
            double best = 1;
            for (int x = cell.left(); x < cell.right(); ++x) {
                for (int y = cell.top(); y < cell.bottom(); ++y) {
                    best = std::max(best, contrast(background, image.pixelColor(x, y)));
                }
            }
            QVERIFY2(best >= 4.5, qPrintable(QString("row %1: contrast %2").arg(row).arg(best)));
            if (row == 0) {
                QVERIFY2(background.lightness() < 80, qPrintable(background.name()));
            }
        }
        const QFontMetrics metrics(list->font());
        for (std::uint16_t i = 0; i < 107; ++i) {
            const QString key = QString::fromStdString(model::keyNameFromListIndex(i));
            QVERIFY2(metrics.horizontalAdvance(key) + 8 <= list->columnWidth(0), qPrintable(key));
        }
        const int shown = list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2);
        QVERIFY(shown <= list->viewport()->width());
    }

    // Real X keys: End, Backspace and 5 make 5, not 15; the field is put
    // right to 1–255 when the typing ends.
    void theRepeatFieldTakesWhatIsTyped_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("5") << QStringList{"End", "BackSpace", "5"} << "5"
                           << "5";
        QTest::newRow("emptied") << QStringList{"End", "BackSpace"} << ""
                                 << "1";
        QTest::newRow("0") << QStringList{"End", "BackSpace", "0"} << "0"
                           << "1";
        QTest::newRow("300") << QStringList{"End", "BackSpace", "3", "0", "0"} << "300"
                             << "255";
    }
    void theRepeatFieldTakesWhatIsTyped() {
        if (!skipReason.empty()) {
            QSKIP(skipReason.c_str());
        }
        QFETCH(QStringList, keys);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        openOnMacro({{0, kA, kPress}});
        QVERIFY(QTest::qWaitForWindowActive(editor_.get()));
        QLineEdit* repeat = editor_->repeatField();
        QCOMPARE(repeat->text(), QString("1"));
        const QPoint at = repeat->mapToGlobal(repeat->rect().center());
        QVERIFY(tavrinex::testing::x11::clickAt(at.x(), at.y()));
        QTRY_VERIFY(repeat->hasFocus());
        std::vector<std::string> command{"xdotool", "key", "--delay", "20"};
        for (const QString& k : keys) {
            command.push_back(k.toStdString());
        }
        QVERIFY(tavrinex::testing::x11::run(command));
        QTRY_COMPARE(repeat->text(), typed);
        QTest::qWait(100);  // nothing puts it right while the field is being typed in
        QCOMPARE(repeat->text(), typed);
        QVERIFY(editor_->applyEnabled());
        QVERIFY(tavrinex::testing::x11::run({"xdotool", "key", "Return"}));
        QTRY_COMPARE(repeat->text(), kept);
        QCOMPARE(editor_->macroPage().repeatCount(), kept.toInt());
    }

    // Recording shows how many events the macro holds; the one that fills
    // it stops the recording with a message, and later keys are not taken.
    void recordingShowsItsCountAndStopsWhenTheMacroIsFull() {
        std::vector<model::MacroEvent> events;
        for (int i = 0; i < 998; ++i) {
            events.push_back({10, kA, kPress});
            events.push_back({10, kA, kRelease});
        }
        openOnMacro(events);
        const QLabel* count = editor_->macroPage().eventCount();
        QVERIFY(!count->isVisible());
        editor_->eventList()->selectItem(1995);
        editor_->onRecord();
        QVERIFY(editor_->recording());
        QVERIFY(count->isVisible());
        QCOMPARE(count->text().toStdString(),
                 platform::formatText(text("MACRO_RECORD_COUNT"), 1996));
        tap(48);  // B
        QCOMPARE(count->text().toStdString(),
                 platform::formatText(text("MACRO_RECORD_COUNT"), 1998));
        QVERIFY(editor_->recording());
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        tap(46);  // C: the 1999th and 2000th events
        QVERIFY(!editor_->recording());
        QVERIFY(!editor_->button(kRecord)->isChecked());
        QVERIFY(!count->isVisible());
        QTRY_COMPARE(prompts_->messageTexts().size(), std::size_t{1});
        QCOMPARE(prompts_->messageTexts().back(),
                 platform::formatText(text("MACRO_RECORD_FULL"), 2000));
        tap(32);  // D: not recording any more
        QCOMPARE(editor_->events().size(), std::size_t{2000});
        QCOMPARE(editor_->events()[1999], (model::MacroEvent{10, kC, kRelease}));
        QCOMPARE(editor_->events()[1996].key, kB);
    }

    // A key held when the macro fills (or when the recording is stopped) gets
    // its release recorded: a macro never leaves a key down when it plays.
    void aKeyHeldAtTheEndIsReleasedInTheMacro() {
        constexpr int kLeftShift = 42;
        std::vector<model::MacroEvent> events;
        for (int i = 0; i < 998; ++i) {
            events.push_back({10, kA, kPress});
            events.push_back({10, kA, kRelease});
        }
        openOnMacro(events);
        editor_->eventList()->selectItem(1995);
        editor_->onRecord();
        key(kLeftShift, true);
        tap(48);  // B: its press and release fit beside Shift's release
        QVERIFY(editor_->recording());
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        tap(46);  // C: no room for it and Shift's release
        QVERIFY(!editor_->recording());
        QTRY_COMPARE(prompts_->messageTexts().size(), std::size_t{1});
        key(kLeftShift, false);
        QCOMPARE(editor_->events().size(), std::size_t{2000});
        const std::vector<model::MacroEvent> tail(editor_->events().end() - 4,
                                                  editor_->events().end());
        QCOMPARE(tail[0].key, model::KeyCode{0x2A});
        QCOMPARE(tail[0].action, kPress);
        QCOMPARE(tail[1].key, kB);
        QCOMPARE(tail[2].key, kB);
        QCOMPARE(tail[3].key, model::KeyCode{0x2A});
        QCOMPARE(tail[3].action, kRelease);
    }

    void aKeyHeldWhenTheRecordingStopsIsReleasedInTheMacro() {
        constexpr int kLeftShift = 42;
        openOnMacro({});
        editor_->onRecord();
        key(kLeftShift, true);
        editor_->onRecord();
        key(kLeftShift, false);
        QCOMPARE(editor_->events().size(), std::size_t{2});
        QCOMPARE(editor_->events()[1].action, kRelease);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    tavrinex::testing::x11::XServer server;
    skipReason = tavrinex::testing::x11::useOwnXServer(server);
    int result = 1;
    {
        QApplication app(argc, argv);
        tavrinex::ui::MacroEditorTest tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    tavrinex::testing::x11::stop(server.pid);
    return result;
}

#include "macro_editor_x11_test.moc"
