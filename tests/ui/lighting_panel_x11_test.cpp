// The lighting panel of the real main window under real X input: Xvfb is
// started for the test and xdotool clicks, drags and types through XTEST.
// Quick clicks and small slips on the panel's pictures never move the
// window, while a drag on its background does; numbers typed into the
// colour fields set the edited colour on the panel and on the keyboard; a
// drag across keys paints every key it crosses, on the screen at once and
// on the keyboard in one write at the release, and Escape takes it back.
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hidserv/hidserv_virtual.h"
#include "lighting/effect_list.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_buttons.h"
#include "lighting/lighting_state.h"
#include "lighting/panel_setting.h"
#include "lighting/user_colour_file.h"
#include "support/private_home.h"
#include "ui/controls/skin_colour_button.h"
#include "ui/controls/skin_picture.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/lighting_panel/panel_controls.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"
#include "x_server.h"

namespace {

// Why the test cannot run here; empty when it can.
std::string skipReason;

using tavrinex::testing::x11::run;

// Counts the mouse events the X server delivered to the application's
// windows, so that a test waits until Qt has seen what xdotool sent.
class PointerEvents : public QObject {
  public:
    int releases = 0;
    int moves = 0;
    QPoint lastMove;  // global

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched->isWindowType()) {
            if (event->type() == QEvent::MouseButtonRelease) {
                ++releases;
            } else if (event->type() == QEvent::MouseMove) {
                ++moves;
                lastMove = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            }
        }
        return false;
    }
};

std::string number(int value) {
    return std::to_string(value);
}

// Offset of the effect colour in profile 0's record on the keyboard.
constexpr std::size_t kRecordColour = 5;

struct FakeEditor : tavrinex::ui::KeyEditor {
    int run(const tavrinex::ui::KeyEditorRequest&) override { return 0; }
    int openCount() const override { return 0; }
    void cancelIfOpen() override {}
};

}  // namespace

namespace tavrinex::ui {

using lighting::lightingState;

class LightingPanelX11Test : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    FakeEditor editor_;
    PointerEvents pointer_;

    LightingPanel& panel() { return *window_->lightingPanel(); }
    QWidget* control(int controlId) {
        QWidget* found = window_->control(controlId);
        if (found == nullptr) {
            qFatal("control %d is missing", controlId);
        }
        return found;
    }
    QPoint centreOf(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    // The pointer to global `point`, waited for until the X server has it
    // there and, on the window's own surface, until the window saw it.
    bool pointTo(QPoint point) {
        if (!run({"xdotool", "mousemove", number(point.x()), number(point.y())})) {
            return false;
        }
        const QPoint local = window_->mapFromGlobal(point);
        const QRegion shape =
            window_->mask().isEmpty() ? QRegion(window_->rect()) : window_->mask();
        const bool onWindow = shape.contains(local);
        return QTest::qWaitFor(
            [&] { return QCursor::pos() == point && (!onWindow || pointer_.lastMove == point); });
    }
    void selectEffect(int code) {
        const int position = lightingState().effectList.positionOf(code);
        QVERIFY(position >= 0);
        qobject_cast<QComboBox*>(control(panel::kEffectList))->setCurrentIndex(position);
        QCOMPARE(lightingState().effect, code);
    }
    // A point of the window's own surface with no control on it.
    QPoint backgroundPoint() {
        const QRegion shape =
            window_->mask().isEmpty() ? QRegion(window_->rect()) : window_->mask();
        for (int y = 10; y < window_->height() - 60; y += 7) {
            for (int x = 10; x < window_->width() - 60; x += 7) {
                const QPoint p(x, y);
                if (shape.contains(p) && window_->childAt(p) == nullptr &&
                    window_->childAt(p + QPoint(40, 40)) == nullptr) {
                    return p;
                }
            }
        }
        return {-1, -1};
    }
    // Types into a colour field as a person does: click, select all, the
    // digits, then `finish` (Return, or Tab to leave the field).
    void typeIntoField(int field, const std::string& digits, const char* finish = "Return") {
        auto* edit = qobject_cast<QLineEdit*>(control(field));
        QVERIFY(pointTo(centreOf(edit)));
        QVERIFY(run({"xdotool", "click", "1"}));
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(run({"xdotool", "key", "ctrl+a"}));
        QTRY_COMPARE(edit->selectedText(), edit->text());
        if (digits.empty()) {
            QVERIFY(run({"xdotool", "key", "BackSpace"}));
            QTRY_VERIFY(edit->text().isEmpty());
        } else {
            QVERIFY(run({"xdotool", "type", "--delay", "0", digits}));
            QTRY_COMPARE(edit->text(), QString::fromStdString(digits));
        }
        QVERIFY(run({"xdotool", "key", finish}));
    }
    lighting::Colour recordColour() {
        const std::vector<std::uint8_t> profiles = keyboard_->area(HIDSERV_AREA_PROFILES);
        return lighting::makeColour(profiles.at(kRecordColour), profiles.at(kRecordColour + 1),
                                    profiles.at(kRecordColour + 2));
    }
    QString fieldText(int part) {
        return qobject_cast<QLineEdit*>(control(panel::kRedField + part))->text();
    }
    static int ledOf(int controlId) {
        const auto index = static_cast<std::size_t>(lighting::lightingButtonIndex(controlId));
        return lighting::lightingButtons()[index].led;
    }
    // What the keyboard's memory holds for a key of the shown profile.
    lighting::Colour keyboardColour(int controlId) {
        const std::vector<std::uint8_t> colours = keyboard_->area(HIDSERV_AREA_COLOURS);
        const auto at =
            static_cast<std::size_t>(lightingState().profileIndex() * 512 + ledOf(controlId) * 3);
        return lighting::makeColour(colours.at(at), colours.at(at + 1), colours.at(at + 2));
    }
    QPoint keyCentre(int controlId) { return centreOf(window_->button(controlId)); }
    const lighting::PaintStroke& stroke() { return window_->keyboardMap().paintDrag().stroke(); }
    // The per-key effect with the brush tool and `brush` as its colour.
    void paintWith(lighting::Colour brush) {
        selectEffect(lighting::kPerKeyEffect);
        QVERIFY(pointTo(centreOf(control(panel::kToolBrush))));
        QVERIFY(run({"xdotool", "click", "1"}));
        QTRY_COMPARE(lightingState().tool, 0);
        lighting::ChangeBrushColour(brush);
    }
    // xdotool's words that move the pointer through `points` (global).
    static std::vector<std::string> movesThrough(std::vector<std::string> words,
                                                 const std::vector<QPoint>& points) {
        for (const QPoint& point : points) {
            words.insert(words.end(), {"mousemove", number(point.x()), number(point.y())});
        }
        return words;
    }

  private slots:
    void initTestCase() {
        if (!skipReason.empty()) {
            QSKIP(skipReason.c_str());
        }
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        qApp->installEventFilter(&pointer_);
    }

    void init() {
        openWindow();
        lighting::writePanelOpenSetting(false);
        startWindow(&editor_);
        window_->move(40, 40);
        window_->show();
        window_->raise();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QVERIFY(window_->lightingPanel() != nullptr);
        QCOMPARE(window_->pos(), QPoint(40, 40));
        // Open, on an effect that shows the direction arrows, the
        // multi-colour switch and a swatch.
        QVERIFY(pointTo(centreOf(control(panel::kToggle))));
        QVERIFY(run({"xdotool", "click", "1"}));
        QTRY_VERIFY(panel().isOpen());
        selectEffect(1);
    }

    void cleanup() {
        // A test that failed while holding the button leaves it up.
        QVERIFY(run({"xdotool", "mouseup", "1"}));
        closeWindow();
    }

    void quickClicksAndSlipsOnPicturesNeverMoveTheWindow() {
        const QPoint start = window_->pos();
        // The toggle last: twelve clicks leave the panel open.
        for (int controlId : {panel::kDirectionFirst, panel::kDirectionSecond, panel::kMultiColourB,
                              panel::kRedField, panel::kToggle}) {
            QWidget* target = control(controlId);
            QVERIFY2(target->isVisible(), qPrintable(QString::number(controlId)));
            const QPoint centre = centreOf(target);
            QVERIFY(pointTo(centre));
            // Twelve instant clicks, as a touchpad taps: no delay at all.
            const int before = pointer_.releases;
            std::vector<std::string> clicks{"xdotool"};
            for (int i = 0; i < 12; ++i) {
                clicks.insert(clicks.end(), {"mousedown", "1", "mouseup", "1"});
            }
            QVERIFY(run(clicks));
            QTRY_COMPARE(pointer_.releases, before + 12);
            // The pointer goes on without a button: the window stays.
            QVERIFY(pointTo(centre + QPoint(70, 45)));
            QVERIFY(pointTo(centre + QPoint(-50, 30)));
            QCOMPARE(window_->pos(), start);

            // A click that slips while the button is down is still the
            // control's, not a window move.
            QVERIFY(pointTo(centre));
            const int released = pointer_.releases;
            QVERIFY(run({"xdotool", "mousedown", "1", "mousemove_relative", "--", "15", "10",
                         "mousemove_relative", "--", "25", "15", "mouseup", "1"}));
            QTRY_COMPARE(pointer_.releases, released + 1);
            QVERIFY(pointTo(centre + QPoint(90, 60)));
            QCOMPARE(window_->pos(), start);
        }
        QVERIFY(panel().isOpen());
    }

    void aDragOnTheBackgroundMovesTheWindowUntilTheRelease() {
        const QPoint start = window_->pos();
        const QPoint local = backgroundPoint();
        QVERIFY(local.x() >= 0);
        const QPoint grab = window_->mapToGlobal(local);
        QVERIFY(pointTo(grab));
        // A quick click on the background does not move it either.
        const int clicked = pointer_.releases;
        QVERIFY(run({"xdotool", "mousedown", "1", "mouseup", "1"}));
        QTRY_COMPARE(pointer_.releases, clicked + 1);
        QVERIFY(pointTo(grab + QPoint(30, 30)));
        QCOMPARE(window_->pos(), start);

        QVERIFY(pointTo(grab));
        QVERIFY(
            run({"xdotool", "mousedown", "1", "mousemove", number(grab.x() + 10),
                 number(grab.y() + 5), "mousemove", number(grab.x() + 20), number(grab.y() + 10),
                 "mousemove", number(grab.x() + 30), number(grab.y() + 15)}));
        QTRY_COMPARE(window_->pos(), start + QPoint(30, 15));
        const int released = pointer_.releases;
        QVERIFY(run({"xdotool", "mouseup", "1"}));
        QTRY_COMPARE(pointer_.releases, released + 1);
        // Released: the pointer moves on alone.
        QVERIFY(pointTo(grab + QPoint(80, 60)));
        QCOMPARE(window_->pos(), start + QPoint(30, 15));
    }

    void typedNumbersSetTheEditedColour() {
        // Wave: the fields edit the effect colour.
        typeIntoField(panel::kRedField, "18");
        typeIntoField(panel::kRedField + 1, "52", "Tab");
        typeIntoField(panel::kRedField + 2, "086");
        const lighting::Colour chosen = lighting::makeColour(18, 52, 86);
        QTRY_COMPARE(recordColour(), chosen);
        QCOMPARE(keyboard_->area(HIDSERV_AREA_PROFILES).at(4), std::uint8_t{0});  // multi off
        QCOMPARE(qobject_cast<CSkinColorBtn*>(control(panel::kColourButtonB))->colour(),
                 static_cast<int>(chosen));
        QCOMPARE(fieldText(2), QString("86"));

        // Out of range or empty: refused, the last value stays everywhere.
        const std::uint32_t reports = keyboard_->outputReportCount();
        typeIntoField(panel::kRedField + 2, "300");
        QTRY_COMPARE(fieldText(2), QString("86"));
        typeIntoField(panel::kRedField, "", "Tab");
        QTRY_COMPARE(fieldText(0), QString("18"));
        QCOMPARE(keyboard_->outputReportCount(), reports);
        QCOMPARE(recordColour(), chosen);

        // The per-key effect: the fields edit the brush, and a key painted
        // with a real click takes the typed colour on the keyboard.
        selectEffect(lighting::kPerKeyEffect);
        const lighting::Colour brush = lightingState().brushColour;
        QCOMPARE(fieldText(0), QString::number(lighting::redOf(brush)));
        typeIntoField(panel::kRedField, "201");
        typeIntoField(panel::kRedField + 1, "7");
        typeIntoField(panel::kRedField + 2, "99");
        const lighting::Colour typed = lighting::makeColour(201, 7, 99);
        QTRY_COMPARE(lightingState().brushColour, typed);
        QCOMPARE(qobject_cast<CSkinColorBtn*>(control(panel::kBrushButton))->colour(),
                 static_cast<int>(typed));
        QVERIFY(pointTo(centreOf(control(panel::kToolBrush))));
        QVERIFY(run({"xdotool", "click", "1"}));
        QTRY_COMPARE(lightingState().tool, 0);
        const int keyA = 1058;
        QVERIFY(pointTo(centreOf(window_->button(keyA))));
        QVERIFY(run({"xdotool", "click", "1"}));
        const auto& buttons = lighting::lightingButtons();
        const int led = buttons[static_cast<std::size_t>(lighting::lightingButtonIndex(keyA))].led;
        const auto colourOnKeyboard = [&] {
            const std::vector<std::uint8_t> colours = keyboard_->area(HIDSERV_AREA_COLOURS);
            const auto at =
                static_cast<std::size_t>(lightingState().profileIndex() * 512 + led * 3);
            return lighting::makeColour(colours.at(at), colours.at(at + 1), colours.at(at + 2));
        };
        QTRY_COMPARE(colourOnKeyboard(), typed);
    }

    void aDragAcrossFiveKeysPaintsThemAllWithOneWriteAtTheRelease() {
        const lighting::Colour brush = lighting::makeColour(12, 200, 90);
        paintWith(brush);
        const std::vector<int> row{1044, 1045, 1046, 1047, 1048};  // Q W E R T
        const std::vector<std::uint8_t> before = keyboard_->area(HIDSERV_AREA_COLOURS);
        const lighting::Colour yBefore = keyboardColour(1049);
        const lighting::Colour aBefore = keyboardColour(1058);
        const std::uint32_t reports = keyboard_->outputReportCount();
        // Pressed on Q, then one jump to T: W, E and R lie on the way.
        QVERIFY(pointTo(keyCentre(row.front())));
        QVERIFY(run({"xdotool", "mousedown", "1", "mousemove", number(keyCentre(row.back()).x()),
                     number(keyCentre(row.back()).y())}));
        QTRY_COMPARE(stroke().paintedKeys(), row);
        // On the screen at once; the keyboard waits for the release.
        for (int key : row) {
            QCOMPARE(window_->button(key)->colourDisplay(), std::optional<QColor>(toQColor(brush)));
        }
        QCOMPARE(keyboard_->outputReportCount(), reports);
        QCOMPARE(keyboard_->area(HIDSERV_AREA_COLOURS), before);

        const int released = pointer_.releases;
        QVERIFY(run({"xdotool", "mouseup", "1"}));
        QTRY_COMPARE(pointer_.releases, released + 1);
        QTRY_VERIFY(!stroke().active());
        for (int key : row) {
            QCOMPARE(keyboardColour(key), brush);
            const lighting::KeyEntry entry = lighting::ReadKeyEntry(
                lightingState().profileIndex(), lightingState().selectedUserMode, ledOf(key));
            QCOMPARE(entry, (lighting::KeyEntry{brush, false}));
        }
        QCOMPARE(keyboardColour(1049), yBefore);
        QCOMPARE(keyboardColour(1058), aBefore);
        // Five neighbouring LEDs: begin, one write, end.
        QCOMPARE(keyboard_->outputReportCount() - reports, 3u);
    }

    void aDragThatLeavesTheKeyboardKeepsWhatItPainted() {
        const lighting::Colour brush = lighting::makeColour(250, 20, 140);
        paintWith(brush);
        const int s = 1059, a = 1058, caps = 1069, g4 = 1003;
        const lighting::Colour gBefore = keyboardColour(g4);
        const QPoint start = window_->pos();
        // From S over A and Caps Lock, across the G keys (which a click
        // does not paint either) and out of the window, released there.
        const QPoint outside(window_->pos().x() - 25, keyCentre(a).y());
        QVERIFY(outside.x() > 0);
        QVERIFY(pointTo(keyCentre(s)));
        const int released = pointer_.releases;
        QVERIFY(run(movesThrough({"xdotool", "mousedown", "1"},
                                 {keyCentre(a), keyCentre(caps), keyCentre(g4), outside})));
        QTRY_COMPARE(stroke().paintedKeys(), (std::vector<int>{s, a, caps}));
        QVERIFY(run({"xdotool", "mouseup", "1"}));
        QTRY_COMPARE(pointer_.releases, released + 1);
        QTRY_VERIFY(!stroke().active());
        for (int key : {s, a, caps}) {
            QCOMPARE(keyboardColour(key), brush);
        }
        QCOMPARE(keyboardColour(g4), gBefore);
        QCOMPARE(window_->pos(), start);
    }

    void escapeTakesTheStrokeBackAndWritesNothing() {
        const lighting::Colour brush = lighting::makeColour(40, 60, 255);
        paintWith(brush);
        const std::vector<int> keys{1060, 1061, 1062};  // D F G
        const std::vector<std::uint8_t> before = keyboard_->area(HIDSERV_AREA_COLOURS);
        std::vector<std::optional<QColor>> shown;
        for (int key : keys) {
            shown.push_back(window_->button(key)->colourDisplay());
        }
        const std::uint32_t reports = keyboard_->outputReportCount();
        QVERIFY(pointTo(keyCentre(keys.front())));
        QVERIFY(run({"xdotool", "mousedown", "1", "mousemove", number(keyCentre(keys.back()).x()),
                     number(keyCentre(keys.back()).y())}));
        QTRY_COMPARE(stroke().paintedKeys(), keys);
        QVERIFY(run({"xdotool", "key", "Escape"}));
        QTRY_VERIFY(!stroke().active());
        // Going on to H and releasing there paints nothing more.
        const int released = pointer_.releases;
        QVERIFY(run({"xdotool", "mousemove", number(keyCentre(1063).x()),
                     number(keyCentre(1063).y()), "mouseup", "1"}));
        QTRY_COMPARE(pointer_.releases, released + 1);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            QCOMPARE(window_->button(keys[i])->colourDisplay(), shown[i]);
        }
        QCOMPARE(keyboard_->outputReportCount(), reports);
        QCOMPARE(keyboard_->area(HIDSERV_AREA_COLOURS), before);
        QVERIFY(window_->button(1063)->colourDisplay() != std::optional<QColor>(toQColor(brush)));

        // The next click paints as always.
        QVERIFY(pointTo(keyCentre(1063)));
        QVERIFY(run({"xdotool", "click", "1"}));
        QTRY_COMPARE(keyboardColour(1063), brush);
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
        tavrinex::ui::LightingPanelX11Test tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    tavrinex::testing::x11::stop(server.pid);
    return result;
}

#include "lighting_panel_x11_test.moc"
