// The main window: title bar with the window buttons, the keyboard deck
// with the G keys and the lock and bank indicators, the profile card, the
// lighting card and the footer with OK, Cancel and Apply.
#include <cmath>

#include "keyboard_geometry.h"
#include "main_faces.h"
#include "paint_kit.h"
#include "palette.h"
#include "windows.h"

namespace tavrinex::skingen {
namespace {

// The pictures (0 main_normal, 1 main_over, 2 main_down, 3 main_disable)
// each kind of button shows when normal, hovered, pressed, disabled and
// checked. The disabled picture is the checked picture of the keys and of
// the profile, page and report-rate buttons.
using Images = std::array<int, 5>;
constexpr Images kPlain{0, 1, 2, 0, 0};
// There is only one fourth picture, so a button can use it for its checked face or for its
// disabled face, but not both. A markable button that is disabled therefore looks normal.
constexpr Images kMarkable{0, 1, 2, 0, 3};
// Here the fourth picture holds the disabled face, and a checked state would show the normal one.
constexpr Images kDisabling{0, 1, 2, 3, 0};
constexpr Images kStill{0, 0, 0, 0, 0};

constexpr QSize kSize{1120, 680};
constexpr int kTitleHeight = 56;
// The deck ends at 24 + 1072 = 1096, which leaves the same margin of 24 on the right as on the
// left. The lighting card ends there too, and the footer buttons are placed from this edge, so a
// change of width must be carried through to the cards.
constexpr QRect kDeck{24, 64, 1072, 327};
constexpr int kBezelHeight = 36;
constexpr QPointF kKeyOrigin{40, 104};
constexpr double kUnit = 42;
constexpr int kCapGap = 2;  // half the gap between two caps
constexpr QRect kProfileCard{24, 405, 440, 208};
constexpr int kFooterY = 628;

// Each edge is rounded by itself instead of rounding a width, so two keys that share an edge in
// units also share it in pixels and the gaps stay even. A key from 0 to 1.25 units has its edges
// at 40 and 92.5, rounded to 93, and its cap covers x 42 to 90. The next cap starts at 95, which
// leaves the usual 4 pixels between them.
QRect capRect(const QRectF& units) {
    const int left = static_cast<int>(std::lround(kKeyOrigin.x() + units.left() * kUnit));
    const int right = static_cast<int>(std::lround(kKeyOrigin.x() + units.right() * kUnit));
    const int top = static_cast<int>(std::lround(kKeyOrigin.y() + units.top() * kUnit));
    const int bottom = static_cast<int>(std::lround(kKeyOrigin.y() + units.bottom() * kUnit));
    // This constructor takes the last pixel inside the rectangle as its second corner, hence the
    // extra 1 taken off.
    return QRect(QPoint(left + kCapGap, top + kCapGap),
                 QPoint(right - kCapGap - 1, bottom - kCapGap - 1));
}

// The painter is stored in the item and runs after the function that built it has returned. It
// must own what it uses, so the lambdas in these helpers and panels capture by value. The text
// stays empty for buttons whose face needs no caption.
SkinItem imageButton(const QString& key, QRect rect, FacePainter paint, Images images,
                     const QString& text = {}) {
    SkinItem item;
    item.key = key;
    item.rect = rect;
    item.kind = Kind::ImageButton;
    item.paint = std::move(paint);
    item.images = images;
    item.text = text;
    return item;
}

FacePainter plainFace() {
    return [](QPainter& p, const QRectF& r, const Shot& s) { kit::buttonFace(p, r, s.look); };
}

// Draws the button and an icon of 16 pixels, 14 from the left and centred in height. The caption
// isn't painted here but travels as the item's text.
FacePainter glyphFace(Glyph glyph) {
    return [glyph](QPainter& p, const QRectF& r, const Shot& s) {
        kit::buttonFace(p, r, s.look);
        const qreal box = 16;
        drawGlyph(p, glyph, QRectF(r.left() + 14, r.center().y() - box / 2, box, box),
                  s.look == Look::Normal ? palette::kTextMuted : kit::labelColour(s.look), 1.8);
    };
}

FacePainter titleFace(Glyph glyph, bool danger = false) {
    return [glyph, danger](QPainter& p, const QRectF& r, const Shot& s) {
        kit::titleButton(p, r, s.look, glyph, danger);
    };
}

// The order matters because later parts cover earlier ones: the window face lies under everything,
// and the bezel lettering must follow the deck, whose body would hide it.
void decor(QPainter& p, const WindowSkin& skin) {
    kit::windowFace(p, skin.size, skin.radius, kTitleHeight);
    faces::titleBrand(p, QRectF(22, 0, 400, kTitleHeight));
    faces::deck(p, kDeck, kBezelHeight);
    // The lettering starts 7 units into the main block, clear of the page switch, which is centred
    // at 4 units and reaches about 1.4 units to either side.
    faces::bezelBrand(p, QRectF(kKeyOrigin.x() + (kMainBlockX + 7) * kUnit, kDeck.top(),
                                4.5 * kUnit, kBezelHeight));
    kit::card(p, kProfileCard);
    kit::card(p, lightingCardRect());
}

void addTitleBar(WindowSkin& skin, const SkinOptions& options) {
    const int y = 13;
    const int size = 36;
    const int h = 30;
    // The buttons are placed from right to left. x starts at 1120 - 14 - 36 = 1070 and drops by 40
    // for each of the next three, to 950; the last step is 50, which sets the link apart at 900.
    // Since x carries over from one button to the next, moving or removing a block shifts those
    // after it.
    int x = kSize.width() - 14 - size;
    skin.items.push_back(
        imageButton("CONTROL_CLOSE", {x, y, size, h}, titleFace(Glyph::Close, true), kPlain));
    x -= size + 4;
    skin.items.push_back(
        imageButton("CONTROL_MINIMIZE", {x, y, size, h}, titleFace(Glyph::Minimize), kPlain));
    x -= size + 4;
    skin.items.push_back(
        imageButton("CONTROL_HELP", {x, y, size, h}, titleFace(Glyph::Help), kPlain));
    x -= size + 4;
    skin.items.push_back(
        imageButton("CONTROL_MENU", {x, y, size, h}, titleFace(Glyph::Menu), kPlain));
    x -= size + 14;
    // The link shows the disabled picture while pressed.
    skin.items.push_back(
        imageButton("PELUSK_LINK", {x, y, size, h}, titleFace(Glyph::Globe), {0, 1, 3, 0, 0}));
    skin.screenExtras.push_back({QStringLiteral("Link"), options.link});
}

void addKeyboard(WindowSkin& skin, ui::KeyLegends legends) {
    for (const KeyboardKey& key : keyboardKeys(legends)) {
        // A copy for the painter to capture, since the loop's key is gone by the time the picture
        // is painted.
        const kit::Legend legend = key.legend;
        // G6–G9 (the G keys with a legend of their own) stay disabled in
        // the window: every picture shows them out of use.
        const bool neverInUse = key.gKey && !legend.main.isEmpty();
        // The accent goes only to G keys without a legend of their own. A G key with a legend gets
        // neither the accent nor a change of look, and an ordinary key follows the look without
        // the accent.
        const bool accent = key.gKey && !neverInUse;
        skin.items.push_back(imageButton(
            key.layoutKey, capRect(key.units),
            [legend, accent, neverInUse](QPainter& p, const QRectF& r, const Shot& s) {
                kit::keycap(p, r, neverInUse ? Look::Disabled : s.look, legend, accent);
            },
            kMarkable));
    }
}

void addBezel(WindowSkin& skin, ui::KeyLegends legends) {
    // The indicators span y 70 to 94 in a bezel from 64 to 100, so 6 pixels stay free above and
    // below.
    const int y = kDeck.top() + 6;
    const int h = 24;
    // Bank indicator above the G keys: bank A normally, bank B when checked
    // (it then shows the over picture). The lock indicators stay disabled.
    const QRect gColumn = capRect(QRectF(0, 0, 1.25, 1));
    skin.items.push_back(imageButton(
        "LOCK_AB", {gColumn.left(), y, gColumn.width(), h},
        [](QPainter& p, const QRectF& r, const Shot& s) {
            faces::bankIndicator(p, r, s.look == Look::Checked);
        },
        Images{0, 0, 0, 0, 1}));

    // Page switch above F1–F4: two page buttons around the page plate; the
    // arrow indicators sit inside the page buttons.
    const double centre = kKeyOrigin.x() + (kMainBlockX + 4) * kUnit;
    const int pageButton = 28;
    const int plate = 54;
    // The switch is 28 + 4 + 54 + 4 + 28 = 118 wide, so it starts 59 pixels left of its centre.
    const int left = static_cast<int>(std::lround(centre - (2 * pageButton + plate + 8) / 2.0));
    const QRect flip1{left, y, pageButton, h};
    const QRect flip0{left + pageButton + 4, y, plate, h};
    // QRect's right() is the last pixel inside, so adding 5 leaves a gap of 4, the same as between
    // the first button and the plate.
    const QRect flip2{flip0.right() + 5, y, pageButton, h};
    skin.items.push_back(imageButton(
        "FLIP_0", flip0,
        [legends](QPainter& p, const QRectF& r, const Shot& s) {
            // The pictures with the ABNT2 legends are the Portuguese window's.
            faces::pagePlate(p, r, s.look,
                             legends == ui::KeyLegends::Abnt2 ? QStringLiteral("P\u00C1G.")
                                                              : QStringLiteral("PAGE"));
        },
        Images{0, 0, 0, 0, 3}));
    skin.items.push_back(imageButton(
        "FLIP_1", flip1,
        [](QPainter& p, const QRectF& r, const Shot& s) {
            faces::pageButton(p, r, s.look, Glyph::ChevronLeft);
        },
        kMarkable));
    skin.items.push_back(imageButton(
        "FLIP_2", flip2,
        [](QPainter& p, const QRectF& r, const Shot& s) {
            faces::pageButton(p, r, s.look, Glyph::ChevronRight);
        },
        kMarkable));
    // QRect's center() rounds down for an even size: a button 28 wide starting at 0 gives 13.
    // Adding 1 brings that to the true middle, 14, before half the arrow is taken off.
    auto arrowRect = [](const QRect& button) {
        return QRect(button.center().x() - kArrowSize / 2 + 1,
                     button.center().y() - kArrowSize / 2 + 1, kArrowSize, kArrowSize);
    };
    SkinItem leftArrow;
    leftArrow.key = "LEFT_ARROW";
    leftArrow.rect = arrowRect(flip1);
    leftArrow.kind = Kind::Arrow;
    skin.items.push_back(leftArrow);
    // The copy keeps the arrow kind, so only the key and the place have to be replaced.
    SkinItem rightArrow = leftArrow;
    rightArrow.key = "RIGHT_ARROW";
    rightArrow.rect = arrowRect(flip2);
    skin.items.push_back(rightArrow);

    // Lock indicators above the numeric pad, as on the keyboard itself.
    const QRect pad = capRect(QRectF(kPadBlockX, 0, 4, 1));
    // The pad's caps span 4 * 42 - 4 = 164 pixels. Less two gaps of 4 that makes three indicators
    // of 52, which fill the width exactly.
    const int each = (pad.width() - 8) / 3;
    const char* const keys[] = {"LOCK_NUM", "LOCK_CAPS", "LOCK_SCROLL"};
    const char* const names[] = {"NUM", "CAPS", "SCRL"};
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(names[i]);
        skin.items.push_back(imageButton(
            QString::fromLatin1(keys[i]), {pad.left() + i * (each + 4), y, each, h},
            [name](QPainter& p, const QRectF& r, const Shot&) { faces::lockIndicator(p, r, name); },
            Images{0, 0, 0, 0, 1}));
    }
}

void addProfileCard(WindowSkin& skin) {
    // The card has an inner margin of 16 and is 440 wide, so its rows have 408 pixels to use. The
    // tile and the button column fill that exactly: 200 + 12 + 196.
    const int x = kProfileCard.left() + 16;
    const int y = kProfileCard.top() + 16;
    for (int i = 0; i < 3; ++i) {
        skin.items.push_back(imageButton(QStringLiteral("FUNC_PROFILE%1").arg(i + 1),
                                         {x + i * 136, y, 128, 34}, plainFace(), kMarkable,
                                         QStringLiteral("TEXT/PROFILE_%1").arg(i + 1)));
    }
    // The tile is as high as the two buttons beside it with their gap, 38 + 8 + 38 = 84. A change
    // to one of these heights needs the others adjusted.
    skin.items.push_back(imageButton(
        "FUNC_PROFILES", {x, y + 46, 200, 84},
        [](QPainter& p, const QRectF& r, const Shot& s) { faces::profileTile(p, r, s.look); },
        kPlain, "TEXT/DEFAULT_PROFILE_NAME"));
    skin.items.push_back(imageButton("FUNC_MACRO", {x + 212, y + 46, 196, 38},
                                     glyphFace(Glyph::Macro), kPlain, "TEXT/PROFILE_MACRO"));
    // Markable, unlike the macro button above it, so a checked state shows here.
    skin.items.push_back(imageButton("FUNC_DEFAULT", {x + 212, y + 92, 196, 38},
                                     glyphFace(Glyph::Eraser), kMarkable, "TEXT/PROFILE_DEFAULT"));

    SkinItem usb;
    usb.key = "CONTROL_UsbStatic";
    // The label is 22 high and starts 6 lower than the buttons, which are 34 high, so both are
    // centred on the same line.
    usb.rect = {x, y + 156, 108, 22};
    usb.kind = Kind::Label;
    usb.text = "LIGHT/Usb";
    skin.items.push_back(usb);
    for (int i = 0; i < 4; ++i) {
        // The key counts from 1 but the level from 0: FUNC_REPORT1 shows one lit bar and
        // FUNC_REPORT4 all four. The index is captured by value because the loop goes on changing
        // it.
        skin.items.push_back(imageButton(
            QStringLiteral("FUNC_REPORT%1").arg(i + 1), {x + 112 + i * 74, y + 150, 68, 34},
            [i](QPainter& p, const QRectF& r, const Shot& s) {
                faces::reportRateButton(p, r, s.look, i);
            },
            kMarkable));
    }
}

void addFooter(WindowSkin& skin, const SkinOptions& options) {
    // A copy for the painter, which outlives this call and must not hold on to the caller's
    // options.
    const QString version = options.version;
    skin.items.push_back(imageButton(
        "PELUSK_VER", {24, kFooterY + 4, 300, 28},
        [version](QPainter& p, const QRectF& r, const Shot&) {
            faces::versionPlate(p, r, version);
        },
        kStill));
    const int w = 96;
    const int h = 36;
    // Taking right() + 1 gives the deck's outer edge, 1096, so Apply starts at 1000. Cancel and OK
    // follow to the left in steps of 104, at 896 and 792.
    const int apply = kDeck.right() + 1 - w;
    // The only footer button with a disabled face; Cancel and OK look normal when disabled.
    skin.items.push_back(imageButton("CONTROL2_APPLY", {apply, kFooterY, w, h}, plainFace(),
                                     kDisabling, "TEXT/PROFILE_APPLY"));
    skin.items.push_back(imageButton("CONTROL_CANCEL", {apply - w - 8, kFooterY, w, h}, plainFace(),
                                     kPlain, "TEXT/PROFILE_CANCLE"));
    skin.items.push_back(imageButton("CONTROL_OK", {apply - 2 * (w + 8), kFooterY, w, h},
                                     plainFace(), kPlain, "TEXT/PROFILE_OK"));
    SkinItem busy;
    busy.key = "CONTROL_JDTStatic";
    // Sits left of OK: it covers x 752 to 780, which leaves 12 pixels before the button at 792.
    busy.rect = {apply - 2 * (w + 8) - 40, kFooterY + 4, 28, 28};
    busy.kind = Kind::Picture;
    skin.items.push_back(busy);
}

}  // namespace

// Builds the whole description of the window, and nothing is painted yet: the painters and the
// decor are only stored in the skin. The legends affect the file names, the keys and the word on
// the page plate.
WindowSkin mainWindowSkin(const SkinOptions& options, ui::KeyLegends legends) {
    WindowSkin skin;
    skin.name = "main";
    skin.layoutFile = "Main.ini";
    skin.background = "main_back.jpg";
    skin.mask = "main_mask.bmp";
    skin.size = kSize;
    skin.radius = 14;
    skin.backgroundSet = ImageSet::Main;
    skin.decor = decor;
    // Only the four button pictures go through this name mapping. The background and mask keep one
    // name for all legends, as the decor draws nothing that depends on them.
    const auto picture = [legends](const char* file) {
        return ui::legendPictureName(QString::fromLatin1(file), legends);
    };
    // The last number of each entry is the picture index that the button image tables refer to. If
    // these are reordered, buttons show the wrong picture for their state.
    skin.pictures = {{picture("main_normal.jpg"), ImageSet::Main, 0},
                     {picture("main_over.jpg"), ImageSet::Main, 1},
                     {picture("main_down.jpg"), ImageSet::Main, 2},
                     {picture("main_disable.jpg"), ImageSet::Main, 3}};
    addTitleBar(skin, options);
    addKeyboard(skin, legends);
    addBezel(skin, legends);
    addProfileCard(skin);
    addLightingPanel(skin);
    addFooter(skin, options);
    return skin;
}

}  // namespace tavrinex::skingen
