// The key editor on the real main window and the virtual keyboard: opening
// and placing, the key capture with Linux key events, the macro page and
// its recorder (on a clock the test sets), the in-place edits, Apply, OK
// and Cancel, and one change per page carried to the keyboard.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "app/profile_storage.h"
#include "device/command_set.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"
#include "model/config_image.h"
#include "model/key_function.h"
#include "model/macro_area.h"
#include "platform/scripted_prompts.h"
#include "platform/text_format.h"
#include "support/private_home.h"
#include "ui/controls/dialog_embedding.h"
#include "ui/editors/composite_dialog.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

using namespace composite;

// Linux input codes of the keys the tests press.
constexpr int kKeyA = 30;
constexpr int kKeyB = 48;
constexpr int kKeyC = 46;
constexpr int kKeyLeftCtrl = 29;
// For plain keys the model's code is the same number (30 is 0x1E, 48 is 0x30, 79 is 0x4F). The
// others are translated by the editor: 97 becomes 0x11D, 99 becomes 0x137, 125 becomes 0x15B and
// 127 becomes 0x15D.
constexpr int kKeyRightCtrl = 97;
constexpr int kKeyPrintScreen = 99;
constexpr int kKeyMute = 113;
constexpr int kKeyVolumeUp = 115;
constexpr int kKeyLeftMeta = 125;
constexpr int kKeyRightMeta = 126;
constexpr int kKeyMenu = 127;
constexpr int kKeyPad1 = 79;

// The values of MacroEvent::action, and the order of the two entries in the action cell's list:
// index 0 is a press, index 1 a release.
constexpr std::uint16_t kPress = 0;
constexpr std::uint16_t kRelease = 1;

// Looks the text up in the current language at each call, so the comparisons hold whichever
// language is set.
std::string text(const char* key) {
    return GetText(key, GetLanguageIndex());
}

// Fields not given here, such as repeatCount and isNew, keep the defaults of MacroRecord.
model::MacroRecord macro(const char16_t* name, std::uint16_t id,
                         std::vector<model::MacroEvent> events = {}) {
    model::MacroRecord m;
    m.name = name;
    m.macroId = id;
    m.events = std::move(events);
    return m;
}

// Sees the key events that the editor let through to `target`.
class KeySpy : public QObject {
  public:
    // The spy does not own the target; it compares the pointer and never deletes it.
    explicit KeySpy(QObject* target) : target_(target) {}
    // Counts presses and releases alike, so one tap that gets through adds 2.
    int seen = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The spy sits on the application and so sees events of every widget. Qt also offers an
        // unaccepted key event to the parents in turn; checking the receiver counts it once.
        if (watched == target_ &&
            (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            ++seen;
        }
        // Returning false lets the event go on, so counting does not change what the target
        // receives.
        return false;
    }

  private:
    QObject* target_;
};

}  // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of its _data
// function. Window and editor are therefore new for every row, while the virtual keyboard started
// in initTestCase() serves the whole run.
class CompositeDialogTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<Tavrinex_DlgComposite> editor_;
    // The time in milliseconds that the editor's clock returns. It stands still until a test
    // advances it, so a recorded pause is exactly the sum of the steps added between two keys.
    std::uint64_t now_ = 0;

    // A key event as X11 delivers it: native scan code = input code + 8.
    // A time of 0 is an event without the window system's time.
    void key(int code, bool press, bool autoRepeat = false, bool numLock = false,
             quint64 time = 0) {
        // Qt::Key_unknown and an empty text leave the native scan code as the only thing that
        // tells which key it is: kKeyA, 30, arrives as 38. Num Lock travels in the native
        // modifiers.
        QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown,
                        Qt::NoModifier, static_cast<quint32>(code + 8), 0,
                        numLock ? kNumLockModifier : 0, QString(), autoRepeat);
        event.setTimestamp(time);
        // sendEvent() delivers at once and passes the application's event filters, so the editor
        // has handled the key when this returns.
        QApplication::sendEvent(editor_->keyField(), &event);
    }
    void tap(int code) {
        key(code, true);
        key(code, false);
    }
    // For a plain key the slot equals its key code (0x1E for A), while buttonId names the main
    // window's button that the editor is placed beside. macroOnly keeps its default.
    KeyEditorRequest onKey(std::uint16_t slot, int buttonId) {
        KeyEditorRequest request;
        request.slot = slot;
        request.buttonId = buttonId;
        return request;
    }
    // Returns a copy, so the result stays valid after the locked image is given up at the end of
    // the call. A test has to call this again to see a later change.
    model::KeyFunctionRecord record(int profile, std::uint16_t slot) {
        const model::LockedImage image = model::workingImage();
        return image->profileBlock(profile)[slot];
    }
    // The type goes in as its stored number; the tests use 0 for Default, 4 for PlayMacro and 7
    // for Media. The record's extra field is left as it was.
    void setRecord(int profile, std::uint16_t slot, std::uint16_t type, std::uint32_t value) {
        const model::LockedImage image = model::workingImage();
        model::KeyFunctionRecord& r = image->profileBlock(profile)[slot];
        r.type = type;
        r.value = value;
    }
    // Replaces the whole list. The tests call it before openMacroPage(), because the editor works
    // on its own copies of the macros and a later change here would not be what it edits.
    void setMacros(std::vector<model::MacroRecord> macros) {
        const model::LockedImage image = model::workingImage();
        image->macros = std::move(macros);
    }
    std::vector<model::MacroRecord> workingMacros() {
        const model::LockedImage image = model::workingImage();
        return image->macros;
    }
    // The default slot 0x2E is the C key, which most macro tests leave otherwise unused. A failed
    // check in here returns from this helper alone; the test is marked as failed but its next line
    // still runs.
    void openMacroPage(std::uint16_t slot = 0x2E, int buttonId = 1045) {
        QVERIFY(editor_->open(onKey(slot, buttonId)));
        editor_->onPageButton(kMacroPage);
        // Turning to the page is enough to make PlayMacro the pending function, even before a
        // macro is picked.
        QCOMPARE(editor_->pendingType(), model::KeyFunctionType::PlayMacro);
    }
    // Ends a pause edit of `row` with `typed`.
    void editPause(int row, const QString& typed) {
        // Column 2 is the pause; column 0 is the key and column 1 the action.
        QVERIFY(editor_->eventList()->startEdit(row, 2));
        auto* field = qobject_cast<QLineEdit*>(editor_->eventList()->activeEditor());
        QVERIFY(field != nullptr);
        // setText() replaces the old pause, where typed keys might be added to it.
        field->setText(typed);
        QTest::keyClick(field, Qt::Key_Return);
        // The cell's field goes away through the event loop, so the helper waits for that; a test
        // can then start the next edit or read the row straight away.
        QTRY_VERIFY(editor_->eventList()->activeEditor() == nullptr);
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        // Qt Test runs none of the test functions when initTestCase() fails, so they need not
        // check the keyboard again.
        QVERIFY(keyboard_ != nullptr);
    }

    void init() {
        openWindow();
        editor_ = std::make_unique<Tavrinex_DlgComposite>(*window_, *prompts_);
        // The lambda reads now_ at each call, so a test moves the editor's time just by adding to
        // the member.
        editor_->setClock([this] { return now_; });
        startWindow(editor_.get());
        window_->show();
        // Set back for each test, so the time a previous recording ran up does not carry over.
        now_ = 1000;
        // The tests write and read their records in profile 0 and expect the editor to do the
        // same.
        QCOMPARE(device::GetCurrentProfile(), 0);
    }

    void cleanup() {
        // Lets a test end with the editor still open. The checks below then prove that closing
        // took both key hooks out; one left behind would go on catching the keys sent in the next
        // test.
        editor_->cancelIfOpen();
        QCOMPARE(editor_->openCount(), 0);
        QVERIFY(!editor_->captureHook().installed());
        QVERIFY(!editor_->recordHook().installed());
        closeWindowAndEditor(editor_);
    }

    void placementBesideTheKey_data() {
        QTest::addColumn<QRect>("key");
        QTest::addColumn<QPoint>("expected");
        // Screen 1000 × 800, editor 300 × 200.
        QTest::newRow("right and below") << QRect(100, 100, 50, 40) << QPoint(150, 140);
        // Below would end at 700 + 40 + 200 = 940, past 800, so the editor goes above: 700 − 200 =
        // 500.
        QTest::newRow("right and above") << QRect(100, 700, 50, 40) << QPoint(150, 500);
        // On the right it would end at 800 + 50 + 300 = 1150, past 1000, so it goes left: 800 −
        // 300 = 500.
        QTest::newRow("left and below") << QRect(800, 100, 50, 40) << QPoint(500, 140);
        QTest::newRow("left and above") << QRect(800, 700, 50, 40) << QPoint(500, 500);
        // The limit itself still counts as fitting: 650 + 50 + 300 is exactly 1000.
        QTest::newRow("exactly fits right") << QRect(650, 100, 50, 40) << QPoint(700, 140);
        // Neither side fits: right and below all the same.
        QTest::newRow("neither side") << QRect(250, 100, 500, 40) << QPoint(750, 140);
    }
    void placementBesideTheKey() {
        QFETCH(QRect, key);
        QFETCH(QPoint, expected);
        // A static function of three plain sizes, so the rule is tested without the real screen.
        // In the last row the right side ends at 750 + 300 = 1050 and the left would start at −50;
        // the result may thus reach 50 past the screen.
        QCOMPARE(Tavrinex_DlgComposite::placeBeside(key, QSize(300, 200), QSize(1000, 800)),
                 expected);
    }

    void placementInsideTheWindow_data() {
        QTest::addColumn<QRect>("key");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("expected");
        // The main window 1120 × 680 and the editor 620 × 476, as skinned.
        const QSize window(1120, 680);
        // Here 238 + 620 = 858 and 144 + 476 = 620 both stay inside. The furthest the editor's
        // corner can go is 1120 − 620 = 500 across and 680 − 476 = 204 down, which is where the
        // 500 and 204 in the later rows come from.
        QTest::newRow("F2: right and below fits")
            << QRect(200, 106, 38, 38) << window << QPoint(238, 144);
        // Below would end at 638 + 476 = 1114, past 680; above starts at 600 − 476 = 124, which
        // fits.
        QTest::newRow("a key low down: right and above fits")
            << QRect(116, 600, 38, 38) << window << QPoint(154, 124);
        // The right side would end at 938 + 620 = 1558, past 1120; the left starts at 900 − 620 =
        // 280.
        QTest::newRow("right of the window: left and below fits")
            << QRect(900, 106, 38, 38) << window << QPoint(280, 144);
        // Neither below nor above fits: beside the key, as low as it fits.
        QTest::newRow("Caps Lock: right of it")
            << QRect(116, 253, 69, 38) << window << QPoint(185, 204);
        // The right side would end at 742 + 620 = 1362, so it goes left to 651 − 620 = 31. Below
        // ends at 767 and above starts at −223, so the height is the lowest that fits, 204.
        QTest::newRow("Enter: left of it") << QRect(651, 253, 91, 38) << window << QPoint(31, 204);
        // Neither side fits either: as near as the window allows.
        QTest::newRow("a key in the middle")
            << QRect(540, 253, 38, 38) << window << QPoint(500, 204);
        // 500 − 620 and 400 − 476 are negative. The corner is held at 0, so the editor's top left
        // stays in view and the overhang is at the right and bottom.
        QTest::newRow("a window smaller than the editor")
            << QRect(100, 100, 38, 38) << QSize(500, 400) << QPoint(0, 0);
    }
    void placementInsideTheWindow() {
        QFETCH(QRect, key);
        QFETCH(QSize, area);
        QFETCH(QPoint, expected);
        const QSize editor(620, 476);
        const QPoint placed = Tavrinex_DlgComposite::placeWithin(key, editor, area);
        QCOMPARE(placed, expected);
        // Whatever fits beside the key is where it goes on screen too.
        const QPoint beside = Tavrinex_DlgComposite::placeBeside(key, editor, area);
        // Ties the two rules together: placeWithin() may differ from placeBeside() only where the
        // latter would leave the area, so a key opens its editor at the same side in both modes.
        if (QRect(QPoint(0, 0), area).contains(QRect(beside, editor))) {
            QCOMPARE(placed, beside);
        }
    }

    // Where the program cannot place its windows (Wayland) the editor shows
    // inside the main window: beside the key by the rule above, the macro
    // editor centred, and modal — the window behind takes no click, and
    // neither the keys the editor lets through (Alt+F4 would close the
    // window) nor Tab leave it.
    void insideTheWindowTheEditorIsPlacedBesideTheKeyAndModal() {
        // The assignment below destroys the editor made in init(), so the window has to let go of
        // its pointer first.
        window_->setKeyEditor(nullptr);
        // The window is given as the third argument too and ends up as the parent. The unique_ptr
        // still owns the editor, so it has to be destroyed before the window is.
        editor_ = std::make_unique<Tavrinex_DlgComposite>(*window_, *prompts_, window_.get());
        auto* embedding = new DialogEmbedding(*editor_);
        window_->setKeyEditor(editor_.get());
        // A window shown again does not show (and open) the editor in it.
        window_->hide();
        // Qt shows the children of a window along with it unless they were hidden explicitly,
        // which is why an embedded editor needs this check.
        window_->show();
        QVERIFY(!editor_->isVisible());
        QCOMPARE(editor_->openCount(), 0);
        QVERIFY(editor_->open(onKey(0x1E, 1058)));
        QVERIFY(!editor_->isWindow());
        QCOMPARE(editor_->parentWidget(), window_.get());
        const QRect a = window_->control(1058)->geometry();
        // Inside the window both the key's geometry and the editor's position are in window
        // coordinates, so nothing is mapped to the screen as it is for the separate editor.
        QCOMPARE(editor_->pos(),
                 Tavrinex_DlgComposite::placeWithin(a, editor_->size(), window_->size()));
        QVERIFY(!editor_->geometry().intersects(a));
        QVERIFY(window_->rect().contains(editor_->geometry()));
        QVERIFY(embedding->shield()->isVisible());
        QCOMPARE(embedding->shield()->geometry(), window_->rect());

        // A click on the window's minimise button, above the editor, goes
        // to the shield.
        QWidget* minimise = window_->control(id::kMinimize);
        QVERIFY(!editor_->geometry().intersects(minimise->geometry()));
        QSignalSpy minimised(qobject_cast<QAbstractButton*>(minimise), &QAbstractButton::clicked);
        const QPoint onMinimise = minimise->geometry().center();
        // childAt() returns the topmost child at the point, so this proves the shield lies over
        // the button in the stacking order.
        QCOMPARE(window_->childAt(onMinimise), embedding->shield());
        // The click goes to the native window and Qt looks for the widget under it. Sent to the
        // button itself, it would bypass the shield and prove nothing.
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, onMinimise);
        QCOMPARE(minimised.size(), 0);
        const QPoint onOk =
            editor_->mapTo(window_.get(), editor_->button(kOk)->geometry().center());
        // The editor has to lie above the shield in turn, or its own buttons would take no click
        // either.
        QCOMPARE(window_->childAt(onOk), editor_->button(kOk));

        // Keys: Alt+F4 on the OK button goes nowhere; Tab goes round the
        // editor's own controls.
        editor_->onPageButton(kMediaPage);
        editor_->button(kOk)->setFocus();
        QSignalSpy exits(window_.get(), &CTavrinexDlg::exitRequested);
        QTest::keyClick(editor_->button(kOk), Qt::Key_F4, Qt::AltModifier);
        QVERIFY(window_->isVisible());
        QVERIFY(editor_->isVisible());
        QCOMPARE(exits.size(), 0);
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Checked after each Tab, so the message names the step at which the focus left the
            // editor.
            QVERIFY2(editor_->isAncestorOf(QApplication::focusWidget()), std::to_string(i).c_str());
        }

        // Dragged by its background, it stays whole inside the window.
        editor_->move(window_->width(), -50);
        QVERIFY(window_->rect().contains(editor_->geometry()));

        QTest::mouseClick(editor_->button(kCancel), Qt::LeftButton);
        QCOMPARE(editor_->openCount(), 0);
        QVERIFY(!embedding->shield()->isVisible());
        // The same click as before now reaches the button. This shows that the shield had stopped
        // it earlier, and not a wrong position.
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {}, onMinimise);
        QCOMPARE(minimised.size(), 1);
        // The click really minimised the window, so it is brought back before the editor opens in
        // it again.
        window_->showNormal();

        KeyEditorRequest macros;
        macros.slot = 0x108;
        macros.buttonId = Tavrinex_DlgComposite::kMacroButtonId;
        macros.macroOnly = true;
        QVERIFY(editor_->open(macros));
        // With the sizes used in placementInsideTheWindow() this is (1120 − 620) / 2 = 250 and
        // (680 − 476) / 2 = 102. The centre is that of the window, where the separate editor takes
        // the screen's.
        QCOMPARE(editor_->pos(), QPoint((window_->width() - editor_->width()) / 2,
                                        (window_->height() - editor_->height()) / 2));
    }

    void theMacroButtonOpensCentredOnTheMacroPageAndOkBindsG9() {
        setMacros({macro(u"first", 3), macro(u"second", 8)});
        // Set as the last step before OK. A check that fails inside the lambda leaves just the
        // lambda, and this flag then shows that it did not get to its end.
        bool checked = false;
        // The click on the macro button below does not return until the editor is closed. The
        // checks are therefore queued first and run in the event loop that the open editor spins.
        QTimer::singleShot(0, editor_.get(), [&] {
            QCOMPARE(editor_->openCount(), 1);
            QCOMPARE(int{editor_->request().slot}, 0x108);  // G9 of bank A
            QVERIFY(editor_->request().macroOnly);
            QCOMPARE(editor_->pendingType(), model::KeyFunctionType::PlayMacro);
            const QSize screen = window_->screen()->size();
            QCOMPARE(editor_->pos(), QPoint((screen.width() - editor_->width()) / 2,
                                            (screen.height() - editor_->height()) / 2));
            for (int id : {kKeyPage, kMediaPage, kFunctionPage, kClear, kTitle}) {
                QVERIFY2(!editor_->button(id)->isEnabled(), std::to_string(id).c_str());
            }
            QVERIFY(editor_->button(kKeyPage)->text().isEmpty());
            QVERIFY(editor_->button(kMacroPage)->isChecked());
            QVERIFY(!editor_->control(kKeyLabel)->isVisible());
            QVERIFY(editor_->macroList()->isVisible());
            QVERIFY(!editor_->keyField()->isVisible());
            // A position in the list, not a macro id.
            QCOMPARE(editor_->selectedMacro(), 0);
            // Nothing has changed yet: the first macro is merely preselected.
            QVERIFY(!editor_->applyEnabled());
            editor_->onMacroSelected(1);
            // Setting the text is enough; OK reads the field itself, without onRepeatEdited()
            // being called.
            editor_->repeatField()->setText("3");
            checked = true;
            // OK closes the editor, which ends its event loop and lets the click on the macro
            // button return.
            QTest::mouseClick(editor_->button(kOk), Qt::LeftButton);
        });
        QTest::mouseClick(window_->button(id::kMacro), Qt::LeftButton);
        QVERIFY(checked);
        QCOMPARE(editor_->openCount(), 0);
        QVERIFY(!editor_->isVisible());
        const model::KeyFunctionRecord g9 = record(0, 0x108);
        QCOMPARE(g9.kind(), model::KeyFunctionType::PlayMacro);
        // The record holds the macro's id, not its place in the list: entry 1 was picked and its
        // id is 8. The extra field takes the repeat count.
        QCOMPARE(g9.value, 8u);
        QCOMPARE(g9.extra, std::uint16_t{3});
        // OK writes to the working image and marks the window as changed; the keyboard gets
        // nothing before the window's Apply.
        QVERIFY(window_->changesPending());
    }

    void aKeyOpensBesideItsButtonOnThePageOfItsFunction() {
        setRecord(0, 0x1E, 7, 5);  // A: multimedia 5
        QVERIFY(editor_->open(onKey(0x1E, 1058)));
        QWidget* a = window_->control(1058);
        // The separate editor is placed in screen coordinates, so the button's corner has to be
        // mapped first.
        const QRect key(a->mapToGlobal(QPoint(0, 0)), a->size());
        QCOMPARE(editor_->pos(), Tavrinex_DlgComposite::placeBeside(key, editor_->size(),
                                                                    window_->screen()->size()));
        QVERIFY(editor_->mediaList()->isVisible());
        QCOMPARE(editor_->mediaList()->currentIndex(), 5);
        QVERIFY(editor_->button(kMediaPage)->isChecked());
        // The hook that swallows keys is in place on the key page and not on this one, so typing
        // works normally here.
        QVERIFY(!editor_->captureHook().installed());
        editor_->onPageButton(kKeyPage);
        QVERIFY(editor_->captureHook().installed());
        QVERIFY(editor_->keyField()->isVisible());
        // Switching the page alone changes the pending function, and that already counts as
        // something to apply.
        QVERIFY(editor_->applyEnabled());
    }

    void capturedKeysBecomeTheKeysFunction() {
        using T = model::KeyFunctionType;
        // One pass through the editor: act does the input, type and value are what OK should
        // store, field is what the key field should show. An empty field with a value other than 0
        // means the shown text is not compared.
        struct Case {
            const char* what;
            std::function<void(CompositeDialogTest&)> act;
            T type;
            std::uint32_t value;
            QString field;
        };
        // Choosing an entry gives a code at once, with no key pressed: entry 0 gives 0x171, entry
        // 1 gives 0x172 and entry 4 gives 0x162.
        auto mouse = [](CompositeDialogTest& t, int entry) {
            t.editor_->onMouseMode();
            t.editor_->mouseList()->setCurrentIndex(entry);
        };
        const Case cases[] = {
            {"another key", [](auto& t) { t.tap(kKeyB); }, T::KeyRemap, 0x30, "B"},
            {"the key's own key", [](auto& t) { t.tap(kKeyA); }, T::Default, 0x1E, "A"},
            {"nothing", [](auto&) {}, T::Default, 0, ""},
            {"cleared after a key",
             [](auto& t) {
                 t.tap(kKeyB);
                 t.editor_->onClear();
             },
             T::Default, 0, ""},
            {"releases and repeats are not keys",
             [](auto& t) {
                 // B's press alone sets the key. The release of C and its press marked as a repeat
                 // follow, and B has to survive both.
                 t.key(kKeyB, true);
                 t.key(kKeyC, false);
                 t.key(kKeyC, true, true);
             },
             T::KeyRemap, 0x30, "B"},
            {"right Ctrl", [](auto& t) { t.tap(kKeyRightCtrl); }, T::KeyRemap, 0x11D, "Right Ctrl"},
            {"pad 1 with Num Lock off is End", [](auto& t) { t.key(kKeyPad1, true, false, false); },
             T::KeyRemap, 0x04F, ""},
            {"pad 1 with Num Lock on", [](auto& t) { t.key(kKeyPad1, true, false, true); },
             T::KeyRemap, 0x04F, ""},
            {"Print Screen from its release", [](auto& t) { t.key(kKeyPrintScreen, false); },
             T::KeyRemap, 0x137, ""},
            {"a multimedia key passes", [](auto& t) { t.tap(kKeyVolumeUp); }, T::Default, 0, ""},
            {"mouse roll down", [mouse](auto& t) { mouse(t, 4); }, T::KeyRemap, 0x162, ""},
            {"typed keys are swallowed in mouse mode",
             [mouse](auto& t) {
                 mouse(t, 0);
                 // The mouse code of entry 0 has to stay; outside mouse mode this tap would have
                 // made the function 0x30.
                 t.tap(kKeyB);
             },
             T::KeyRemap, 0x171, ""},
            {"Win still fills the field in mouse mode",
             [mouse](auto& t) {
                 mouse(t, 1);
                 // Field and function part here: the field shows the Win key while OK still stores
                 // the mouse code 0x172.
                 t.key(kKeyLeftMeta, true);
             },
             T::KeyRemap, 0x172, "__WIN__"},
            {"right Win and Menu",
             [](auto& t) {
                 t.key(kKeyRightMeta, true);
                 // Each press replaces the one before, so Menu is what remains, not the right Win
                 // key.
                 t.key(kKeyMenu, true);
             },
             T::KeyRemap, 0x15D, "__MENU__"},
        };
        for (const Case& c : cases) {
            // The OK of the previous case wrote to this same record, so each case starts again
            // from Default.
            setRecord(0, 0x1E, 0, 0);
            QVERIFY(editor_->open(onKey(0x1E, 1058)));
            QVERIFY(editor_->keyField()->isVisible());
            QVERIFY(editor_->button(kKeyPage)->isChecked());
            c.act(*this);
            // The names of Win and Menu are looked up while the test runs; the table holds marks
            // for them instead of fixed texts.
            QString field = c.field;
            if (field == "__WIN__") {
                field = QString::fromStdString(model::keyDisplayName(0x15B));
            } else if (field == "__MENU__") {
                field = QString::fromStdString(model::keyDisplayName(0x15D));
            }
            // With a value of 0 an empty field is itself the expectation: nothing was captured, or
            // it was cleared.
            if (!field.isEmpty() || c.value == 0) {
                QVERIFY2(editor_->keyField()->text() == field, c.what);
            }
            editor_->onOk();
            const model::KeyFunctionRecord a = record(0, 0x1E);
            QVERIFY2(a.kind() == c.type, c.what);
            // For Default the value is not compared. The key's own key, 0x1E, ends up as Default
            // too, since remapping A to A changes nothing.
            if (c.type != T::Default) {
                QVERIFY2(a.value == c.value, c.what);
            }
        }
    }

    void multimediaKeysReachTheDesktopOtherKeysDoNot() {
        KeySpy spy(editor_->keyField());
        // Qt calls the filter that was installed last first. The spy therefore has to go in before
        // open() installs the capture hook; the other way round it would also count the keys that
        // the editor swallows.
        qApp->installEventFilter(&spy);  // runs after the editor's filter
        QVERIFY(editor_->open(onKey(0x1E, 1058)));
        tap(kKeyMute);
        QCOMPARE(spy.seen, 2);
        tap(kKeyB);
        key(kKeyLeftCtrl, false);
        // The count stands still although B was tapped and left Ctrl released: a release is
        // swallowed as well, even without its press.
        QCOMPARE(spy.seen, 2);
        QCOMPARE(editor_->capturedKey(), model::KeyCode{0x30});
        // On another page nothing is captured.
        editor_->onPageButton(kMediaPage);
        tap(kKeyC);
        // The two events of C get through, while the key captured before the page change is kept.
        QCOMPARE(spy.seen, 4);
        QCOMPARE(editor_->capturedKey(), model::KeyCode{0x30});
        qApp->removeEventFilter(&spy);
    }

    void deletingMacrosAsksWhenKeysUseThemAndApplyResetsThoseKeys() {
        setMacros({macro(u"one", 1), macro(u"two", 2), macro(u"three", 3), macro(u"four", 4),
                   macro(u"five", 5)});
        setRecord(0, 0x1E, 4, 5);   // A plays macro 5 in profile 0
        setRecord(2, 0x30, 4, 5);   // B in profile 2
        setRecord(0, 0x100, 4, 1);  // G1 of bank A plays macro 1
        setRecord(1, 0x20, 4, 3);   // D plays macro 3 in profile 1
        openMacroPage();
        // Macro 1 is used by G1 of this profile: asked, and No keeps it.
        editor_->onMacroSelected(0);
        // The answer has to be lined up before the call, because the question is asked and
        // answered inside onDeleteMacro().
        prompts_->answerMessage(platform::PromptAnswer::No);
        editor_->onDeleteMacro();
        QCOMPARE(prompts_->messageTexts().back(), text("MACRO_DELETE_CONFIRM_OF_KEYS"));
        QCOMPARE(prompts_->shown().back().message.defaultButton, 1);
        QCOMPARE(editor_->macroCopies().size(), std::size_t{5});
        // Macro 5: Yes deletes; the one before it is selected.
        editor_->onMacroSelected(4);
        // Macro 5 is used by A here and by B in profile 2. Its last place in the list is gone
        // after the deletion, so the selection moves back from 4 to 3.
        prompts_->answerMessage(platform::PromptAnswer::Yes);
        editor_->onDeleteMacro();
        QCOMPARE(editor_->macroCopies().size(), std::size_t{4});
        QCOMPARE(editor_->selectedMacro(), 3);
        // A new macro takes id 5; deleting a new one asks nothing.
        editor_->onAddMacro();
        editor_->onAddMacro();
        // A new macro takes the lowest free id: with 1 to 4 left in the list these are 5 and then
        // 6. The id of a deleted macro is thus used again at once.
        QCOMPARE(editor_->macroCopies().at(4).macroId, std::uint16_t{5});
        QCOMPARE(editor_->macroCopies().at(5).macroId, std::uint16_t{6});
        const std::size_t asked = prompts_->shown().size();
        // Deletes the macro with id 6, which was added last and is still selected.
        editor_->onDeleteMacro();
        QCOMPARE(prompts_->shown().size(), asked);
        editor_->onMacroSelected(4);
        editor_->onOk();
        // Keys of macro 5 fall back to their default in every profile; the
        // edited key plays the new macro 5.
        QCOMPARE(record(0, 0x1E).kind(), model::KeyFunctionType::Default);
        QCOMPARE(record(2, 0x30).kind(), model::KeyFunctionType::Default);
        QCOMPARE(record(0, 0x100).kind(), model::KeyFunctionType::PlayMacro);
        QCOMPARE(record(1, 0x20).kind(), model::KeyFunctionType::PlayMacro);
        const model::KeyFunctionRecord edited = record(0, 0x2E);
        QCOMPARE(edited.kind(), model::KeyFunctionType::PlayMacro);
        QCOMPARE(edited.value, 5u);
        const std::vector<model::MacroRecord> macros = workingMacros();
        // Four macros that were kept and one new one; OK also clears the new one's isNew mark.
        QCOMPARE(macros.size(), std::size_t{5});
        QCOMPARE(macros.back().macroId, std::uint16_t{5});
        QCOMPARE(macros.back().isNew, std::uint16_t{0});
    }

    void cancelLeavesTheWorkingMacrosAsTheyWere() {
        setMacros({macro(u"one", 1, {{0, 0x1E, kPress}})});
        // A full copy from before the editor opens; the comparison at the end covers names, ids
        // and events together.
        const std::vector<model::MacroRecord> before = workingMacros();
        openMacroPage();
        editor_->macroList()->lineEdit()->setText("renamed");
        editor_->onMacroNameTyped("renamed");
        QCOMPARE(editor_->macroList()->itemText(0), QString("renamed"));
        editor_->onAddMacro();
        // The recording is still running when Cancel comes, so the key just recorded has to be
        // dropped along with the rename and the added macro.
        editor_->onRecord();
        tap(kKeyC);
        editor_->onCancel();
        QCOMPARE(workingMacros(), before);
        QCOMPARE(record(0, 0x2E).kind(), model::KeyFunctionType::Default);
        QVERIFY(!window_->changesPending());
    }

    void typingRenamesTheSelectedMacroAsTyped() {
        setMacros({macro(u"Alpha", 1), macro(u"Beta", 2)});
        openMacroPage();
        editor_->onMacroSelected(1);
        QLineEdit* field = editor_->macroList()->lineEdit();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Typed as real keys, so each letter passes through the field's own signals. "Al" is where
        // an editable combo box would by default fill in "Alpha", and the macro would then take
        // that name.
        QTest::keyClicks(field, "Al");  // begins another name: not completed to it
        QCOMPARE(editor_->macroCopies()[1].name, std::u16string(u"Al"));
        QCOMPARE(editor_->macroList()->itemText(1), QString("Al"));
        QCOMPARE(editor_->macroCopies()[0].name, std::u16string(u"Alpha"));
        // Each letter also rewrites the entry's text in the list; that must not move the cursor
        // away from the end of what was typed.
        QCOMPARE(field->cursorPosition(), 2);
        QVERIFY(editor_->applyEnabled());
    }

    void typingANameWithoutMacrosMakesOne() {
        setMacros({});
        openMacroPage();
        // −1 stands for no selection. There is no macro to record into, so the record button is
        // off.
        QCOMPARE(editor_->selectedMacro(), -1);
        QVERIFY(!editor_->button(kRecord)->isEnabled());
        editor_->onMacroNameTyped("Hello");
        QCOMPARE(editor_->macroCopies().size(), std::size_t{1});
        QCOMPARE(editor_->macroCopies()[0].name, std::u16string(u"Hello"));
        // In an empty list the first free id is 1.
        QCOMPARE(editor_->macroCopies()[0].macroId, std::uint16_t{1});
        QCOMPARE(editor_->selectedMacro(), 0);
        QVERIFY(editor_->button(kRecord)->isEnabled());
        QVERIFY(editor_->applyEnabled());
    }

    void addingMacros() {
        // Candidate names that begin an existing name are skipped: with
        // "<prefix>12" there, "<prefix>1" and "<prefix>12" are both passed.
        const std::string prefix = text("MACRO_NEW_PREFIX");
        // Widens the prefix byte by byte, which relies on its text being plain ASCII.
        const std::u16string prefix16(prefix.begin(), prefix.end());
        setMacros({macro((prefix16 + u"12").c_str(), 1), macro(u"x", 3)});
        openMacroPage();
        editor_->onAddMacro();
        editor_->onAddMacro();
        // Candidate 1 is skipped because the taken name ending in 12 begins with it, so the first
        // new macro gets 2 and the next 3. The ids are counted on their own: 1 and 3 are taken, so
        // these get 2 and 4.
        QCOMPARE(editor_->macroCopies().at(2).name, prefix16 + u"2");
        QCOMPARE(editor_->macroCopies().at(3).name, prefix16 + u"3");
        QCOMPARE(editor_->macroCopies().at(2).macroId, std::uint16_t{2});
        QCOMPARE(editor_->macroCopies().at(3).macroId, std::uint16_t{4});
        QCOMPARE(editor_->macroCopies().at(3).repeatCount, std::uint8_t{1});
        QCOMPARE(editor_->selectedMacro(), 3);
        QCOMPARE(editor_->macroList()->currentText(), QString::fromStdString(prefix + "3"));
        // Closes the editor without keeping the two macros, so that it can open again on another
        // list.
        editor_->onCancel();

        // The 101st macro is refused with the limit in the message.
        std::vector<model::MacroRecord> full;
        for (std::uint16_t id = 1; id <= 100; ++id) {
            full.push_back(macro(u"m", id));
        }
        setMacros(full);
        openMacroPage();
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        editor_->onAddMacro();
        QCOMPARE(editor_->macroCopies().size(), std::size_t{100});
        QCOMPARE(prompts_->messageTexts().back(), platform::formatText(text("MACRO_ERR_MAX"), 100));
    }

    void recordingOneTapOfA_data() {
        QTest::addColumn<bool>("delays");
        QTest::addColumn<std::uint32_t>("pressPause");
        // With delays the pause is the time that passes between press and release, the 120 ms
        // below. Without them every pause becomes a fixed 50 ms, whatever the clock says.
        QTest::newRow("with delays") << true << 120u;
        QTest::newRow("without delays") << false << 50u;
    }
    void recordingOneTapOfA() {
        QFETCH(bool, delays);
        QFETCH(std::uint32_t, pressPause);
        setMacros({macro(u"one", 1)});
        // Has to be stored before the page opens, since the editor reads the option then. Its key
        // in the section is the option's text in the current language, hence the lookup here too.
        WriteProfileString(appShared().keyStore.get(), "PROFILES",
                           text("MACRO_ACTION_RECORD_DELAY"), delays ? "1" : "0");
        openMacroPage();
        QCOMPARE(editor_->recordDelays(), delays);
        editor_->onRecord();
        QVERIFY(editor_->recording());
        QVERIFY(editor_->button(kRecord)->isChecked());
        QVERIFY(!editor_->button(kAddMacro)->isEnabled());
        QVERIFY(!editor_->macroList()->isEnabled());
        now_ += 700;  // not kept: the list was empty
        key(kKeyA, true);
        now_ += 120;
        key(kKeyA, false);
        editor_->onRecord();
        QVERIFY(!editor_->recording());
        QVERIFY(editor_->button(kAddMacro)->isEnabled());
        // A row's pause is the wait after it, until the next row. The press therefore carries the
        // 120 ms, and the last row has nothing to wait for and gets 0.
        QCOMPARE(editor_->events(),
                 (std::vector<model::MacroEvent>{{pressPause, 0x1E, kPress}, {0, 0x1E, kRelease}}));
        QCOMPARE(editor_->eventList()->itemText(0, 2), QString::number(pressPause));
        QCOMPARE(editor_->eventList()->itemText(1, 1), QString("  ↑"));
        // The selection follows the recording to its newest row, where further events would be
        // added.
        QCOMPARE(editor_->eventList()->selectedItem(), 1);
    }

    void recordingIntoTheMiddleOfAMacro() {
        setMacros(
            {macro(u"one", 1, {{100, 0x2D, kPress}, {200, 0x2D, kRelease}, {0, 0x15, kPress}})});
        WriteProfileString(appShared().keyStore.get(), "PROFILES",
                           text("MACRO_ACTION_RECORD_DELAY"), "1");
        openMacroPage();
        QCOMPARE(editor_->eventList()->itemCount(), 3);
        // New events go in after the selected row, here between the press and the release of 0x2D.
        editor_->eventList()->selectItem(0);
        editor_->onRecord();
        now_ += 30;
        key(kKeyA, true);
        now_ += 40;
        key(kKeyA, false);
        editor_->onPageButton(kFunctionPage);  // stops the recording
        QVERIFY(!editor_->recording());
        // The 30 ms before A's press replace the pause of the selected row. Its old 100 moves to
        // the last inserted row, A's release, so the wait before the old second row stays 100. The
        // rows after it are untouched.
        QCOMPARE(editor_->events(), (std::vector<model::MacroEvent>{{30, 0x2D, kPress},
                                                                    {40, 0x1E, kPress},
                                                                    {100, 0x1E, kRelease},
                                                                    {200, 0x2D, kRelease},
                                                                    {0, 0x15, kPress}}));
        QCOMPARE(editor_->eventList()->itemText(0, 2), QString("30"));
        QCOMPARE(editor_->eventList()->itemText(2, 2), QString("100"));
    }

    void recordingHeldKeysWinKeysAndPrintScreen() {
        setMacros({macro(u"one", 1, {{0, 0x2D, kPress}})});
        WriteProfileString(appShared().keyStore.get(), "PROFILES",
                           text("MACRO_ACTION_RECORD_DELAY"), "1");
        KeySpy spy(editor_->keyField());
        qApp->installEventFilter(&spy);
        openMacroPage();
        editor_->eventList()->selectItem(0);
        editor_->onRecord();
        // Held A: one press however long.
        now_ += 10;
        key(kKeyA, true);
        for (int i = 0; i < 3; ++i) {
            // Three rounds of 30 ms and the 10 ms before the real release make up the 100 ms
            // expected for A's press.
            now_ += 30;
            key(kKeyA, false, true);  // X repeats a held key as release and press
            key(kKeyA, true, true);
        }
        now_ += 10;
        key(kKeyA, false);
        // Held left Win: one press; recorded as the Win key.
        now_ += 10;
        key(kKeyLeftMeta, true);
        // This press is not marked as a repeat; it has to be dropped because the key is already
        // held.
        key(kKeyLeftMeta, true);
        now_ += 10;
        key(kKeyLeftMeta, false);
        // A multimedia key is not recorded and reaches the desktop.
        tap(kKeyVolumeUp);
        // The tap of volume up, press and release, is all that got through; the keys recorded so
        // far were swallowed.
        QCOMPARE(spy.seen, 2);
        // Print Screen reports only its release: the press comes before it
        // with a pause of 2 ms for the row before.
        now_ += 5;
        key(kKeyPrintScreen, true);
        now_ += 20;
        // The press sent 20 ms earlier is ignored. The 5 + 20 ms since the Win key's release
        // become the pause of the added press, 25, while that release gets the fixed 2.
        key(kKeyPrintScreen, false);
        editor_->onRecord();
        qApp->removeEventFilter(&spy);
        QCOMPARE(editor_->events(), (std::vector<model::MacroEvent>{{10, 0x2D, kPress},
                                                                    {100, 0x1E, kPress},
                                                                    {10, 0x1E, kRelease},
                                                                    {10, 0x15B, kPress},
                                                                    {2, 0x15B, kRelease},
                                                                    {25, 0x137, kPress},
                                                                    {0, 0x137, kRelease}}));
    }

    // X marks a held key's release-and-press pair as a repeat only when the
    // press is already queued; unmarked, the pair still shares its time.
    void unmarkedRepeatsOfAHeldKey_data() {
        QTest::addColumn<quint64>("pressTime");
        QTest::addColumn<int>("presses");
        QTest::newRow("same time: still held") << quint64{5000} << 1;
        QTest::newRow("later: pressed again") << quint64{5001} << 2;
    }
    void unmarkedRepeatsOfAHeldKey() {
        QFETCH(quint64, pressTime);
        QFETCH(int, presses);
        setMacros({macro(u"one", 1)});
        openMacroPage();
        editor_->onRecord();
        // The last argument is the window system's time, which decides here; now_ does not move in
        // this test.
        key(kKeyA, true, false, false, 4000);
        key(kKeyA, false, false, false, 5000);
        // At 5000, the time of the release before it, this press is a repeat and both are dropped,
        // leaving one press and one release. At 5001 it is a new press, so four events are
        // expected.
        key(kKeyA, true, false, false, pressTime);
        key(kKeyA, false, false, false, 6000);
        // The last release is shown a moment later without another key.
        QTRY_COMPARE(editor_->events().size(), static_cast<std::size_t>(2 * presses));
        QCOMPARE(editor_->events().back().action, kRelease);
        editor_->onRecord();
        // Stopping must not add the held-back release a second time.
        QCOMPARE(editor_->events().size(), static_cast<std::size_t>(2 * presses));
        for (const model::MacroEvent& e : editor_->events()) {
            QCOMPARE(e.key, model::KeyCode{0x1E});
        }
    }

    void eventEditsAndMoves() {
        setMacros(
            {macro(u"one", 1, {{10, 0x1E, kPress}, {20, 0x1E, kRelease}, {0, 0x30, kPress}})});
        openMacroPage();
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        // Above the limit the editor warns and stores the limit itself, so 45000 becomes 40000
        // instead of the edit being refused.
        editPause(0, "45000");
        QCOMPARE(prompts_->messageTexts().back(),
                 platform::formatText(text("MACRO_ACTION_ERR_DELAY_MAX"), 40000));
        QCOMPARE(editor_->events()[0].pauseMs, 40000u);
        QCOMPARE(editor_->eventList()->itemText(0, 2), QString("40000"));
        editPause(1, "1234");
        // A typed pause is cut to a multiple of ten, 1234 to 1230. Recorded pauses are not; the
        // recording above keeps its 25 and 2.
        QCOMPARE(editor_->events()[1].pauseMs, 1230u);
        QCOMPARE(editor_->eventList()->itemText(1, 2), QString("1230"));
        QVERIFY(editor_->applyEnabled());

        // The key cell offers the key names; the action cell ↓ and ↑.
        QVERIFY(editor_->eventList()->startEdit(2, 0));
        auto* keys = qobject_cast<QComboBox*>(editor_->eventList()->activeEditor());
        QVERIFY(keys != nullptr);
        QCOMPARE(keys->count(), 107);
        const int c = keys->findText(QString::fromStdString(model::keyDisplayName(0x2E)));
        // findText() gives −1 for a name that is not in the list, and setting that index would
        // clear the choice.
        QVERIFY(c >= 0);
        keys->setCurrentIndex(c);
        QTest::keyClick(keys, Qt::Key_Return);
        // The edit ends through the event loop, so the changed row is read only after the cell's
        // widget is gone.
        QTRY_VERIFY(editor_->eventList()->activeEditor() == nullptr);
        QCOMPARE(editor_->events()[2].key, model::KeyCode{0x2E});
        QVERIFY(editor_->eventList()->startEdit(2, 1));
        auto* actions = qobject_cast<QComboBox*>(editor_->eventList()->activeEditor());
        QVERIFY(actions != nullptr);
        actions->setCurrentIndex(1);
        QTest::keyClick(actions, Qt::Key_Return);
        QTRY_VERIFY(editor_->eventList()->activeEditor() == nullptr);
        QCOMPARE(editor_->events()[2].action, kRelease);

        // Moves carry the pause; deleting keeps the row before's pause.
        editor_->eventList()->selectItem(2);
        // The moved row takes its pause of 0 to the top, and the others keep 40000 and 1230;
        // nothing is worked out again for the new neighbours.
        editor_->onMoveEvent(kMoveTop);
        QCOMPARE(editor_->events(),
                 (std::vector<model::MacroEvent>{
                     {0, 0x2E, kRelease}, {40000, 0x1E, kPress}, {1230, 0x1E, kRelease}}));
        QCOMPARE(editor_->eventList()->selectedItem(), 0);
        editor_->onMoveEvent(kMoveDown);
        QCOMPARE(editor_->eventList()->selectedItem(), 1);
        editor_->onMoveEvent(kMoveBottom);
        QCOMPARE(editor_->events().back().key, model::KeyCode{0x2E});
        // After the two moves row 1 is A's release with its 1230. Deleting it drops that pause,
        // and row 0 keeps 40000 in front of the row that moves up.
        editor_->eventList()->selectItem(1);
        editor_->onDeleteEvent();
        QCOMPARE(editor_->events(),
                 (std::vector<model::MacroEvent>{{40000, 0x1E, kPress}, {0, 0x2E, kRelease}}));
        QCOMPARE(editor_->eventList()->itemCount(), 2);
        // Clear asks first; No keeps the events.
        prompts_->answerMessage(platform::PromptAnswer::No);
        editor_->onClearEvents();
        QCOMPARE(editor_->events().size(), std::size_t{2});
        prompts_->answerMessage(platform::PromptAnswer::Yes);
        editor_->onClearEvents();
        QVERIFY(editor_->events().empty());
        QCOMPARE(prompts_->messageTexts().back(), text("MACRO_ACTION_CLEAR_CONFIRM"));
        // The repeat field keeps to 1–255.
        editor_->repeatField()->setText("300");
        // The range is enforced when the edit ends, not on setText(): 300 becomes 255 and 0
        // becomes 1.
        editor_->onRepeatEdited();
        QCOMPARE(editor_->repeatField()->text(), QString("255"));
        editor_->repeatField()->setText("0");
        editor_->onRepeatEdited();
        QCOMPARE(editor_->repeatField()->text(), QString("1"));
    }

    void theRecordDelaysOptionIsStoredAtOnce() {
        const std::string name = text("MACRO_ACTION_RECORD_DELAY");
        WriteProfileString(appShared().keyStore.get(), "PROFILES", name, "7");
        openMacroPage();
        // Opening the page is enough to put the stored 7 right; no click is needed.
        QVERIFY(!editor_->recordDelays());  // anything but 1 is 0, and written back
        QCOMPARE(GetProfileString(appShared().keyStore.get(), "PROFILES", name, ""),
                 std::string("0"));
        // Clicked near the left edge, where the box is drawn. A check box takes clicks on its box
        // and label, and the centre of a wide one can lie beyond them.
        QTest::mouseClick(editor_->control(kRecordDelays), Qt::LeftButton, Qt::NoModifier,
                          QPoint(4, 4));
        QVERIFY(editor_->recordDelays());
        // Read back while the editor is still open: the option does not wait for Apply or OK, and
        // Cancel does not take it back.
        QCOMPARE(GetProfileString(appShared().keyStore.get(), "PROFILES", name, ""),
                 std::string("1"));
    }

    void theOnScreenKeyboardButtonSaysWhenThereIsNone() {
        const QByteArray path = qgetenv("PATH");
        // With a search path that leads nowhere no on-screen keyboard program can be found,
        // whatever is installed on the machine.
        qputenv("PATH", "/nonexistent");
        QVERIFY(editor_->open(onKey(0x1E, 1058)));
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        editor_->onOsk();
        // Put back before the comparison, because a failed one returns at once and would leave the
        // later tests without their path.
        qputenv("PATH", path);
        QCOMPARE(prompts_->messageTexts().back(), text("COMPOSITE_OSK_MISSING"));
    }

    // From a key button of the main window through the editor's OK and the
    // window's Apply to the keyboard's key table and macro area.
    void eachPageReachesTheKeyboard_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("single key") << kKeyPage;
        QTest::newRow("macro") << kMacroPage;
        QTest::newRow("multimedia") << kMediaPage;
        QTest::newRow("function key") << kFunctionPage;
    }
    void eachPageReachesTheKeyboard() {
        QFETCH(int, page);
        setMacros({});
        bool acted = false;
        // As with the macro button, the click below waits until the modal editor closes, so the
        // work is queued beforehand.
        QTimer::singleShot(0, editor_.get(), [&] {
            QVERIFY(editor_->isVisible());
            QVERIFY(editor_->isModal());
            editor_->onPageButton(page);
            if (page == kKeyPage) {
                tap(kKeyB);
            } else if (page == kMacroPage) {
                editor_->onAddMacro();
                editor_->onRecord();
                // The recording is not stopped here; OK has to end it and still keep both events
                // of the tap, which the macro case checks below.
                tap(kKeyC);
                editor_->repeatField()->setText("4");
            } else if (page == kMediaPage) {
                editor_->mediaList()->setCurrentIndex(3);
            } else {
                editor_->functionList()->setCurrentIndex(2);
            }
            acted = true;
            QTest::mouseClick(editor_->button(kOk), Qt::LeftButton);
        });
        QTest::mouseClick(window_->button(1058), Qt::LeftButton);  // A
        QVERIFY(acted);
        QCOMPARE(editor_->openCount(), 0);
        QVERIFY(window_->changesPending());
        window_->onApply();
        // Apply finishes through the event loop, so the test waits for the mark to clear before it
        // reads the keyboard's areas.
        QTRY_VERIFY(!window_->changesPending());

        const model::KeyFunctionRecord a = record(0, 0x1E);
        const std::vector<model::MacroRecord> macros = workingMacros();
        switch (page) {
            case kKeyPage:
                QCOMPARE(a.kind(), model::KeyFunctionType::KeyRemap);
                QCOMPARE(a.value, 0x30u);
                break;
            case kMacroPage:
                QCOMPARE(a.kind(), model::KeyFunctionType::PlayMacro);
                QCOMPARE(macros.size(), std::size_t{1});
                QCOMPARE(macros[0].events.size(), std::size_t{2});
                QCOMPARE(a.extra, std::uint16_t{4});
                break;
            case kMediaPage:
                QCOMPARE(a.kind(), model::KeyFunctionType::Media);
                QCOMPARE(a.value, 3u);
                break;
            default:
                QCOMPARE(a.kind(), model::KeyFunctionType::FunctionKey);
                QCOMPARE(a.value, 2u);
                break;
        }
        // The keyboard's entry for A is what the record encodes to.
        model::KeyTable factory{};
        const std::vector<std::uint8_t> defaults = keyboard_->area(HIDSERV_AREA_DEFAULT_KEYS);
        std::copy(defaults.begin(), defaults.end(), factory.begin());
        // One past the last position stands for not found and is tested after the loop.
        std::size_t position = model::kKeyPositions;
        for (std::size_t i = 0; i < model::kKeyPositions; ++i) {
            // The key table is ordered by position, not by key code. A's place is therefore the
            // one whose factory entry gives A's code.
            if (model::keyCodeFromAction(model::actionAt(factory, i)) == 0x1E) {
                position = i;
            }
        }
        QVERIFY(position < model::kKeyPositions);
        const model::DeviceAction expected =
            model::encodeKeyEntry(a, model::actionAt(factory, position), [&](std::uint32_t id) {
                for (std::size_t i = 0; i < macros.size(); ++i) {
                    if (macros[i].macroId == id) {
                        return static_cast<int>(i);
                    }
                }
                return -1;
            });
        // Were the expected entry the same as the factory one, the comparisons below would pass
        // without anything having been written.
        QVERIFY(!(expected == model::actionAt(factory, position)));
        const std::vector<std::uint8_t> tables = keyboard_->area(HIDSERV_AREA_KEY_TABLES);
        // Each position takes three bytes, in the order kind, sub and code, so position p starts
        // at 3p.
        QCOMPARE(tables.at(position * 3), expected.kind);
        QCOMPARE(tables.at(position * 3 + 1), expected.sub);
        QCOMPARE(tables.at(position * 3 + 2), expected.code);
        if (page == kMacroPage) {
            const model::MacroAreaSizes sizes = model::macroAreaSize(macros);
            std::vector<std::uint8_t> area(sizes.withNames);
            // Encoded here with the names included, so the buffer takes the larger of the sizes,
            // withNames.
            model::encodeMacroArea(macros, area, true);
            const std::vector<std::uint8_t> stored = keyboard_->area(HIDSERV_AREA_MACROS);
            // The keyboard's area may be longer than what was written, so only its beginning is
            // compared. The size is checked first, because std::equal would otherwise read past
            // the end of the stored bytes.
            QVERIFY(stored.size() >= area.size());
            QVERIFY(std::equal(area.begin(), area.end(), stored.begin()));
        }
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    // Comes before QApplication and the tests, so that the private home is already in place when
    // either looks up a path.
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    // Declared after the application, so it is destroyed first, while the application that its
    // widgets need still exists.
    tavrinex::ui::CompositeDialogTest tests;
    // The result is the number of failed tests, so the program ends with 0 when none failed.
    return QTest::qExec(&tests, argc, argv);
}

#include "composite_dialog_test.moc"
