// The lighting panel of the real main window on the virtual keyboard:
// opening and closing, which controls each effect shows, every control's
// write to the keyboard, painting keys and base colours, the colour fields,
// restoring the defaults, the user modes, the language, and the preview on the key buttons. After
// each action the keyboard's memory is checked, not only the widgets.
//
// With TAVRINEX_PANEL_MEASURE=<seconds> the test previewLoad prints the
// process's CPU share and wake-ups while the preview animates and while the
// window is hidden; without it that test is skipped.
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/hidserv_binding.h"
#include "device/transport.h"
#include "hidserv/hidserv_virtual.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_buttons.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_write.h"
#include "lighting/panel_setting.h"
#include "lighting/user_colour_file.h"
#include "model/key_tables.h"
#include "model/model_ui.h"
#include "platform/key_store.h"
#include "platform/scripted_prompts.h"
#include "support/private_home.h"
#include "ui/controls/bitmap_slider.h"
#include "ui/controls/placement.h"
#include "ui/controls/skin_colour_button.h"
#include "ui/controls/skin_picture.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/lighting_panel/panel_controls.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

using lighting::lightingState;

// Stands in for the key editor the window asks about. Only the open count matters here: a test
// sets `open` to 1 to make the window believe an editor is open, and the other calls return at
// once without doing anything.
struct FakeEditor : KeyEditor {
    int run(const KeyEditorRequest&) override { return 0; }
    int openCount() const override { return open; }
    void cancelIfOpen() override {}
    int open = 0;
};

// Both sides are converted to RGB32 first because QImage also compares the pixel format, so equal
// pictures in different formats would differ. The null check is needed because two null images
// compare equal: without it, a picture that failed to load would match a control with no picture.
bool sameImage(const QImage& shown, const QImage& expected) {
    return !expected.isNull() && shown.convertToFormat(QImage::Format_RGB32) ==
                                     expected.convertToFormat(QImage::Format_RGB32);
}

// Offset of a record field of profile 0 in the keyboard's profile area.
constexpr std::size_t kRecordEffect = 0;
// These offsets are used without a profile stride, so record() reads the first record of the area,
// that of profile 0.
constexpr std::size_t kRecordBrightness = 1;
// Holds 5 minus the slider position: position 4 is stored as 1.
constexpr std::size_t kRecordSpeed = 2;
// 0xFF stands for the first direction control, 0 for the second.
constexpr std::size_t kRecordDirection = 3;
constexpr std::size_t kRecordMultiColour = 4;
// First of three bytes: red here, green at +1, blue at +2.
constexpr std::size_t kRecordColour = 5;
// Counted from the first colour picture, control 1194: a click on 1196 stores 2.
constexpr std::size_t kRecordColourChoice = 17;

// Result of one measurement. The wake-ups are context switches divided by the elapsed time, which
// makes runs of different length comparable.
struct Load {
    double cpuPercent;
    double mainWakeUps;     // per second, window thread
    double processWakeUps;  // per second, every thread
};

// Joins the two parts of a timeval: 1 s and 500000 µs give 1.5.
double seconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs the event loop (sleeping between events, unlike qWait) for `span`
// and reports what the process spent meanwhile.
Load measureLoad(std::chrono::seconds span) {
    rusage processBefore{}, threadBefore{}, processAfter{}, threadAfter{};
    // Two snapshots are taken on each side of the loop: RUSAGE_SELF sums up all threads,
    // RUSAGE_THREAD covers just the calling one, which is the window thread because the tests run
    // there.
    getrusage(RUSAGE_SELF, &processBefore);
    getrusage(RUSAGE_THREAD, &threadBefore);
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    // The timer is armed before exec(), which blocks until quit() is called; nothing else here
    // ends the loop.
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(span), &loop,
                       &QEventLoop::quit);
    loop.exec();
    // The real elapsed time is the divisor, not `span`, because the loop can end a little later
    // than asked and the rates would then come out too high.
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    getrusage(RUSAGE_SELF, &processAfter);
    getrusage(RUSAGE_THREAD, &threadAfter);
    // User and system time together, after minus before. 0.05 s spent during 5 s of wall time
    // gives 1 percent; several busy threads can take the figure above 100, since it is relative to
    // one core.
    const double cpu = seconds(processAfter.ru_utime) + seconds(processAfter.ru_stime) -
                       seconds(processBefore.ru_utime) - seconds(processBefore.ru_stime);
    // Voluntary switches (the thread went to sleep) and involuntary ones (it was preempted) are
    // added, so on a busy machine the number is higher than the count of true wake-ups.
    const auto switches = [](const rusage& usage) {
        return static_cast<double>(usage.ru_nvcsw + usage.ru_nivcsw);
    };
    return {100.0 * cpu / wall, (switches(threadAfter) - switches(threadBefore)) / wall,
            (switches(processAfter) - switches(processBefore)) / wall};
}

}  // namespace

// The virtual keyboard is started once in initTestCase, while init opens a window for each test
// and cleanup closes it. Tests act through clicks, signals and queued prompt answers, then read
// the keyboard's memory areas. A test should therefore set the effect and the panel state it needs
// instead of relying on what an earlier one left.
class LightingPanelTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    // The window gets the address of this member, so it must outlive the window; init() assigns a
    // new value in place and the address stays the same.
    FakeEditor editor_;

    // Dereferenced without a check; init() has verified the pointer before a test body runs.
    LightingPanel& panel() { return *window_->lightingPanel(); }
    // Returns a fresh copy on each call, so a result kept in a variable does not follow later
    // writes.
    std::vector<std::uint8_t> area(std::uint32_t which) { return keyboard_->area(which); }
    std::uint8_t record(std::size_t field) { return area(HIDSERV_AREA_PROFILES).at(field); }
    // The colour of an LED of the shown profile in the keyboard's colour area.
    lighting::Colour keyboardColour(int led) {
        // Each profile has 512 bytes of colours and each LED three, in the order red, green, blue.
        // LED 10 of profile 1 starts at 1 * 512 + 10 * 3 = 542. The at() calls throw when an
        // offset lies outside the area.
        const std::vector<std::uint8_t> colours = area(HIDSERV_AREA_COLOURS);
        const std::size_t at =
            static_cast<std::size_t>(lightingState().profileIndex() * 512 + led * 3);
        return lighting::makeColour(colours.at(at), colours.at(at + 1), colours.at(at + 2));
    }
    // Goes from the control id to its row in the lighting button table and takes the LED number
    // from there. The id must belong to a lighting button, because the index is used as it comes.
    static int ledOf(int controlId) {
        return lighting::lightingButtons()[static_cast<std::size_t>(
                                               lighting::lightingButtonIndex(controlId))]
            .led;
    }
    // Finds a control as the type the test needs. QVERIFY cannot be used in a function that
    // returns a value, as it expands to a plain return, so a missing control or a wrong type stops
    // the whole run with its number.
    template <class T>
    T* control(int controlId) {
        T* found = window_->controlAs<T>(controlId);
        if (found == nullptr) {
            qFatal("control %d is missing", controlId);
        }
        return found;
    }
    // Compares the picture on the control with the named file of the window's skin folder, pixel
    // by pixel; a file that gives a null image never matches.
    bool shows(int controlId, const char* file) {
        return sameImage(control<SkinPicture>(controlId)->pixmap().toImage(),
                         loadSkinPicture(window_->skinFolder() / file));
    }
    bool sliderShows(int controlId, const char* file) {
        return sameImage(control<CBitmapSlider>(controlId)->picture().toImage(),
                         loadSkinPicture(window_->skinFolder() / file));
    }
    // Looks only at the controls that the panel switches on and off; the title and the toggle are
    // not among them and are checked on their own. isVisibleTo() asks whether a control would show
    // if the window did, so the result does not depend on the window being on screen.
    std::set<int> visibleControls() {
        std::set<int> visible;
        for (int controlId : panel::kSwitchedControls) {
            if (window_->control(controlId)->isVisibleTo(window_.get())) {
                visible.insert(controlId);
            }
        }
        return visible;
    }
    // Clicks near the top left corner, in the widget's own coordinates, where QTest would take the
    // centre by default. It serves for panel controls and for key buttons alike.
    void click(int controlId) {
        QTest::mouseClick(window_->control(controlId), Qt::LeftButton, {}, QPoint(4, 4));
    }
    // The keyboard's lighting read again and shown, as after a change made
    // on the keyboard itself.
    void reload() {
        // A failing QCOMPARE returns from this helper only; the calling test is marked as failed
        // but goes on.
        QCOMPARE(lighting::LoadLighting(), 0);
        panel().refresh();
    }
    // The language chosen and announced as the program does it.
    void chooseLanguage(std::uint32_t languageId, int index) {
        // The qualification is required: inside the class the bare name finds this member
        // function, not the program's. The id and the index name the same language in two ways, as
        // with 0x1046 and 1.
        QCOMPARE(tavrinex::chooseLanguage(languageId), ChoiceResult::Kept);
        window_->applyLanguage(index);
    }
    // Picks an effect the way a person does, through the list. The list works with positions and
    // the keyboard with codes, so the code is translated first; a negative position means the list
    // lacks it. QComboBox reports no index change when the position is already current, so
    // selecting the present effect again need not write anything.
    void selectEffect(int code) {
        const int position = lightingState().effectList.positionOf(code);
        QVERIFY(position >= 0);
        control<QComboBox>(panel::kEffectList)->setCurrentIndex(position);
        QCOMPARE(lightingState().effect, code);
    }
    void openPanel() {
        // The toggle works both ways: clicking it on an open panel would close it.
        if (!panel().isOpen()) {
            click(panel::kToggle);
        }
        QVERIFY(panel().isOpen());
    }
    // An empty result means the button shows no light; a black colour is still a value.
    std::optional<QColor> keyLight(int controlId) {
        return window_->button(controlId)->colourDisplay();
    }
    // Every lighting button without light (as after ClearKeyColours).
    bool allKeysDark() {
        // One button with a colour value is enough to fail, even when that colour is black.
        for (const lighting::LightingButton& key : lighting::lightingButtons()) {
            if (keyLight(key.controlId)) {
                return false;
            }
        }
        return true;
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        device::setTransportTimings({std::chrono::milliseconds(200), std::chrono::milliseconds(1),
                                     std::chrono::milliseconds(201)});
        // An exit requested by the program is recorded as a test failure showing its code, and the
        // process keeps running.
        CBaseDialog::setExitFunction([](int code) { QFAIL(qPrintable(QString::number(code))); });
    }

    void init() {
        // Drops the open count a former test may have set, so that opening the panel is not
        // refused.
        editor_ = FakeEditor{};
        openWindow();
        // The window reads it once it has found the keyboard.
        lighting::writePanelOpenSetting(false);
        startWindow(&editor_);
        window_->show();
        QVERIFY(window_->lightingPanel() != nullptr);
        // The lighting as the window reads it when the keyboard arrives.
        QCOMPARE(lighting::LoadLightingAfterAttach(), 0);
        // Loading fills the lighting state only; the refresh brings the controls in line with it.
        panel().refresh();
    }

    void cleanup() { closeWindow(); }

    void closedItShowsOnlyTheTitleAndToggleWhateverTheEffect() {
        // These four effects each show a different set of controls when the panel is open, so an
        // empty set for all of them shows that closing wins over the effect.
        for (std::uint8_t code : {1, 12, 17, 20}) {
            // Writes straight into the keyboard's memory, past the panel, so the new effect
            // reaches the window only through reload().
            QVERIFY(keyboard_->writeArea(HIDSERV_AREA_PROFILES, kRecordEffect, &code, 1));
            reload();
            QVERIFY(!panel().isOpen());
            QVERIFY(visibleControls().empty());
            QVERIFY(window_->control(panel::kTitle)->isVisibleTo(window_.get()));
            QVERIFY(window_->control(panel::kToggle)->isVisibleTo(window_.get()));
            QVERIFY(shows(panel::kToggle, "dengup.bmp"));
        }
        // Kept open from an earlier run, it comes up open.
        lighting::writePanelOpenSetting(true);
        reload();
        QVERIFY(panel().isOpen());
        QVERIFY(shows(panel::kToggle, "dengdown.bmp"));
        // Effect 20 was the last one written in the loop, and it is the one that shows the user
        // mode list.
        QVERIFY(visibleControls().count(panel::kUserModeList) == 1);
        // Closing hides everything again, darkens the keys and remembers it.
        click(panel::kToggle);
        QVERIFY(!panel().isOpen());
        QVERIFY(!lighting::readPanelOpenSetting());
        QVERIFY(visibleControls().empty());
        QVERIFY(shows(panel::kToggle, "dengup.bmp"));
        QVERIFY(allKeysDark());
    }

    void aRefusedProfileSelectionLeavesItClosedAndASecondClickTriesAgain() {
        // With an editor counted as open, the profile selection that comes with opening the panel
        // is refused.
        editor_.open = 1;
        // The answer is queued before the click, because the click itself brings up the message
        // and needs the reply at once.
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        click(panel::kToggle);
        QCOMPARE(prompts_->messageTexts(),
                 std::vector<std::string>{GetText("PROFILE_SEELCT_PROMPT2", GetLanguageIndex())});
        QVERIFY(!panel().isOpen());
        QVERIFY(!lighting::readPanelOpenSetting());
        QVERIFY(shows(panel::kToggle, "dengup.bmp"));
        QVERIFY(visibleControls().empty());

        // The refusal must not have flipped the toggle's inner state, or this second click would
        // be taken as a request to close.
        editor_.open = 0;
        click(panel::kToggle);
        QVERIFY(panel().isOpen());
        QVERIFY(lighting::readPanelOpenSetting());
        QVERIFY(shows(panel::kToggle, "dengdown.bmp"));
    }

    // Runs through effects with different control sets and checks for each the visible controls,
    // the code in the record, the direction pictures and where the direction control sits.
    void eachEffectShowsItsControlsAndWritesItsCode() {
        using namespace panel;
        const std::set<int> brightness{kEffectList, kBrightnessTitle, kBrightnessSlider};
        const std::set<int> speed{kSpeedTitle, kSpeedSlider};
        const std::set<int> direction{kDirectionTitle, kDirectionFirst, kDirectionSecond};
        const std::set<int> groupA{kColourTitleA, kColourButtonA, kMultiColourA,
                                   kMultiColourTitleA};
        const std::set<int> groupB{kColourTitleB, kColourButtonB, kMultiColourB,
                                   kMultiColourTitleB};
        const std::set<int> choice{1194, 1195, 1196, 1197};
        const std::set<int> user{kBrushTitle, kBrushButton, kBaseTitle, kBaseButton,
                                 kToolTitle,  kToolBrush,   kToolBase,  kUserModeList};
        // Union of the sets. Each expected set is put together from groups, for example
        // brightness, speed, direction and group B for effect 1, which gives twelve controls.
        const auto join = [](std::initializer_list<std::set<int>> parts) {
            std::set<int> all;
            for (const std::set<int>& part : parts) {
                all.insert(part.begin(), part.end());
            }
            return all;
        };
        struct Case {
            int code;
            std::set<int> visible;
            const char* directionSuffix;  // where the direction controls sit
            const char* first;            // direction pictures with direction 0xFF
            const char* second;
        };
        const Case cases[] = {
            {17, join({brightness, choice}), "", "leftdown.bmp", "rightup.bmp"},
            {12, join({brightness, speed, direction}), "3", "updown.bmp", "downup.bmp"},
            {1, join({brightness, speed, direction, groupB}), "2", "leftdown.bmp", "rightup.bmp"},
            {18, join({brightness, direction}), "", "kuosandown.bmp", "julong.bmp"},
            {6, join({brightness, groupA}), "", "leftdown.bmp", "rightup.bmp"},
            {4, join({brightness, speed}), "", "leftdown.bmp", "rightup.bmp"},
            {20, join({brightness, user}), "", "leftdown.bmp", "rightup.bmp"},
        };
        // The direction pictures in the table hold for 0xFF, so this value is stored before the
        // panel is opened; with another one the first control would not appear chosen.
        const std::uint8_t first = 0xFF;
        QVERIFY(keyboard_->writeArea(HIDSERV_AREA_PROFILES, kRecordDirection, &first, 1));
        reload();
        openPanel();
        // The cases follow one another in the same window, so each also proves that the controls
        // of the previous effect are gone: from 17 to 12 the four colour choices must vanish while
        // speed and direction appear.
        for (const Case& c : cases) {
            selectEffect(c.code);
            QCOMPARE(visibleControls(), c.visible);
            // Braces widen the byte to int, as QCOMPARE wants both sides of one type.
            QCOMPARE(int{record(kRecordEffect)}, c.code);
            // The pictures are compared even for effects that hide the direction controls, such as
            // 17; they are kept up to date while hidden.
            QVERIFY(shows(kDirectionFirst, c.first));
            QVERIFY(shows(kDirectionSecond, c.second));
            // The suffix chooses the layout entry: "3" gives CONTROL_BLFXLStaPic3, an empty one
            // the plain name. The same control is thus moved to another place depending on the
            // effect.
            const std::string key = std::string("CONTROL_BLFXLStaPic").append(c.directionSuffix);
            QCOMPARE(window_->control(kDirectionFirst)->geometry(),
                     window_->layout().buttonInfo(key).rect());
        }
    }

    void effectColourButtonsMoveTogetherAndSwitchMultiColourOff() {
        openPanel();
        selectEffect(5);
        // A precondition: if multi-colour were already off, the checks below could not show that
        // choosing a colour switches it off.
        QVERIFY(lightingState().multiColour);  // the keyboard's factory setting
        auto* groupA = control<CSkinColorBtn>(panel::kColourButtonA);
        auto* groupB = control<CSkinColorBtn>(panel::kColourButtonB);
        // The choice is made on button B and read from button A, which proves that the two groups
        // share one colour.
        groupB->choosePaletteColour(3);
        const lighting::Colour palette = groupB->paletteColours().at(3);
        QCOMPARE(groupA->colour(), static_cast<int>(palette));
        QVERIFY(shows(panel::kMultiColourA, "sjsup.bmp"));
        QVERIFY(shows(panel::kMultiColourB, "sjsup.bmp"));
        QCOMPARE(record(kRecordMultiColour), std::uint8_t{0});
        QCOMPARE(record(kRecordColour), lighting::redOf(palette));
        QCOMPARE(record(kRecordColour + 1), lighting::greenOf(palette));
        QCOMPARE(record(kRecordColour + 2), lighting::blueOf(palette));

        // The "other" entry asks the window's prompts.
        prompts_->answerColour(lighting::makeColour(0x11, 0x22, 0x33));
        // Opens the colour prompt, which takes the answer queued just before. This time the choice
        // is made on A and read from B.
        groupA->chooseOther();
        QCOMPARE(groupB->colour(), static_cast<int>(lighting::makeColour(0x11, 0x22, 0x33)));
        QCOMPARE(record(kRecordColour), std::uint8_t{0x11});
        QCOMPARE(record(kRecordColour + 2), std::uint8_t{0x33});

        // Clicking the multi-colour picture of one group turns it on again for both, and the
        // record byte goes back to 1.
        click(panel::kMultiColourB);
        QVERIFY(shows(panel::kMultiColourA, "sjsdown.bmp"));
        QVERIFY(shows(panel::kMultiColourB, "sjsdown.bmp"));
        QCOMPARE(record(kRecordMultiColour), std::uint8_t{1});
    }

    void slidersDirectionAndColourChoiceWriteTheRecord() {
        openPanel();
        selectEffect(1);
        auto* brightness = control<CBitmapSlider>(panel::kBrightnessSlider);
        auto* speed = control<CBitmapSlider>(panel::kSpeedSlider);
        // The signal is emitted directly, so this covers the panel's reaction to a reported
        // position and not the slider's mouse handling.
        emit brightness->positionReported(panel::kBrightnessSlider, 2);
        QCOMPARE(record(kRecordBrightness), std::uint8_t{2});
        QVERIFY(sliderShows(panel::kBrightnessSlider, "2.bmp"));
        emit speed->positionReported(panel::kSpeedSlider, 4);
        QCOMPARE(record(kRecordSpeed), std::uint8_t{1});  // stored as 5 − position
        QVERIFY(sliderShows(panel::kSpeedSlider, "10.bmp"));

        // Both directions are clicked in turn, so the test does not depend on the direction it
        // starts with. Each click must also change the picture of the other control.
        click(panel::kDirectionSecond);
        QCOMPARE(record(kRecordDirection), std::uint8_t{0});
        QVERIFY(shows(panel::kDirectionSecond, "rightdown.bmp"));
        QVERIFY(shows(panel::kDirectionFirst, "leftup.bmp"));
        click(panel::kDirectionFirst);
        QCOMPARE(record(kRecordDirection), std::uint8_t{0xFF});
        QVERIFY(shows(panel::kDirectionFirst, "leftdown.bmp"));

        selectEffect(17);
        click(1196);  // green
        QCOMPARE(record(kRecordColourChoice), std::uint8_t{2});
        // In the order of the ids 1194 to 1197. After the click on 1196 the third picture is the
        // chosen variant and the other three are the normal ones.
        const char* normal[] = {"hong.bmp", "huang.bmp", "lvok.bmp", "lan.bmp"};
        for (int i = 0; i < 4; ++i) {
            QVERIFY(shows(1194 + i, normal[i]));
        }

        // Read back, the controls show what the keyboard holds; a colour
        // choice beyond blue shows red.
        const std::uint8_t strange[] = {9};
        QVERIFY(keyboard_->writeArea(HIDSERV_AREA_PROFILES, kRecordColourChoice, strange, 1));
        reload();
        // The positions come back from the stored bytes: brightness 2 is used as it is, speed 1
        // becomes 5 - 1 = 4.
        QCOMPARE(brightness->position(), 2);
        QCOMPARE(speed->position(), 4);
        QVERIFY(shows(1194, "hongok.bmp"));
    }

    // A change the keyboard refuses is told, in the window's language; the
    // slider still shows what was sent. A painted key likewise.
    void aRefusedLightingWriteIsTold() {
        openPanel();
        selectEffect(1);
        // Takes and drops a failure that may be left from before, so the one read further down
        // belongs to this test.
        static_cast<void>(lighting::takeLightingWriteFailure());
        const std::vector<std::string> told{GetText("LIGHTING_WRITE_FAILED", GetLanguageIndex())};
        // From here the keyboard answers with an error status; the result 1 confirms that the
        // fault was accepted.
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 1000, 0xFF, 0), 1);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        emit control<CBitmapSlider>(panel::kBrightnessSlider)
            ->positionReported(panel::kBrightnessSlider, 2);
        QCOMPARE(prompts_->messageTexts(), told);
        QCOMPARE(lighting::takeLightingWriteFailure(), device::CommandResult::ReplyError);
        QVERIFY(sliderShows(panel::kBrightnessSlider, "2.bmp"));

        // The fault is lifted before the effect changes. Otherwise selecting effect 20 would be
        // refused too, and its message would use up the answer meant for the painted key.
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_NONE, 0, 0, 0), 1);
        selectEffect(20);
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 1000, 0xFF, 0), 1);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        click(1058);
        // The prompts keep every message, so the second refusal leaves two equal texts.
        QCOMPARE(prompts_->messageTexts(), std::vector<std::string>(2, told[0]));
        // The keyboard is shared with the tests that follow, so the fault and the recorded failure
        // are both cleared.
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_NONE, 0, 0, 0), 1);
        static_cast<void>(lighting::takeLightingWriteFailure());
    }

    // A key painted with the brush keeps its colour, while a key painted with the base tool is
    // marked and changes whenever the base colour is chosen anew. A and S are painted one way
    // each, then the base colour changes.
    void paintingMarksBaseColouredKeysThatFollowTheBaseColour() {
        openPanel();
        selectEffect(5);
        QVERIFY(!panel().paintKey(1058));  // not the per-key effect: nothing
        selectEffect(lighting::kPerKeyEffect);
        const lighting::Colour brush = lighting::makeColour(0xC0, 0x10, 0x20);
        const lighting::Colour base = lighting::makeColour(0x05, 0x60, 0xF0);
        prompts_->answerColour(brush);
        control<CSkinColorBtn>(panel::kBrushButton)->chooseOther();
        QCOMPARE(lightingState().brushColour, brush);

        // The two tools exclude each other: the one clicked last decides what paintKey() does, and
        // its picture alone appears pressed.
        click(panel::kToolBrush);
        QVERIFY(panel().paintKey(1058));  // A, painted
        click(panel::kToolBase);
        QVERIFY(shows(panel::kToolBase, "user2down.bmp"));
        QVERIFY(shows(panel::kToolBrush, "user1up.bmp"));
        QVERIFY(panel().paintKey(1059));  // S, base-coloured
        QCOMPARE(keyboardColour(ledOf(1058)), brush);
        QCOMPARE(*keyLight(1058), toQColor(brush));

        prompts_->answerColour(base);
        control<CSkinColorBtn>(panel::kBaseButton)->chooseOther();
        // S takes the new base colour on the keyboard and on its button without being painted
        // again; A must stay as it was.
        QCOMPARE(keyboardColour(ledOf(1059)), base);
        QCOMPARE(*keyLight(1059), toQColor(base));
        QCOMPARE(keyboardColour(ledOf(1058)), brush);
        // The user colour file keeps both.
        const int profile = lightingState().profileIndex();
        const int mode = lightingState().selectedUserMode;
        // The mark is kept with the key's entry in the file, separately for each profile and user
        // mode.
        QVERIFY(lighting::ReadKeyEntry(profile, mode, ledOf(1059)).baseColoured);
        QVERIFY(!lighting::ReadKeyEntry(profile, mode, ledOf(1058)).baseColoured);
    }

    void theUserModeListAppliesAndRenames() {
        openPanel();
        selectEffect(lighting::kPerKeyEffect);
        auto* modes = control<QComboBox>(panel::kUserModeList);
        QCOMPARE(modes->count(), lighting::kUserModeCount);
        const int profile = lightingState().profileIndex();
        // List positions equal mode numbers, so position 3 is mode 3.
        modes->setCurrentIndex(3);
        QCOMPARE(lightingState().selectedUserMode, 3);
        QCOMPARE(lighting::ReadPresentMode(profile), 3);
        // The mode's colours are on the keyboard and on the buttons.
        const lighting::Colour a = lighting::ReadKeyEntry(profile, 3, ledOf(1058)).colour;
        QCOMPARE(keyboardColour(ledOf(1058)), a);
        // A button without light counts as black here, so the check holds whether a black key is
        // shown as dark or as black.
        QCOMPARE(keyLight(1058).value_or(QColor(Qt::black)), toQColor(a));

        QLineEdit* edit = modes->lineEdit();
        edit->selectAll();
        // No Return is pressed before the name is read back: typing alone must already save it.
        QTest::keyClicks(edit, "Night");
        QCOMPARE(lighting::ReadModeName(profile, 3), std::string("Night"));
        QCOMPARE(modes->itemText(3), QString("Night"));
        QCOMPARE(modes->count(), lighting::kUserModeCount);
        // An editable QComboBox normally inserts the typed text as a new entry on Return, which
        // would break the fixed number of user modes.
        QTest::keyClick(edit, Qt::Key_Return);  // adds no entry
        QCOMPARE(modes->count(), lighting::kUserModeCount);
    }

    void colourFieldsSetTheEditedColourAndRefuseOtherNumbers() {
        openPanel();
        selectEffect(5);
        // Types into the field `part` places after the red one: 0 is red, 1 green, 2 blue. The old
        // text is selected and deleted first, so an empty `typed` really leaves an empty field,
        // and Return confirms the entry.
        const auto enter = [this](int part, const char* typed) {
            auto* edit = control<QLineEdit>(panel::kRedField + part);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
        };
        const auto fields = [this] {
            return QStringList{control<QLineEdit>(panel::kRedField)->text(),
                               control<QLineEdit>(panel::kRedField + 1)->text(),
                               control<QLineEdit>(panel::kRedField + 2)->text()};
        };
        // A swatch's choice shows in the fields.
        auto* groupB = control<CSkinColorBtn>(panel::kColourButtonB);
        groupB->choosePaletteColour(3);
        const lighting::Colour palette = groupB->paletteColours().at(3);
        QCOMPARE(fields(), (QStringList{QString::number(lighting::redOf(palette)),
                                        QString::number(lighting::greenOf(palette)),
                                        QString::number(lighting::blueOf(palette))}));

        enter(0, "255");
        enter(1, "0");
        // Leading zeros are accepted and dropped: "007" is stored as 7 and shown as "7".
        enter(2, "007");
        const lighting::Colour typed = lighting::makeColour(255, 0, 7);
        QCOMPARE(fields(), (QStringList{"255", "0", "7"}));
        QCOMPARE(record(kRecordColour), std::uint8_t{255});
        QCOMPARE(record(kRecordColour + 1), std::uint8_t{0});
        QCOMPARE(record(kRecordColour + 2), std::uint8_t{7});
        QCOMPARE(control<CSkinColorBtn>(panel::kColourButtonA)->colour(), static_cast<int>(typed));
        QCOMPARE(groupB->colour(), static_cast<int>(typed));

        // Refused: nothing is sent and the field shows the colour again.
        // Letters cannot be typed at all.
        const std::uint32_t before = keyboard_->outputReportCount();
        // Two numbers above 255, an empty field, and a letter; the letter is not taken, so it ends
        // like the empty field. In each case green returns to 0.
        for (const char* refused : {"256", "999", "", "x"}) {
            enter(1, refused);
            QCOMPARE(fields(), (QStringList{"255", "0", "7"}));
        }
        QCOMPARE(keyboard_->outputReportCount(), before);
        QCOMPARE(lightingState().effectColour, typed);

        // The per-key effect: the fields show and set the brush colour.
        selectEffect(lighting::kPerKeyEffect);
        const lighting::Colour brush = lightingState().brushColour;
        QCOMPARE(fields()[0], QString::number(lighting::redOf(brush)));
        enter(0, "1");
        enter(1, "2");
        enter(2, "3");
        QCOMPARE(lightingState().brushColour, lighting::makeColour(1, 2, 3));
        QCOMPARE(control<CSkinColorBtn>(panel::kBrushButton)->colour(),
                 static_cast<int>(lighting::makeColour(1, 2, 3)));
        // The fields now edit the brush colour; the colour typed for effect 5 must be left alone.
        QCOMPARE(lightingState().effectColour, typed);
        click(panel::kToolBrush);
        QVERIFY(panel().paintKey(1058));
        QCOMPARE(keyboardColour(ledOf(1058)), lighting::makeColour(1, 2, 3));
    }

    void restoringTheDefaultsShowsTheFactoryEffectOnTheOpenPanel() {
        openPanel();
        selectEffect(lighting::kPerKeyEffect);
        QCOMPARE(visibleControls().count(panel::kUserModeList), std::size_t{1});

        // Restoring asks for confirmation first, so the Yes is queued before the click.
        prompts_->answerMessage(platform::PromptAnswer::Yes);
        QTest::mouseClick(window_->button(1138), Qt::LeftButton);
        QCOMPARE(int{record(kRecordEffect)}, 1);

        using namespace panel;
        // The same twelve controls that effect 1 shows when it is picked from the list.
        const std::set<int> wave{kEffectList,     kBrightnessTitle, kBrightnessSlider,
                                 kSpeedTitle,     kSpeedSlider,     kDirectionTitle,
                                 kDirectionFirst, kDirectionSecond, kColourTitleB,
                                 kColourButtonB,  kMultiColourB,    kMultiColourTitleB};
        // Used twice, right after the restore and after closing and opening again. It compares the
        // list, the visible controls, the direction control's place and the overlaps.
        const auto showsWave = [&] {
            QCOMPARE(control<QComboBox>(kEffectList)->currentIndex(),
                     lightingState().effectList.positionOf(1));
            QCOMPARE(control<QComboBox>(kEffectList)->currentText(),
                     QString::fromStdString(lighting::effectName(1)));
            QCOMPARE(visibleControls(), wave);
            QCOMPARE(window_->control(kDirectionFirst)->geometry(),
                     window_->layout().buttonInfo("CONTROL_BLFXLStaPic2").rect());
            // No two controls drawn over each other.
            for (int a : wave) {
                for (int b : wave) {
                    // The condition a >= b skips a control paired with itself and the mirrored
                    // pair, so twelve controls give 66 comparisons.
                    QVERIFY2(a >= b || !window_->control(a)->geometry().intersects(
                                           window_->control(b)->geometry()),
                             qPrintable(QString("%1 and %2").arg(a).arg(b)));
                }
            }
        };
        showsWave();
        // A failed check inside the lambda returns only from the lambda, so the test has to stop
        // here by itself.
        if (QTest::currentTestFailed()) {
            return;
        }
        // Closed and opened again, the same.
        click(kToggle);
        QVERIFY(visibleControls().empty());
        click(kToggle);
        QVERIFY(panel().isOpen());
        showsWave();
        QCOMPARE(int{record(kRecordEffect)}, 1);
        // The keys no longer show the per-key colours: the preview draws.
        panel().previewTick();
        QVERIFY(keyLight(1058).has_value());
    }

    void theLanguageRenamesLabelsAndEffects() {
        // English comes last because the choice is kept: the tests after this one then run in
        // English again.
        for (const auto& [languageId, language] : {std::pair{0x1046u, 1}, std::pair{0x0409u, 0}}) {
            chooseLanguage(languageId, language);
            QCOMPARE(control<QLabel>(panel::kBrightnessTitle)->text(),
                     QString::fromStdString(GetLightText("Light", language)));
            QCOMPARE(control<QLabel>(panel::kBaseTitle)->text(),
                     QString::fromStdString(GetLightText("JColor", language)));
            // The first list entry is named by the mode text with the key "1".
            QCOMPARE(control<QComboBox>(panel::kEffectList)->itemText(0),
                     QString::fromStdString(GetModeText("1", language)));
        }
    }

    void thePreviewColoursKeysOnlyWhileOpenAndOnScreen() {
        selectEffect(4);  // every key in one colour of the wheel
        // Active follows the window being on screen, not the panel being open; that is why the
        // tick below has to leave the keys dark by itself.
        QVERIFY(panel().isActive());
        panel().previewTick();
        QVERIFY(allKeysDark());  // closed: nothing changes

        openPanel();
        // The tick is called by hand, so the first colours are there without waiting for the
        // timer.
        panel().previewTick();
        const std::optional<QColor> first = keyLight(1058);
        QVERIFY(first.has_value());
        // One colour on every key of the preview's grid; the G keys and the
        // key without a light lie outside it and stay dark.
        for (const lighting::LightingButton& key : lighting::lightingButtons()) {
            // Buttons outside the grid must hold no colour at all, so the comparison is with an
            // empty value and not with black.
            const bool inGrid = key.led != model::kGKeyLed && key.led != model::kNoLed;
            QCOMPARE(keyLight(key.controlId), inGrid ? first : std::nullopt);
        }
        // The window's own timer keeps it moving.
        QTRY_VERIFY(keyLight(1058) != first);

        // Hidden: no timer, and a tick does nothing.
        window_->hide();
        QVERIFY(!panel().isActive());
        QVERIFY(!window_->previewTimerActive());
        // Cleared by hand, since the keys may still hold the last preview colours; any light after
        // the next tick would then come from that tick.
        lighting::ClearKeyColours();
        panel().previewTick();
        QVERIFY(allKeysDark());
        window_->show();
        QVERIFY(panel().isActive());
        QVERIFY(window_->previewTimerActive());
        // A minimised window must stop the preview just as a hidden one does, and restoring it
        // must start it again.
        window_->showMinimized();
        QVERIFY(!panel().isActive());
        QVERIFY(!window_->previewTimerActive());
        window_->showNormal();
        QVERIFY(panel().isActive());

        // Closing darkens the keys and the preview leaves them so.
        click(panel::kToggle);
        QVERIFY(allKeysDark());
        panel().previewTick();
        QVERIFY(allKeysDark());
    }

    // The timer is checked on both ways the panel can open and close: the person's click, and the
    // kept setting taken up when the lighting is read again.
    void thePreviewTimerRunsOnlyWhileThePanelIsOpen() {
        // Shown with the panel closed: no timer wakes the window.
        QVERIFY(window_->isVisible());
        QVERIFY(!panel().isOpen());
        QVERIFY(!window_->previewTimerActive());
        openPanel();
        QVERIFY(window_->previewTimerActive());
        click(panel::kToggle);
        QVERIFY(!panel().isOpen());
        QVERIFY(!window_->previewTimerActive());
        // The panel open in the lighting read from the keyboard again.
        lighting::writePanelOpenSetting(true);
        reload();
        QVERIFY(panel().isOpen());
        QVERIFY(window_->previewTimerActive());
        lighting::writePanelOpenSetting(false);
        reload();
        QVERIFY(!window_->previewTimerActive());
    }

    void previewLoad() {
        // Gives 0 when the variable is unset or not a number, so both cases skip the test, as does
        // a negative value.
        const int span = qEnvironmentVariableIntValue("TAVRINEX_PANEL_MEASURE");
        if (span <= 0) {
            QSKIP("a measurement: set TAVRINEX_PANEL_MEASURE=<seconds>");
        }
        openPanel();
        for (int code : {1, 11, 13, 14}) {
            selectEffect(code);
            // Every measurement lasts the full span. With four effects and the hidden window, a
            // span of 10 takes about 50 seconds.
            const Load load = measureLoad(std::chrono::seconds(span));
            std::printf(
                "code %2d animating: CPU %.2f %% of one core, %.1f wake-ups/s on the window "
                "thread, %.1f in the process\n",
                code, load.cpuPercent, load.mainWakeUps, load.processWakeUps);
        }
        // The panel stays open while the window is hidden, so this run shows what is left when
        // only the preview has stopped.
        window_->hide();
        const Load hidden = measureLoad(std::chrono::seconds(span));
        std::printf(
            "hidden, panel open: CPU %.2f %% of one core, %.1f wake-ups/s on the window "
            "thread, %.1f in the process\n",
            hidden.cpuPercent, hidden.mainWakeUps, hidden.processWakeUps);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    // Comes before QApplication and the window, so that nothing has looked up the home folder by
    // then.
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::LightingPanelTest tests;
    // The result is 0 when all tests pass and becomes the exit code of the process.
    return QTest::qExec(&tests, argc, argv);
}

#include "lighting_panel_test.moc"
