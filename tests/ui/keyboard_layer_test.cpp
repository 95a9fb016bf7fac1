// The layer that draws the key buttons while the lighting preview runs: on
// the real main window it must show every key exactly as the key draws
// itself (lit, hovered, pressed, focused, marked, with captions), on screen
// too, when a key changes under the pointer, without the keys drawing themselves; a frame draws and
// tints only the keys whose colour changed; it draws only while the panel
// is open on a shown window. A small window of its own shows overlapping
// keys and a control the layer would hide.
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "lighting/lighting_buttons.h"
#include "lighting/lighting_state.h"
#include "lighting/panel_setting.h"
#include "support/private_home.h"
#include "ui/controls/keyboard_layer.h"
#include "ui/controls/png_button.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/lighting_panel/panel_controls.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

using lighting::lightingState;

struct FakeEditor : KeyEditor {
    int run(const KeyEditorRequest&) override { return 0; }
    int openCount() const override { return 0; }
    void cancelIfOpen() override {}
};

// The window's corners outside its shape are transparent: whatever colour
// such a pixel carries is not shown, so it is black here as in a grab.
QImage rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .convertToFormat(QImage::Format_RGB32);
}

// The pixels of `widget`'s window as the screen shows them (the offscreen
// platform hands out the window's backing store). Outside the window's
// shape they are black, as in a grab: the backing store's pixels there are
// transparent but keep whatever colour was last drawn in them.
QImage onScreen(QWidget& widget) {
    QCoreApplication::processEvents();
    QImage shown = rgb(widget.windowHandle()->screen()->grabWindow(widget.winId()).toImage());
    const QRegion shape = widget.window()->mask();
    if (!shape.isEmpty()) {
        QPainter painter(&shown);
        painter.setClipRegion(QRegion(shown.rect()).subtracted(shape));
        painter.fillRect(shown.rect(), Qt::black);
    }
    return shown;
}

// Where two pictures of one size differ, or an empty rectangle.
QRect difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return QRect(0, 0, 1 << 20, 1 << 20);
    }
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if ((left[x] & 0xFFFFFF) != (right[x] & 0xFFFFFF)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

QString describe(const QRect& box) {
    return QStringLiteral("differs in %1,%2 %3x%4")
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

// Counts the paint events each watched widget receives.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// A picture whose every pixel differs from its neighbours, so that a face
// cut from the wrong place shows.
SkinImage patternPicture(int blue) {
    QImage image(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 11) & 0xFF, blue));
        }
    }
    return std::make_shared<const QPixmap>(QPixmap::fromImage(image));
}

// A shown window of plain buttons, for the layer away from the main window.
struct SmallWindow {
    QWidget widget;
    SkinImage normal = patternPicture(40);
    SkinImage over = patternPicture(140);
    std::vector<CPngButton*> keys;

    CPngButton* addKey(QRect geometry) {
        auto* key = new CPngButton(&widget);
        key->setGeometry(geometry);
        key->setImagesAndSource(geometry.x() + 1, geometry.y() + 1, normal, over, normal, normal,
                                normal);
        keys.push_back(key);
        return key;
    }
    void show() {
        widget.resize(200, 100);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
    }
};

}  // namespace

class KeyboardLayerTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

    FakeEditor editor_;

    LightingPanel& panel() { return *window_->lightingPanel(); }
    KeyboardLayer* layer() { return panel().keyboardLayer(); }
    CPngButton* key(int controlId) { return window_->button(controlId); }

    void showEffect(int code, bool multiColour) {
        lightingState().multiColour = multiColour;
        window_->showLightingEffect(code);
        QCOMPARE(lightingState().effect, code);
        QVERIFY(panel().isOpen());
        panel().previewTick();
    }
    // The window as its keys draw themselves, the layer put aside a moment.
    QImage drawnByTheKeys() {
        layer()->setDrawing(false);
        const QImage shown = rgb(window_->grab().toImage());
        layer()->setDrawing(true);
        return shown;
    }
    // The screen and the window as `drawn` gives it, once the screen has
    // caught up: the window's own preview timer ticks too (every 50 ms), and
    // the window system shows a change at its next update, which on a loaded
    // machine can take more than one pass of the event loop. A pair with a
    // frame between its two pictures is taken again.
    template <typename Drawn>
    std::pair<QImage, QImage> shownAnd(Drawn drawn) {
        for (int attempt = 0;; ++attempt) {
            const std::uint64_t frames = layer()->counts().frames;
            QImage shown = onScreen(*window_);
            QImage expected = drawn();
            const bool settled = layer()->counts().frames == frames && shown == expected;
            if (settled || attempt == 100) {
                return {std::move(shown), std::move(expected)};
            }
            QTest::qWait(10);
        }
    }
    // The lit keys' colours now.
    std::map<int, std::optional<QColor>> keyColours() {
        std::map<int, std::optional<QColor>> colours;
        for (const lighting::LightingButton& button : lighting::lightingButtons()) {
            colours[button.controlId] = key(button.controlId)->colourDisplay();
        }
        return colours;
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        CBaseDialog::setExitFunction([](int code) { QFAIL(qPrintable(QString::number(code))); });
    }

    void init() {
        openWindow();
        lighting::writePanelOpenSetting(false);
        startWindow(&editor_);
        window_->move(0, 0);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(window_->lightingPanel() != nullptr);
        if (!key(1010)->isEnabled()) {
            window_->togglePage();  // a case that failed left page 2 chosen
        }
    }

    void cleanup() {
        QTest::mouseMove(window_.get(), QPoint(1, 1));
        closeWindow();
    }

    void theLayerShowsEveryKeyAsTheKeysDrawThemselves_data() {
        QTest::addColumn<int>("effect");
        QTest::addColumn<bool>("multiColour");
        QTest::addColumn<QString>("action");
        // Effect 6 in many colours and effect 20 (the per-key colours) are
        // still frames; 7 leaves every key dark.
        QTest::newRow("lit") << 6 << true << "";
        QTest::newRow("dark") << 7 << false << "";
        QTest::newRow("hovered lit key") << 6 << true << "hover";
        QTest::newRow("pressed lit key") << 6 << true << "press";
        QTest::newRow("focused key") << 6 << true << "focus";
        QTest::newRow("assigned keys") << 6 << true << "assign";
        QTest::newRow("painted per-key colours") << 20 << false << "paint";
        QTest::newRow("disabled function keys") << 6 << true << "page";
        QTest::newRow("remapped key's label") << 6 << true << "label";
    }

    void theLayerShowsEveryKeyAsTheKeysDrawThemselves() {
        QFETCH(int, effect);
        QFETCH(bool, multiColour);
        QFETCH(QString, action);
        showEffect(effect, multiColour);
        QVERIFY(layer() != nullptr && layer()->isDrawing());
        const int hovered = 1060;
        const QPoint middle(12, 12);
        if (action == "hover") {
            QTest::mouseMove(key(hovered), middle);
            QTRY_VERIFY(key(hovered)->isHovering());
        } else if (action == "press") {
            QTest::mousePress(key(hovered), Qt::LeftButton, {}, middle);
            QVERIFY(key(hovered)->isDown());
        } else if (action == "focus") {
            key(hovered)->setFocus(Qt::TabFocusReason);
            QVERIFY(key(hovered)->hasFocus());
        } else if (action == "assign") {
            window_->setAssigned(hovered, true);
            window_->setAssigned(1001, true);  // G2, with its caption
        } else if (action == "paint") {
            for (int id : {1058, 1059, 1030, 1071}) {
                QTest::mouseClick(key(id), Qt::LeftButton, {}, middle);
            }
            QVERIFY(key(1058)->colourDisplay().has_value());
        } else if (action == "page") {
            window_->togglePage();  // F1–F4 disabled, under their shade
            QVERIFY(!key(1010)->isEnabled());
        } else if (action == "label") {
            key(hovered)->setKeyFace(KeyFace{"Q", model::KeySymbol::None, "M", "Macro 1"});
        }
        const QImage shown = onScreen(*window_);
        const QImage grabbed = rgb(window_->grab().toImage());
        const QImage expected = drawnByTheKeys();
        QVERIFY2(difference(grabbed, expected).isEmpty(),
                 qPrintable(describe(difference(grabbed, expected))));
        QVERIFY2(difference(shown, expected).isEmpty(),
                 qPrintable(describe(difference(shown, expected))));
        if (action == "press") {
            QTest::mouseRelease(key(hovered), Qt::LeftButton, {}, middle);
        } else if (action == "page") {
            window_->togglePage();
        } else if (action == "label") {
            // Taken off again, the key shows its legend once more.
            key(hovered)->setKeyFace(std::nullopt);
            QVERIFY2(difference(onScreen(*window_), drawnByTheKeys()).isEmpty(),
                     qPrintable(describe(difference(onScreen(*window_), drawnByTheKeys()))));
        }
    }

    void aKeyChangedUnderThePointerShowsOnScreenAndNoKeyPaintsItself() {
        showEffect(11, false);
        QVERIFY(layer()->isDrawing());
        PaintCounter counter;
        for (const lighting::LightingButton& button : lighting::lightingButtons()) {
            key(button.controlId)->installEventFilter(&counter);
        }
        // Frames, a hover and a press while the preview runs: the screen
        // shows each as the keys would draw it, and the keys never draw
        // themselves meanwhile.
        const QPoint middle(12, 12);
        for (int frame = 0; frame < 3; ++frame) {
            panel().previewTick();
            const auto [shown, grabbed] =
                shownAnd([this] { return rgb(window_->grab().toImage()); });
            QCOMPARE(shown, grabbed);
        }
        QTest::mouseMove(key(1044), middle);
        QTRY_VERIFY(key(1044)->isHovering());
        const QImage hovered = onScreen(*window_);
        QTest::mousePress(key(1045), Qt::LeftButton, {}, middle);
        // The keys draw themselves for the comparison, not before it.
        int paintsOnScreen = -1;
        const auto [pressed, drawn] = shownAnd([&] {
            paintsOnScreen = counter.paints;
            QImage byTheKeys = drawnByTheKeys();
            counter.paints = 0;
            return byTheKeys;
        });
        QCOMPARE(paintsOnScreen, 0);
        QVERIFY2(difference(pressed, drawn).isEmpty(),
                 qPrintable(describe(difference(pressed, drawn))));
        QTest::mouseRelease(key(1045), Qt::LeftButton, {}, middle);
        QVERIFY(difference(hovered, pressed).intersects(key(1045)->geometry()));
        for (const lighting::LightingButton& button : lighting::lightingButtons()) {
            key(button.controlId)->removeEventFilter(&counter);
        }
    }

    void aFrameDrawsAndTintsOnlyTheKeysWhoseColourChanged() {
        showEffect(6, true);
        const KeyboardLayer::Counts still = layer()->counts();
        panel().previewTick();  // the same colours again
        QCOMPARE(layer()->counts().keyDraws, still.keyDraws);
        QCOMPARE(layer()->counts().tints, still.tints);

        // Effect 14 (typing, one colour) lights a few keys at a time and
        // lets the others fade or stay dark.
        showEffect(14, false);
        for (int frame = 0; frame < 30; ++frame) {
            const auto before = keyColours();
            const KeyboardLayer::Counts counts = layer()->counts();
            panel().previewTick();
            const auto after = keyColours();
            std::uint64_t changed = 0;
            std::uint64_t litChanged = 0;
            for (const auto& [id, colour] : after) {
                if (colour != before.at(id)) {
                    ++changed;
                    litChanged += colour.has_value() ? 1 : 0;
                }
            }
            QCOMPARE(layer()->counts().keyDraws - counts.keyDraws, changed);
            QCOMPARE(layer()->counts().tints - counts.tints, litChanged);
        }
    }

    void theLayerDrawsOnlyWhileThePanelIsOpenOnAShownWindow() {
        QVERIFY(layer() == nullptr || !layer()->isDrawing());
        showEffect(6, true);
        QVERIFY(layer()->isDrawing() && layer()->isVisible());
        window_->hide();
        QVERIFY(!layer()->isDrawing());
        QVERIFY(layer()->backBuffer().isNull());  // nothing kept in the tray
        window_->show();
        QVERIFY(layer()->isDrawing());
        QTest::mouseClick(window_->control(panel::kToggle), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!panel().isOpen());
        QVERIFY(!layer()->isDrawing() && layer()->isHidden());
        // The keys draw themselves again, dark.
        PaintCounter counter;
        key(1058)->installEventFilter(&counter);
        key(1058)->update();
        QTRY_VERIFY(counter.paints > 0);
        QVERIFY(!key(1058)->colourDisplay().has_value());
    }

    void overlappingKeysDrawInTheirStackingOrder() {
        SmallWindow small;
        CPngButton* below = small.addKey(QRect(10, 10, 40, 30));
        CPngButton* above = small.addKey(QRect(40, 20, 40, 30));
        small.addKey(QRect(100, 10, 40, 30))->setColourDisplay(QColor(0, 200, 90));
        below->setColourDisplay(QColor(200, 30, 30));
        above->setText(QStringLiteral("Fn"));
        above->setTextStyle(true, 8, QStringLiteral("Arial"), kCaptionNormal, kCaptionOver,
                            kCaptionDown, kCaptionDisabled, kCaptionChecked, Qt::AlignCenter);
        small.show();
        const QImage expected = rgb(small.widget.grab().toImage());
        KeyboardLayer layer(small.widget, small.keys);
        QVERIFY(layer.setDrawing(true));
        QCOMPARE(rgb(small.widget.grab().toImage()), expected);
        // The lower key changes: the upper one stays on top of it.
        below->setColourDisplay(QColor(30, 30, 200), false);
        layer.refresh();
        QVERIFY(layer.counts().plainDraws == 1);  // only the key apart is plain
        const QImage shown = rgb(small.widget.grab().toImage());
        layer.setDrawing(false);
        QCOMPARE(shown, rgb(small.widget.grab().toImage()));
    }

    void aControlUnderTheLayerKeepsTheKeysDrawingThemselves() {
        SmallWindow small;
        auto* control = new QWidget(&small.widget);  // stacked under the keys
        control->setGeometry(60, 15, 20, 20);
        small.addKey(QRect(10, 10, 40, 30));
        small.addKey(QRect(90, 10, 40, 30));
        small.show();
        KeyboardLayer layer(small.widget, small.keys);
        QVERIFY(!layer.setDrawing(true));
        QVERIFY(layer.isHidden());
        control->hide();
        QVERIFY(layer.setDrawing(true));
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::KeyboardLayerTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "keyboard_layer_test.moc"
