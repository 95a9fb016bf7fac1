// The image button and its placement from a layout file: which picture each
// state shows, which rectangle of it, the caption rules, mouse handling.
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/private_home.h"
#include "support/temp_folder.h"
#include "ui/controls/layout_file.h"
#include "ui/controls/placement.h"
#include "ui/controls/png_button.h"
#include "ui/controls/screen_tint.h"
#include "ui/controls/skin_colour_button.h"

using tavrinex::testing::TempFolder;
using namespace tavrinex::ui;

// Draws CPngButton into images and reads the pixels back. The state pictures carry each pixel's
// position in red and green and the picture's tag in blue, so one drawn pixel tells both the state
// chosen and the rectangle used. Cases place buttons from a small layout file in a temporary
// folder or set the pictures directly, and those that need the pointer show a Window first. The
// later cases compare the Screen tint with QPainter's own fill and count the drawings of
// overlapping buttons. These declarations let the two types be columns in the data tables.
Q_DECLARE_METATYPE(tavrinex::ui::LayoutValue)
Q_DECLARE_METATYPE(tavrinex::ui::CPngButton::ImageState)

namespace {

// Blue channel of each state picture, so that a drawn pixel tells which
// picture it came from; red and green carry the pixel's own x and y.
enum Tag { kNormalTag = 10, kOverTag = 20, kDownTag = 30, kDisabledTag = 40, kCheckedTag = 50 };

// Positions are cut to eight bits, so the default 256 by 256 is the largest size in which no two
// pixels look alike. Pixel (130, 60) of the over picture, for example, is qRgb(130, 60, 20).
SkinImage coordinatePicture(int tag, int width = 256, int height = 256) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, tag));
        }
    }
    return std::make_shared<const QPixmap>(QPixmap::fromImage(image));
}

// The side must cover the button's source rectangle, as nothing is drawn past the picture's edge;
// the caption cases therefore ask for 256.
SkinImage flatPicture(QColor colour, int side = 64) {
    auto pixmap = std::make_shared<QPixmap>(side, side);
    pixmap->fill(colour);
    return pixmap;
}

struct StateSet {
    SkinImage normal = coordinatePicture(kNormalTag);
    SkinImage over = coordinatePicture(kOverTag);
    SkinImage down = coordinatePicture(kDownTag);
    SkinImage disabled = coordinatePicture(kDisabledTag);
    SkinImage checked = coordinatePicture(kCheckedTag);
};

// Built on first use and not as a global, because a QPixmap needs the QApplication that main()
// creates. The cases share this one set, so they can also compare pictures by pointer.
const StateSet& states() {
    static const StateSet set;
    return set;
}

// grab() paints the button even when it is not on screen, so each call is a real drawing that runs
// the button's paint code. The conversion gives opaque pixels that compare directly with qRgb().
QImage render(CPngButton& button) {
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A shown top-level window holding the buttons, so that real mouse events
// reach them.
struct Window {
    // Declare a Window before its buttons. Locals are destroyed in reverse order, so the buttons
    // leave their parent before it goes; otherwise the parent would delete children that live on
    // the stack.
    QWidget widget;
    Window() {
        widget.resize(300, 200);
        widget.move(50, 50);
    }
    void show() {
        // Start with the pointer outside, whatever an earlier case left.
        QCursor::setPos(QPoint(0, 0));
        // Lets the pointer's move be handled before the window appears under it.
        QCoreApplication::processEvents();
        widget.show();
        // A failure here returns from show() only: it is recorded, but the calling case runs on.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
};

}  // namespace

// Qt Test runs each private slot as a case, except that a slot ending in _data fills the rows for
// the case named before the ending, which then runs once for each row. A new case must be declared
// here to be run.
class PngButtonTest : public QObject {
    Q_OBJECT

  private slots:
    void layoutValuesReadLikeScanf_data();
    void layoutValuesReadLikeScanf();
    void layoutFileSectionsAndDefaults();
    void placedButtonShowsItsRectangleOfTheStatePicture();
    void missingLayoutDisablesEveryPlacedButtonAtOneOne();
    void arrowTakesItsFrameFromTheSecondSection();
    void placeControlOnlyMovesAndSizes();
    void pictureChoiceFollowsStatePriority_data();
    void pictureChoiceFollowsStatePriority();
    void hoverFollowsThePointer();
    void missingStatePictureDrawsNothing();
    void colourFrameReplacesThePicture();
    void captionTakesTheColourOfTheChosenState();
    void doubleClickCountsAsTwoClicks();
    void drawCallbackReportsNormalPictureAndMayRedrawNeighbours();
    void tooltipKeepsItsTextAcrossClearAndHover();
    void turnedHeavyCaptionIsCentredByTheRule_data();
    void turnedHeavyCaptionIsCentredByTheRule();
    void captionLineOriginFollowsAlignment_data();
    void captionLineOriginFollowsAlignment();
    void captionFontFollowsTheStyle();
    void colourAndFlagConversions();
    void screenTintMatchesQtsScreenFill_data();
    void screenTintMatchesQtsScreenFill();
    void litKeyLooksAsTintedByQtAndFollowsItsFace();
    void aNeighbourRedrawnFromADrawingIsDrawnOnceOnTop_data();
    void aNeighbourRedrawnFromADrawingIsDrawnOnceOnTop();
};

// The text is read from left to right up to the first thing that does not fit, and the numbers not
// reached keep their default of 1.
void PngButtonTest::layoutValuesReadLikeScanf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<LayoutValue>("expected");
    QTest::newRow("four numbers") << "120,40,60,20" << LayoutValue{120, 40, 60, 20};
    QTest::newRow("default text") << "1,1,1,1,x" << LayoutValue{1, 1, 1, 1};
    // Blanks and tabs are skipped before a number, and either sign is accepted.
    QTest::newRow("blanks before numbers, signs") << " 5, -3,+7,\t8" << LayoutValue{5, -3, 7, 8};
    QTest::newRow("trailing text ignored") << "3,4,5,6px" << LayoutValue{3, 4, 5, 6};
    QTest::newRow("two numbers keep the default size") << "120,40" << LayoutValue{120, 40, 1, 1};
    // A blank is skipped before a number but not before a comma. Reading stops after 120, so the
    // 40, 60 and 20 are never seen.
    QTest::newRow("blank before comma stops") << "120 ,40,60,20" << LayoutValue{120, 1, 1, 1};
    QTest::newRow("not a number") << "abc" << LayoutValue{1, 1, 1, 1};
    QTest::newRow("empty") << "" << LayoutValue{1, 1, 1, 1};
    // The first number fails, so the three good ones after it are not read either.
    QTest::newRow("sign without digits") << "-,5,5,5" << LayoutValue{1, 1, 1, 1};
    QTest::newRow("huge numbers saturate") << "99999999999999999999,-99999999999999999999,5,6"
                                           << LayoutValue{kLayoutLimit, -kLayoutLimit, 5, 6};
    // Only width and height are raised to 0; a negative position is kept, as -3 is in the row with
    // signs.
    QTest::newRow("negative size reads 0") << "10,20,-5,-6" << LayoutValue{10, 20, 0, 0};
}

// Compared field by field, so that a failure shows which number is wrong.
void PngButtonTest::layoutValuesReadLikeScanf() {
    QFETCH(QString, text);
    QFETCH(LayoutValue, expected);
    const LayoutValue value = parseLayoutValue(text.toStdString());
    QCOMPARE(value.x, expected.x);
    QCOMPARE(value.y, expected.y);
    QCOMPARE(value.width, expected.width);
    QCOMPARE(value.height, expected.height);
}

void PngButtonTest::layoutFileSectionsAndDefaults() {
    TempFolder folder;
    // The key func_g1 is looked up below as FUNC_G1 and its value stands in quotes; neither may
    // matter. Nor may the case of the section names, which other cases write in capitals.
    const auto file = folder.write("Skins/Main.ini",
                                   "[screen]\nMain=back.jpg\nLink=\n"
                                   "[ButtonInfo]\nfunc_g1=\"7,8,9,10\"\nEMPTY=\n"
                                   "[BUTTONINFO2]\nUP_ARROW_LEFT2=33,44,0,0\n");
    const LayoutFile layout(file);
    QCOMPARE(layout.skinFolder(), folder.path() / "Skins");
    QCOMPARE(layout.mainPicture(), std::string("back.jpg"));
    QCOMPARE(layout.maskPicture(), std::string("back.jpg"));  // defaults to Main
    // A key with nothing after the equals sign gives empty text; the default is for a key that is
    // not there.
    QCOMPARE(layout.screen("Link", "https://example.invalid"), std::string());
    QCOMPARE(layout.screen("Missing", "dflt"), std::string("dflt"));
    QVERIFY((layout.buttonInfo("FUNC_G1") == LayoutValue{7, 8, 9, 10}));
    // For a rectangle the two cases end alike: empty text holds no numbers, so it reads as 1,1,1,1
    // just as an absent key does.
    QVERIFY((layout.buttonInfo("EMPTY") == LayoutValue{1, 1, 1, 1}));
    QVERIFY((layout.buttonInfo("NOT_THERE") == LayoutValue{1, 1, 1, 1}));
    QCOMPARE(arrowFrameKey(kDownArrowRight, 1), std::string("DOWN_ARROW_RIGHT1"));
    // Only the first two numbers make the point: 33,44,0,0 gives (33, 44). The key is the arrow's
    // name followed by the frame number, here UP_ARROW_LEFT2.
    QCOMPARE(layout.arrowFrame(kUpArrowLeft, 2), QPoint(33, 44));
    QCOMPARE(layout.arrowFrame(kUpArrowLeft, 1), QPoint(1, 1));

    // A file that does not exist acts like an empty one: defaults everywhere and no error to
    // handle.
    const LayoutFile missing(folder / "nothing.ini");
    QCOMPARE(missing.mainPicture(), std::string());
    QVERIFY((missing.buttonInfo("FUNC_G1") == LayoutValue{1, 1, 1, 1}));
}

// The layout's x and y serve twice, as the button's position in its parent and as the source point
// in the picture. The source point counts from 1, so button pixel (0, 0) shows picture pixel (119,
// 39), and pixel (59, 19) shows (178, 58).
void PngButtonTest::placedButtonShowsItsRectangleOfTheStatePicture() {
    TempFolder folder;
    const LayoutFile layout(folder.write("Main.ini", "[BUTTONINFO]\nFUNC_G1=120,40,60,20\n"));
    QWidget parent;
    CPngButton button(&parent);
    const StateSet& s = states();
    placeImageButton(&button, layout, "FUNC_G1", s.normal, s.over, s.down, s.normal, s.checked);

    QCOMPARE(button.geometry(), QRect(120, 40, 60, 20));
    QVERIFY(button.isEnabled());
    QCOMPARE(button.sourcePoint(), QPoint(120, 40));
    const QImage shown = render(button);
    QCOMPARE(shown.size(), QSize(60, 20));
    // Every pixel comes from the rectangle (119, 39)–(179, 59) of the normal picture.
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != qRgb(119 + x, 39 + y, kNormalTag)) {
                // Stops at the first wrong pixel. The colour is printed in hex, where the last two
                // digits are the picture's tag: the right value at (0, 0) would be ff77270a, for x
                // 119, y 39 and tag 10.
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixel(x, y), 8, 16)));
            }
        }
    }
    QCOMPARE(button.currentState(), CPngButton::ImageState::Normal);
    // The button must hold the very picture it was given; shared pointers compare by address, not
    // by content.
    QVERIFY(button.currentImage() == s.normal);

    // The same rectangle of another state's picture, no copy of the picture.
    button.setChecked(true, true);
    QCOMPARE(render(button).pixel(59, 19), qRgb(178, 58, kCheckedTag));
    QVERIFY(button.currentImage().get() == s.checked.get());
}

void PngButtonTest::missingLayoutDisablesEveryPlacedButtonAtOneOne() {
    TempFolder folder;
    const LayoutFile layout(folder.write("Main.ini", "[SCREEN]\nMain=main.bmp\n"));
    QWidget parent;
    const StateSet& s = states();
    // Declared after the parent, so the buttons are destroyed before it.
    std::vector<std::unique_ptr<CPngButton>> buttons;
    for (const char* key : {"FUNC_G1", "KEY_01E", "CONTROL_OK"}) {
        auto button = std::make_unique<CPngButton>(&parent);
        // Starts away from (1, 1, 1, 1), so the check below proves that the placement moved the
        // button and did not just leave it.
        button->setGeometry(50, 50, 30, 30);
        const LayoutValue value = placeImageButton(button.get(), layout, key, s.normal, s.over,
                                                   s.down, s.normal, s.checked);
        // The default 1,1,1,1 marks a control the skin does not use: the button shrinks to one
        // pixel and is disabled, so it cannot be clicked there.
        QVERIFY(value.isUnused());
        QCOMPARE(button->geometry(), QRect(1, 1, 1, 1));
        QVERIFY(!button->isEnabled());
        buttons.push_back(std::move(button));
    }
    CPngButton arrow(&parent);
    placeArrow(&arrow, layout, "LEFT_ARROW", arrowFrameKey(kUpArrowLeft, 1), s.normal);
    QCOMPARE(arrow.geometry(), QRect(1, 1, 1, 1));
    QVERIFY(!arrow.isEnabled());

    // A null button is only read.
    QVERIFY(
        placeImageButton(nullptr, layout, "FUNC_G1", s.normal, s.over, s.down, s.normal, s.checked)
            .isUnused());
}

// Position and size come from the first section, the source point from the second, whose own width
// and height (99, 99) are ignored. Source point (31, 61) puts picture pixel (30, 60) at the
// arrow's corner, and (39, 67) at its last pixel (9, 7).
void PngButtonTest::arrowTakesItsFrameFromTheSecondSection() {
    TempFolder folder;
    const LayoutFile layout(folder.write("Main.ini",
                                         "[BUTTONINFO]\nLEFT_ARROW=200,100,10,8\n"
                                         "[BUTTONINFO2]\nDOWN_ARROW_LEFT2=31,61,99,99\n"));
    QWidget parent;
    CPngButton arrow(&parent);
    // The tag is only a marker here: this one picture is used for all the arrow's states. At 128
    // by 128 it still covers the frame.
    const SkinImage arrowPicture = coordinatePicture(kOverTag, 128, 128);
    placeArrow(&arrow, layout, "LEFT_ARROW", arrowFrameKey(kDownArrowLeft, 2), arrowPicture);
    QCOMPARE(arrow.geometry(), QRect(200, 100, 10, 8));
    QVERIFY(arrow.isEnabled());
    QCOMPARE(arrow.sourcePoint(), QPoint(31, 61));
    const QImage shown = render(arrow);
    QCOMPARE(shown.pixel(0, 0), qRgb(30, 60, kOverTag));
    QCOMPARE(shown.pixel(9, 7), qRgb(39, 67, kOverTag));
    // Every state shows the arrow picture.
    arrow.setDown(true);
    QCOMPARE(render(arrow).pixel(0, 0), qRgb(30, 60, kOverTag));
}

// A control is given only a geometry. Without an entry it shrinks to (1, 1, 1, 1) like a button,
// but it stays enabled.
void PngButtonTest::placeControlOnlyMovesAndSizes() {
    TempFolder folder;
    const LayoutFile layout(
        folder.write("Main.ini", "[BUTTONINFO]\nCONTROL_LightSlider=10,20,30,40\n"));
    QWidget parent;
    QWidget slider(&parent);
    QWidget label(&parent);
    QCOMPARE(placeControl(&slider, layout, "CONTROL_LightSlider").rect(), QRect(10, 20, 30, 40));
    QCOMPARE(slider.geometry(), QRect(10, 20, 30, 40));
    placeControl(&label, layout, "CONTROL_Missing");
    QCOMPARE(label.geometry(), QRect(1, 1, 1, 1));
    QVERIFY(label.isEnabled());
}

// From strongest to weakest the order is disabled, the pair, pressed, hover, checked, normal. Each
// row sets weaker flags as well, so a changed order shows up. The pair's pictures have tags one
// higher, 11 and 51, to tell them from the ordinary normal and checked ones.
void PngButtonTest::pictureChoiceFollowsStatePriority_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("usePair");
    QTest::addColumn<bool>("pairChecked");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("hover");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<CPngButton::ImageState>("state");
    QTest::addColumn<int>("tag");
    using S = CPngButton::ImageState;
    // clang-format off
    QTest::newRow("idle")                      << true  << false << false << false << false << false << S::Normal        << int(kNormalTag);
    QTest::newRow("checked")                   << true  << false << false << false << false << true  << S::Checked       << int(kCheckedTag);
    QTest::newRow("hover beats checked")       << true  << false << false << false << true  << true  << S::Over          << int(kOverTag);
    QTest::newRow("press beats hover")         << true  << false << false << true  << true  << true  << S::Down          << int(kDownTag);
    QTest::newRow("disabled beats everything") << false << false << false << true  << true  << true  << S::Disabled      << int(kDisabledTag);
    // The pair's pictures count only while the button is enabled.
    QTest::newRow("disabled beats the pair")   << false << true  << true  << false << true  << false << S::Disabled      << int(kDisabledTag);
    QTest::newRow("pair ignores press, hover") << true  << true  << false << true  << true  << true  << S::PairUnchecked << int(kNormalTag + 1);
    QTest::newRow("pair checked")              << true  << true  << true  << true  << true  << false << S::PairChecked   << int(kCheckedTag + 1);
    // clang-format on
}

void PngButtonTest::pictureChoiceFollowsStatePriority() {
    QFETCH(bool, enabled);
    QFETCH(bool, usePair);
    QFETCH(bool, pairChecked);
    QFETCH(bool, down);
    QFETCH(bool, hover);
    QFETCH(bool, checked);
    QFETCH(CPngButton::ImageState, state);
    QFETCH(int, tag);

    Window window;
    CPngButton button(&window.widget);
    button.setGeometry(20, 20, 40, 30);
    const StateSet& s = states();
    // Source point (11, 21) puts picture pixel (10, 20) at the corner, and (49, 49) at the
    // button's last pixel (39, 29), which are the two pixels checked below.
    button.setImagesAndSource(11, 21, s.normal, s.over, s.down, s.disabled, s.checked);
    button.setCheckImages(coordinatePicture(kNormalTag + 1), coordinatePicture(kCheckedTag + 1),
                          usePair, pairChecked);
    window.show();
    if (hover) {
        // Hover has to come from a real mouse move, and before setEnabled(false), because Qt
        // delivers no mouse events to a disabled widget.
        QTest::mouseMove(&button, QPoint(5, 5));
        QTRY_VERIFY(button.isHovering());
    }
    button.setDown(down);
    button.setChecked(checked, true);
    button.setEnabled(enabled);

    // chooseState() is asked before the drawing and currentState() after it, so the choice and the
    // state recorded by the drawing are both checked.
    QCOMPARE(button.chooseState(), state);
    const QImage shown = render(button);
    QCOMPARE(button.currentState(), state);
    QCOMPARE(shown.pixel(0, 0), qRgb(10, 20, tag));
    QCOMPARE(shown.pixel(39, 29), qRgb(49, 49, tag));
}

void PngButtonTest::hoverFollowsThePointer() {
    Window window;
    CPngButton button(&window.widget);
    button.setGeometry(20, 20, 40, 30);
    const StateSet& s = states();
    button.setImagesAndSource(1, 1, s.normal, s.over, s.down, s.disabled, s.checked);
    window.show();

    // The pointer first goes to an empty part of the window, so that the next move really enters
    // the button.
    QTest::mouseMove(&window.widget, QPoint(150, 150));
    QVERIFY(!button.isHovering());
    QTest::mouseMove(&button, QPoint(10, 10));
    QTRY_VERIFY(button.isHovering());
    QCOMPARE(qBlue(render(button).pixel(0, 0)), int(kOverTag));
    QTest::mouseMove(&window.widget, QPoint(150, 150));
    QTRY_VERIFY(!button.isHovering());
    QCOMPARE(qBlue(render(button).pixel(0, 0)), int(kNormalTag));

    // New pictures forget the hover.
    QTest::mouseMove(&button, QPoint(10, 10));
    QTRY_VERIFY(button.isHovering());
    // The pointer has not moved and is still over the button, yet the hover must be gone as soon
    // as the call returns.
    button.setStateImages(s.normal, s.over, s.down, s.disabled, s.checked);
    QVERIFY(!button.isHovering());
}

// A state without a picture does not fall back to the normal one: the state is still Down, but no
// picture is drawn.
void PngButtonTest::missingStatePictureDrawsNothing() {
    QWidget parent;
    CPngButton button(&parent);
    button.resize(10, 10);
    const StateSet& s = states();
    button.setImagesAndSource(1, 1, s.normal, s.over, nullptr, s.disabled, s.checked);
    button.setDown(true);
    const QImage shown = render(button);
    QCOMPARE(button.currentState(), CPngButton::ImageState::Down);
    QVERIFY(button.currentImage() == nullptr);
    // What shows instead depends on the widget's background, so the check only rules out the two
    // pictures' tags.
    QVERIFY(qBlue(shown.pixel(0, 0)) != int(kDownTag) &&
            qBlue(shown.pixel(0, 0)) != int(kNormalTag));

    // A source point past the picture's edge draws only what lies inside it.
    button.setDown(false);
    // The first pixel drawn is (251, 251) and the picture ends at 255, so only five of the ten
    // columns and rows have a source; button pixel (9, 9) would need picture pixel 260.
    button.setImagesAndSource(252, 252, s.normal, s.over, s.down, s.disabled, s.checked);
    const QImage edge = render(button);
    QCOMPARE(edge.pixel(0, 0), qRgb(251, 251, kNormalTag));
    QVERIFY(qBlue(edge.pixel(9, 9)) != int(kNormalTag));
}

void PngButtonTest::colourFrameReplacesThePicture() {
    QWidget parent;
    CPngButton button(&parent);
    button.resize(20, 16);
    button.setImagesAndSource(1, 1, flatPicture(Qt::blue), nullptr, nullptr, nullptr, nullptr);
    button.setColourFrame(QColor(255, 0, 0), true);
    const QImage framed = render(button);
    // The points touch all four sides. (1, 1) and (18, 8) lie one pixel in from the edge, so a
    // frame one pixel thick would fail.
    for (const QPoint p :
         {QPoint(0, 0), QPoint(1, 1), QPoint(19, 15), QPoint(18, 8), QPoint(10, 0)}) {
        QCOMPARE(framed.pixel(p), qRgb(255, 0, 0));
    }
    // The middle is neither the picture's blue nor the frame's red: the picture is left out and
    // the frame is not filled.
    QVERIFY(framed.pixel(10, 8) != qRgb(0, 0, 255));
    QVERIFY(framed.pixel(10, 8) != qRgb(255, 0, 0));
    // The flag decides, not the colour: the same red with false brings the picture back.
    button.setColourFrame(QColor(255, 0, 0), false);
    QCOMPARE(render(button).pixel(10, 8), qRgb(0, 0, 255));
}

void PngButtonTest::captionTakesTheColourOfTheChosenState() {
    Window window;
    CPngButton button(&window.widget);
    button.setGeometry(10, 10, 120, 40);
    // All the pictures are black, so any coloured pixel must come from the caption.
    const SkinImage black = flatPicture(Qt::black, 256);
    button.setImagesAndSource(1, 1, black, black, black, black, black);
    // Upright strokes are likely to cover whole pixels. The search below needs at least one pixel
    // in the exact caption colour, not a smoothed edge.
    button.setText(QStringLiteral("IIIIII"));
    // Normal white, over (255,130,0), down (255,155,4), disabled grey,
    // checked pure green.
    button.setTextStyle(true, 20, QStringLiteral("Arial Unicode MS"), kCaptionNormal, kCaptionOver,
                        kCaptionDown, kCaptionDisabled, tavrinex::lighting::makeColour(0, 255, 0),
                        Qt::AlignCenter);
    window.show();

    const auto contains = [](const QImage& image, QRgb colour) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    const QRgb white = qRgb(255, 255, 255);
    const QRgb over = qRgb(255, 130, 0);
    const QRgb green = qRgb(0, 255, 0);

    QVERIFY(contains(render(button), white));
    // The second argument asks for a redraw.
    button.setChecked(true, true);
    QVERIFY(contains(render(button), green));
    QTest::mouseMove(&button, QPoint(5, 5));
    QTRY_VERIFY(button.isHovering());
    QImage shown = render(button);
    // The caption follows the same order as the pictures: hover beats checked, so the green must
    // be gone.
    QVERIFY(contains(shown, over));
    QVERIFY(!contains(shown, green));

    // With the pair in use the caption keeps the normal colour.
    button.setCheckImages(black, black, true, true);
    // The pointer leaves and enters again, so that the hover is certain whatever setCheckImages()
    // did to it.
    QTest::mouseMove(&window.widget, QPoint(250, 150));
    QTest::mouseMove(&button, QPoint(6, 6));
    QTRY_VERIFY(button.isHovering());
    shown = render(button);
    QVERIFY(contains(shown, white));
    QVERIFY(!contains(shown, over));

    // Disabled wins over the pair for the caption too, so it turns grey.
    button.setEnabled(false);
    QVERIFY(contains(render(button), qRgb(127, 127, 127)));

    // No caption unless the style shows one.
    button.setEnabled(true);
    // All five colours are white, so whichever state is chosen, a caption would leave white
    // pixels; finding none means no caption was drawn.
    button.setTextStyle(false, 20, QStringLiteral("Arial Unicode MS"), tavrinex::lighting::kWhite,
                        tavrinex::lighting::kWhite, tavrinex::lighting::kWhite,
                        tavrinex::lighting::kWhite, tavrinex::lighting::kWhite, Qt::AlignCenter);
    QVERIFY(!contains(render(button), white));
}

void PngButtonTest::doubleClickCountsAsTwoClicks() {
    Window window;
    CPngButton button(&window.widget);
    button.setGeometry(20, 20, 40, 30);
    const StateSet& s = states();
    button.setImagesAndSource(1, 1, s.normal, s.over, s.down, s.disabled, s.checked);
    window.show();
    QSignalSpy clicks(&button, &CPngButton::clicked);

    // What a double click delivers: press, release, double click, release.
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second press arrives as a double click event. The button must treat it as a press, so it
    // is down here and the release below makes the second click.
    QTest::mouseDClick(&button, Qt::LeftButton);
    QVERIFY(button.isDown());
    // The pointer is over the button as well, but the press beats the hover, so the down picture
    // shows.
    QCOMPARE(render(button).pixel(0, 0), qRgb(0, 0, kDownTag));
    QTest::mouseRelease(&button, Qt::LeftButton);
    QCOMPARE(clicks.count(), 2);
    QVERIFY(!button.isChecked());  // a click never changes the checked look
}

void PngButtonTest::drawCallbackReportsNormalPictureAndMayRedrawNeighbours() {
    Window window;
    CPngButton first(&window.widget);
    CPngButton neighbour(&window.widget);
    first.setGeometry(10, 10, 30, 30);
    neighbour.setGeometry(30, 30, 30, 30);
    const StateSet& s = states();
    // Skinned like a key: disabled shows the normal picture.
    first.setImagesAndSource(1, 1, s.normal, s.over, s.down, s.normal, s.checked);
    neighbour.setImagesAndSource(1, 1, s.normal, s.over, s.down, s.normal, s.checked);
    window.show();

    // The callbacks are set after the window is shown, so the drawings that show() caused are not
    // in these counts.
    std::vector<bool> reports;
    int neighbourDrawings = 0;
    first.setDrawCallback([&](CPngButton* button, bool showsNormal) {
        // A failure here leaves only the callback, not the case.
        QCOMPARE(button, &first);
        reports.push_back(showsNormal);
        // This runs during the first button's drawing. The neighbour may be drawn later, which is
        // why the last check waits for it in the event loop.
        neighbour.redraw();
    });
    neighbour.setDrawCallback([&](CPngButton*, bool) { ++neighbourDrawings; });

    // redraw() draws at once: the report is there without the event loop having run.
    first.redraw();
    QCOMPARE(reports.size(), std::size_t(1));
    QCOMPARE(reports.back(), true);
    first.setChecked(true, true);
    QCOMPARE(reports.size(), std::size_t(2));
    QCOMPARE(reports.back(), false);
    // Disabling can cause drawings of its own, so from here on only the last report is checked,
    // not their number.
    first.setEnabled(false);
    first.redraw();
    // The report goes by the picture shown, not by the state: the state is disabled, but its
    // picture is the normal one.
    QCOMPARE(reports.back(), true);  // disabled, skinned with the normal picture
    QTRY_VERIFY(neighbourDrawings >= 1);
}

// Two texts are involved: tooltipText() is what the button remembers, toolTip() is what Qt would
// show. The second is empty while the tooltip is switched off.
void PngButtonTest::tooltipKeepsItsTextAcrossClearAndHover() {
    Window window;
    CPngButton button(&window.widget);
    button.setGeometry(20, 20, 40, 30);
    window.show();

    // Without a text there is nothing to show, so asking for an active tooltip leaves it inactive.
    button.setTooltip(QString(), true);
    QVERIFY(button.tooltipText().isEmpty());
    QVERIFY(!button.isTooltipActive());

    button.setTooltip(QStringLiteral("Minimize"), true);
    QVERIFY(button.isTooltipActive());
    QCOMPARE(button.toolTip(), QStringLiteral("Minimize"));
    button.setTooltip(QStringLiteral("Minimize"), false);
    QVERIFY(!button.isTooltipActive());
    QVERIFY(button.toolTip().isEmpty());

    // Clearing only switches the tooltip off. The text must stay, because the hover below brings
    // it back without being given one.
    button.clearTooltip();
    QVERIFY(!button.isTooltipActive());
    QCOMPARE(button.tooltipText(), QStringLiteral("Minimize"));
    // Hovering brings it back, active, with the last text.
    QTest::mouseMove(&button, QPoint(5, 5));
    QTRY_VERIFY(button.isHovering());
    QVERIFY(button.isTooltipActive());
    QCOMPARE(button.toolTip(), QStringLiteral("Minimize"));
}

// The escapement is in tenths of a degree, so 268 is 26.8 degrees. With text W by H, left moves by
// int((client width − W·cos) / 2) − int(H·sin / 2), and bottom becomes bottom − int((client height
// − W·sin) / 2) + int(H·cos / 2). Top and right stay, so in the first row left 10 and bottom 65
// give a rectangle 50 wide and 65 high.
void PngButtonTest::turnedHeavyCaptionIsCentredByTheRule_data() {
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QSize>("extent");
    QTest::addColumn<int>("escapement");
    QTest::addColumn<QRect>("expected");
    // 26.8°: cos 0.892586, sin 0.450850. left += int(24.297 / 2) − int(5.41 / 2) = 12 − 2;
    // bottom = 100 − int(81.966 / 2) + int(10.711 / 2) = 100 − 40 + 5.
    QTest::newRow("profile caption")
        << QRect(0, 0, 60, 100) << QSize(40, 12) << 268 << QRect(10, 0, 50, 65);
    // Text wider than the button: left stays; bottom = 27 − 10 + 5.
    QTest::newRow("unturned, too wide")
        << QRect(5, 7, 30, 20) << QSize(40, 10) << 0 << QRect(5, 7, 30, 15);
    // −90°: the terms are truncated toward zero: left += 25 − int(−6.5) = 25 + 6;
    // bottom = 50 − int(35) + int(−0.0000002) = 15.
    QTest::newRow("turned down, truncation")
        << QRect(0, 0, 50, 50) << QSize(20, 13) << -900 << QRect(31, 0, 19, 15);
}

// Each half is truncated by itself; rounding the sum once would give other results in some rows.
void PngButtonTest::turnedHeavyCaptionIsCentredByTheRule() {
    QFETCH(QRect, client);
    QFETCH(QSize, extent);
    QFETCH(int, escapement);
    QFETCH(QRect, expected);
    QCOMPARE(shiftRectForTurnedText(client, extent, escapement), expected);
}

// All rows place a 40 by 12 line in the rectangle (10, 0, 50, 65). Right gives x = 10 + 50 − 40 =
// 20, centred x = 10 + 10 / 2 = 15; bottom gives y = 65 − 12 = 53, and centred y = 53 / 2, cut to
// 26.
void PngButtonTest::captionLineOriginFollowsAlignment_data() {
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("left, bottom") << int(Qt::AlignLeft | Qt::AlignBottom) << QPoint(10, 53);
    QTest::newRow("centred") << int(Qt::AlignCenter) << QPoint(15, 26);
    QTest::newRow("left, vertically centred")
        << int(Qt::AlignLeft | Qt::AlignVCenter) << QPoint(10, 26);
    QTest::newRow("left, top") << int(Qt::AlignLeft | Qt::AlignTop) << QPoint(10, 0);
    QTest::newRow("right, top") << int(Qt::AlignRight | Qt::AlignTop) << QPoint(20, 0);
}

void PngButtonTest::captionLineOriginFollowsAlignment() {
    QFETCH(int, alignment);
    QFETCH(QPoint, origin);
    QCOMPARE(textLineOrigin(QRect(10, 0, 50, 65), QSize(40, 12), Qt::Alignment(alignment)), origin);
}

void PngButtonTest::captionFontFollowsTheStyle() {
    Window window;
    CPngButton button(&window.widget);
    button.setGeometry(10, 10, 60, 100);
    // Defaults: 8 pt Tahoma Unicode MS, normal weight, centred on one line.
    QCOMPARE(button.captionFont().family(), QStringLiteral("Tahoma Unicode MS"));
    QCOMPARE(button.textAlignment(), Qt::Alignment(Qt::AlignCenter));
    // Points become pixels by whole-number division: at 96 dots per inch, 8 points are 768 / 72 =
    // 10 pixels and 10 points are 13.
    QCOMPARE(button.captionFont().pixelSize(), 8 * button.logicalDpiY() / 72);

    button.setText(QStringLiteral("Profile 1"));
    button.setTextStyle(true, 10, QStringLiteral("Arial Unicode MS"), kCaptionNormal, kCaptionOver,
                        kCaptionDown, kCaptionDisabled, kCaptionChecked,
                        Qt::AlignLeft | Qt::AlignBottom);
    // The second argument picks the weight: 956 for a heavy caption, 400 otherwise.
    button.setTextRotation(268, true);
    const QFont font = button.captionFont();
    QCOMPARE(font.family(), QStringLiteral("Arial Unicode MS"));
    QCOMPARE(font.pixelSize(), 10 * button.logicalDpiY() / 72);
    QCOMPARE(int(font.weight()), 956);
    QCOMPARE(button.escapement(), 268);
    QVERIFY(button.isHeavy());
    button.setTextRotation(268, false);
    QCOMPARE(int(button.captionFont().weight()), 400);

    // Odd sizes still give a usable font.
    button.setTextStyle(true, -5000000, QString(), 0, 0, 0, 0, 0, Qt::AlignCenter);
    // QFont does not accept a pixel size of 0 or less, so a negative size has to end up as at
    // least 1.
    QVERIFY(button.captionFont().pixelSize() >= 1);
    // Size 0 means the default of 8 points.
    button.setTextStyle(true, 0, QString(), 0, 0, 0, 0, 0, Qt::AlignCenter);
    QCOMPARE(button.captionFont().pixelSize(), 8 * button.logicalDpiY() / 72);

    // A turned heavy caption draws inside the button.
    const SkinImage black = flatPicture(Qt::black, 256);
    button.setImagesAndSource(1, 1, black, black, black, black, black);
    button.setTextStyle(true, 10, QStringLiteral("Arial Unicode MS"), tavrinex::lighting::kWhite,
                        tavrinex::lighting::kWhite, tavrinex::lighting::kWhite,
                        tavrinex::lighting::kWhite, tavrinex::lighting::kWhite,
                        Qt::AlignLeft | Qt::AlignBottom);
    button.setTextRotation(268, true);
    const QImage shown = render(button);
    // The background is black and the caption white, so a bright pixel can only be text. One is
    // enough to show that the shifted rectangle did not push the caption out of the button.
    int lit = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            lit += qRed(shown.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    QVERIFY(lit > 0);
}

void PngButtonTest::colourAndFlagConversions() {
    // The caption colours (red in the low byte).
    QCOMPARE(toQColor(kCaptionOver), QColor(255, 130, 0));
    // With red in the low byte, (255, 155, 4) is stored as 0x049BFF. Reading it as an ordinary RGB
    // value would swap red and blue.
    QCOMPARE(toQColor(kCaptionDown), QColor(255, 155, 4));
    QCOMPARE(toQColor(kCaptionDisabled), QColor(127, 127, 127));
    QCOMPARE(toQColor(0xFF7F7F7F), QColor(127, 127, 127));  // high byte ignored
    // The alignment is passed through, and two flags are added for every caption: it stays on one
    // line, and an ampersand underlines the letter after it.
    QCOMPARE(captionTextFlags(Qt::AlignLeft | Qt::AlignVCenter),
             int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic));
    QCOMPARE(captionTextFlags(Qt::AlignCenter),
             int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic));
    QCOMPARE(captionTextFlags(Qt::AlignLeft | Qt::AlignBottom),
             int(Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine | Qt::TextShowMnemonic));
}

namespace {

// Every channel value at least once, in varied combinations.
QImage everyValuePicture(QImage::Format format) {
    // The 2560 pixels are numbered by i. Since 7 is odd, i * 7 + 3 takes all 256 values within any
    // 256 pixels in a row, as i itself does for red, but in another order. Alpha is full, so the
    // premultiplied format holds the same channel values.
    QImage image(64, 40, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int i = y * image.width() + x;
            image.setPixel(x, y, qRgb(i & 0xFF, (i * 7 + 3) & 0xFF, (i * 13 + y) & 0xFF));
        }
    }
    return image;
}

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b) {
    // The loops follow the size of a, so b must be at least as large.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// What Qt's own Screen fill makes of `image` in `area`.
QImage qtScreenFill(const QImage& image, const QRect& area, const QColor& colour) {
    // Works on a copy, so the picture can still serve as the source for the code under test.
    QImage expected = image.copy();
    QPainter painter(&expected);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    // QPainter clips the area to the image, so areas past the edge need no special care here.
    painter.fillRect(area, colour);
    return expected;
}

}  // namespace

void PngButtonTest::screenTintMatchesQtsScreenFill_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QRect>("area");
    // 51 pixels of four bytes are 204 bytes a line: six blocks of 32 bytes and three pixels left
    // over.
    const QRect inner(3, 3, 51, 30);
    QTest::newRow("red, key alpha") << QImage::Format_RGB32 << QColor(255, 0, 0, 110) << inner;
    QTest::newRow("odd colour") << QImage::Format_RGB32 << QColor(17, 200, 99, 110) << inner;
    // Screen with opaque white gives white whatever lies below, so this row checks the upper end
    // of the range.
    QTest::newRow("white, opaque") << QImage::Format_RGB32 << QColor(255, 255, 255) << inner;
    QTest::newRow("premultiplied picture")
        << QImage::Format_ARGB32_Premultiplied << QColor(40, 90, 250, 110) << inner;
    // In the 64 by 40 picture only columns 0 to 63 of rows 30 to 39 remain of this area.
    QTest::newRow("area past the edge, clipped")
        << QImage::Format_RGB32 << QColor(128, 64, 32, 200) << QRect(-5, 30, 200, 40);
    // 52 bytes a line: one 32-byte block, one of 16, four bytes alone.
    QTest::newRow("thirteen pixels wide: every block size")
        << QImage::Format_RGB32 << QColor(200, 30, 160, 110) << QRect(5, 2, 13, 20);
    QTest::newRow("no area: a copy") << QImage::Format_RGB32 << QColor(255, 0, 0, 110) << QRect();
}

void PngButtonTest::screenTintMatchesQtsScreenFill() {
    QFETCH(QImage::Format, format);
    QFETCH(QColor, colour);
    QFETCH(QRect, area);
    const QImage picture = everyValuePicture(format);
    QImage tinted(picture.size(), picture.format());
    // Filled with black first, so that a pixel screenTinted() fails to write shows up as a
    // difference.
    tinted.fill(Qt::black);
    // The target has the picture's size and format. It is written in full: the tint inside the
    // area, a plain copy outside it.
    screenTinted(picture, tinted, area, colour.rgba());
    // One step of difference in a channel is allowed for rounding.
    QVERIFY(largestDifference(tinted, qtScreenFill(picture, area, colour)) <= 1);
    // Outside the area the picture is copied as it is.
    const QRect inside = area.intersected(picture.rect());
    // Three corners of the picture, skipped where the area covers them, as (63, 39) is in the
    // clipped row. Here no rounding is allowed: the pixels must be equal.
    for (const QPoint p : {QPoint(0, 0), QPoint(63, 39), QPoint(63, 0)}) {
        if (!inside.contains(p)) {
            QCOMPARE(tinted.pixel(p), picture.pixel(p));
        }
    }
}

void PngButtonTest::litKeyLooksAsTintedByQtAndFollowsItsFace() {
    QWidget parent;
    CPngButton button(&parent);
    button.resize(40, 30);
    // Source point (11, 6) counts from 1, so the face is the picture's rectangle from (10, 5), the
    // one copied below.
    button.setImagesAndSource(11, 6, coordinatePicture(kNormalTag), coordinatePicture(kOverTag),
                              nullptr, nullptr, nullptr);
    const QColor light(30, 160, 220);
    button.setColourDisplay(light);
    // The face as drawn by Qt: the picture's rectangle, the Screen tint
    // over the cap, the colour's bar along its bottom.
    const auto expectedFor = [&](int tag) {
        QImage face = coordinatePicture(tag)
                          ->toImage()
                          .convertToFormat(QImage::Format_RGB32)
                          .copy(10, 5, 40, 30);
        QColor tint = light;
        tint.setAlpha(CPngButton::kLightAlpha);
        // The tint leaves a border of three pixels: 40 − 6 = 34 wide and 30 − 6 = 24 high.
        face = qtScreenFill(face, QRect(3, 3, 34, 24), tint);
        QPainter painter(&face);
        // Painted after the tint, so the bar has the light's plain colour. It covers rows 23 to 25
        // and leaves one tinted row, 26, below it.
        painter.fillRect(QRect(6, 23, 28, 3), light);
        return face;
    };
    QVERIFY(largestDifference(render(button), expectedFor(kNormalTag)) <= 1);
    // A new face (hover's picture, another source point) is tinted afresh.
    button.setStateImages(coordinatePicture(kOverTag), nullptr, nullptr, nullptr, nullptr);
    QVERIFY(largestDifference(render(button), expectedFor(kOverTag)) <= 1);
    // Without a light there is no tint and so no rounding: the drawing must equal the picture
    // exactly.
    button.setColourDisplay(std::nullopt);
    QCOMPARE(render(button), coordinatePicture(kOverTag)
                                 ->toImage()
                                 .convertToFormat(QImage::Format_RGB32)
                                 .copy(10, 5, 40, 30));
}

// Button A asks its neighbour B to be redrawn after each of its own
// drawings, so that B stays on top. When B overlaps A from above, the pass
// that draws A draws B after it anyway: B is drawn once, not once more in a
// second pass. A neighbour the pass does not reach is drawn after it.
void PngButtonTest::aNeighbourRedrawnFromADrawingIsDrawnOnceOnTop_data() {
    // Button A covers columns 10 to 69 and rows 10 to 49. The first neighbour starts at (40, 20),
    // inside that; the second starts at column 80, clear of it.
    QTest::addColumn<QRect>("neighbour");
    QTest::newRow("overlapping from above: drawn in the same pass") << QRect(40, 20, 40, 40);
    QTest::newRow("apart: drawn after the pass") << QRect(80, 50, 30, 20);
}

void PngButtonTest::aNeighbourRedrawnFromADrawingIsDrawnOnceOnTop() {
    QFETCH(QRect, neighbour);
    QWidget window;
    window.resize(120, 80);
    // Made with new and owned by the window, which deletes both buttons at the end.
    auto* a = new CPngButton(&window);
    auto* b = new CPngButton(&window);  // made later: above A
    a->setGeometry(10, 10, 60, 40);
    b->setGeometry(neighbour);
    int drawn = 0;
    b->setDrawCallback([&drawn](CPngButton*, bool) { ++drawn; });
    // The request goes one way only. If B asked for A in return, each drawing would cause another
    // without end.
    a->setDrawCallback([b](CPngButton*, bool) { b->redraw(); });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the drawings caused by showing the window finish, so that the count restarted below
    // belongs to the one update of A.
    QTest::qWait(50);
    drawn = 0;
    // update() only schedules the drawing, so it takes place in an ordinary paint pass while the
    // case waits.
    a->update();
    QTest::qWait(100);
    // Zero would mean that B was never redrawn over A, two that it was drawn again in a second
    // pass.
    QCOMPARE(drawn, 1);
}

// QApplication has to exist before the cases run, as they create widgets and pixmaps.
int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    PngButtonTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "png_button_test.moc"
