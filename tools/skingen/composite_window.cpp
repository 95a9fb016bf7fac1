// The composite key editor: title, four page tabs over one page panel, the
// controls of the four pages inside the panel, and Clear, on-screen
// keyboard, OK, Cancel and Apply below it. Its pictures come in five image
// sets: the key set (tabs, title, bottom buttons, the single-key panel), the
// macro set (the macro buttons and the macro panel), the macro2 set (the
// tabs, title and Clear as the macro-only mode shows them: disabled), the
// media set and the function set (their panels).
#include "paint_kit.h"
#include "palette.h"
#include "windows.h"

namespace tavrinex::skingen {
namespace {

using L = Look;
// Pictures of a set: 0 normal, 1 over, 2 down, 3 disabled (the key, media and
// function sets use their normal picture again when disabled). A marked
// button (the shown page's tab, Record while recording) shows the down
// picture.
constexpr std::array<int, 5> kButton{0, 1, 2, 3, 2};

constexpr QSize kSize{620, 476};
constexpr int kHeaderHeight = 60;
constexpr QRect kTitle{20, 12, 40, 40};
constexpr int kTabY = 68;
constexpr int kTabHeight = 36;
constexpr QRect kPanel{20, 104, 580, 300};
constexpr int kBottomY = 422;
constexpr int kLeft = kPanel.left() + 16;  // 36
constexpr int kInnerWidth = kPanel.width() - 32;
constexpr int kRightColumn = 352;

SkinItem item(const QString& key, QRect rect, Kind kind, const QString& text = {}) {
    SkinItem entry;
    entry.key = key;
    entry.rect = rect;
    entry.kind = kind;
    entry.text = text;
    return entry;
}

SkinItem button(const QString& key, QRect rect, FacePainter paint, const QString& text = {}) {
    SkinItem entry = item(key, rect, Kind::ImageButton, text);
    entry.paint = std::move(paint);
    entry.images = kButton;
    return entry;
}

// A tab that joins the panel below it when selected (its down picture, which
// is also the picture of the marked tab).
void tab(QPainter& p, const QRectF& r, Look look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const qreal radius = 7;
    const QRectF t = r.adjusted(0.5, 0.5, -0.5, 0);
    shape.moveTo(t.bottomLeft());
    shape.lineTo(t.left(), t.top() + radius);
    shape.quadTo(t.topLeft(), QPointF(t.left() + radius, t.top()));
    shape.lineTo(t.right() - radius, t.top());
    shape.quadTo(t.topRight(), QPointF(t.right(), t.top() + radius));
    shape.lineTo(t.bottomRight());
    const bool selected = look == L::Down || look == L::Checked;
    QColor fill = QColor(0x1c, 0x1f, 0x24);
    if (look == L::Over) {
        fill = QColor(0x25, 0x29, 0x30);
    } else if (selected) {
        fill = palette::kWell;
    }
    p.setPen(QPen(QColor(0x2a, 0x2e, 0x35), 1));
    p.setBrush(fill);
    p.drawPath(shape);
    if (selected || look == L::Over) {
        p.setPen(Qt::NoPen);
        p.setBrush(selected ? palette::kAccent : QColor(255, 130, 0, 120));
        p.drawRoundedRect(QRectF(t.left() + 10, t.top() + 1, t.width() - 20, selected ? 2.5 : 1.5),
                          1, 1);
    }
    p.restore();
}

FacePainter tabFace(bool hiddenInMacroOnlyMode) {
    return [hiddenInMacroOnlyMode](QPainter& p, const QRectF& r, const Shot& s) {
        if (hiddenInMacroOnlyMode && s.set == ImageSet::Macro2 && s.look == L::Disabled) {
            return;  // the macro-only mode shows no such page
        }
        tab(p, r, s.look);
    };
}

FacePainter glyphFace(Glyph glyph, bool hiddenInMacroOnlyMode = false) {
    return [glyph, hiddenInMacroOnlyMode](QPainter& p, const QRectF& r, const Shot& s) {
        if (hiddenInMacroOnlyMode && s.set == ImageSet::Macro2 && s.look == L::Disabled) {
            return;
        }
        kit::glyphButton(p, r, s.look, glyph);
    };
}

FacePainter captionFace() {
    return [](QPainter& p, const QRectF& r, const Shot& s) { kit::buttonFace(p, r, s.look); };
}

// Buttons of the macro set exist only on the macro page: in the pictures of
// the other sets the panel under them stays clear.
FacePainter macroFace(FacePainter face) {
    return [face](QPainter& p, const QRectF& r, const Shot& s) {
        if (s.set == ImageSet::Macro) {
            face(p, r, s);
        }
    };
}

void titleFace(QPainter& p, const QRectF& r, const Shot& s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3a, 0x2c, 0x1e), 1));
    p.setBrush(QColor(0x2a, 0x21, 0x19));
    p.drawPath(kit::rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), 9));
    p.restore();
    drawGlyph(p, s.set == ImageSet::Macro2 ? Glyph::Macro : Glyph::Keycap, r.adjusted(8, 8, -8, -8),
              palette::kAccent, 1.8);
}

void panelFace(QPainter& p, const QRectF& r, const Shot& s) {
    kit::well(p, r, 8);
    Glyph mark = Glyph::Keycap;
    switch (s.set) {
        case ImageSet::Macro:
        case ImageSet::Macro2:
            return;  // the macro page fills its panel
        case ImageSet::Media:
            mark = Glyph::Note;
            break;
        case ImageSet::Function:
            mark = Glyph::Bolt;
            break;
        default:
            break;
    }
    // A large faint mark of the page in the free corner.
    drawGlyph(p, mark, QRectF(r.right() - 124, r.bottom() - 112, 100, 100),
              QColor(255, 255, 255, 14), 1.4);
}

void decor(QPainter& p, const WindowSkin& skin) {
    kit::windowFace(p, skin.size, skin.radius, kHeaderHeight);
}

void addPages(WindowSkin& skin) {
    const int labelY = kPanel.top() + 14;
    // Page labels share the top line of the panel: one page shows at a time.
    const struct {
        const char* key;
        const char* text;
    } labels[] = {
        {"TISHI_SINGLE_STATIC", "TEXT/SINGLE_STATIC"},
        {"MARCO_NAME_SETTING", "TEXT/MACRO_NAME_SETTING"},
        {"MEDIA_SETTING_TISHI", "TEXT/MEDIA_EDIT_TISHI"},
        {"FUNCTION_KEY_SETTING_TISHI", "TEXT/FUNCTION_TISHI"},
    };
    for (const auto& label : labels) {
        skin.items.push_back(
            item(label.key, {kLeft, labelY, kInnerWidth, 22}, Kind::Label, label.text));
    }

    // Single key page.
    skin.items.push_back(item("FUNC_KEY_INPUT", {kLeft, labelY + 30, kInnerWidth, 56}, Kind::Edit));
    skin.items.push_back(item("FUNC_KEY_RADIO_KB", {kLeft, 228, 20, 20}, Kind::CheckBox));
    skin.items.push_back(item("FUNC_KEY_RADIO_KB_STATIC", {kLeft + 28, 227, 176, 22}, Kind::Label,
                              "TEXT/IDS_MACRO_KB_KEY"));
    skin.items.push_back(item("FUNC_KEY_RADIO_MOU", {kLeft, 264, 20, 20}, Kind::CheckBox));
    skin.items.push_back(item("FUNC_KEY_RADIO_MOU_STATIC", {kLeft + 28, 263, 176, 22}, Kind::Label,
                              "TEXT/IDS_MACRO_MOU_KEY"));
    // The mouse function list has no layout key of its own; this is the
    // place the page keeps free for it.
    skin.items.push_back(
        item("FUNC_MOUSE_SELECT", {kLeft + 212, 259, kInnerWidth - 212, 30}, Kind::Combo));

    // Multimedia and function-key pages.
    skin.items.push_back(
        item("FUNC_MEDIA_SELECT", {kLeft, labelY + 30, kInnerWidth, 32}, Kind::Combo));
    skin.items.push_back(
        item("FUNC_FUNCTION_SELECT", {kLeft, labelY + 30, kInnerWidth, 32}, Kind::Combo));

    // Macro page: name list with add and delete, the event list at the left,
    // the event buttons and the options at the right.
    const int listY = labelY + 28;
    skin.items.push_back(item("FUNC_MACRO_LIST", {kLeft, listY, 300, 30}, Kind::Combo));
    skin.items.push_back(
        button("FUNC_MACRO_ADD", {kRightColumn, listY, 36, 30}, macroFace(glyphFace(Glyph::Plus))));
    skin.items.push_back(button("FUNC_MACRO_DELETE", {kRightColumn + 42, listY, 36, 30},
                                macroFace(glyphFace(Glyph::Trash))));
    const int eventsY = listY + 40;
    skin.items.push_back(item("FUNC_MACRO_LIST2", {kLeft, eventsY, 300, 204}, Kind::List));
    const int half = (kPanel.right() + 1 - 16 - kRightColumn - 8) / 2;  // 112
    const int full = 2 * half + 8;
    skin.items.push_back(button("FUNC_MACRO_RECORD", {kRightColumn, eventsY, full, 34},
                                macroFace([](QPainter& p, const QRectF& r, const Shot& s) {
                                    kit::buttonFace(p, r, s.look);
                                    p.save();
                                    p.setRenderHint(QPainter::Antialiasing);
                                    p.setPen(Qt::NoPen);
                                    p.setBrush(s.look == L::Disabled ? QColor(0x4a, 0x2a, 0x28)
                                                                     : palette::kRecord);
                                    p.drawEllipse(QPointF(r.left() + 20, r.center().y()), 5, 5);
                                    p.restore();
                                }),
                                "TEXT/A_RECORD"));
    const struct {
        const char* key;
        const char* text;
        int column;
        int row;
    } events[] = {
        {"FUNC_MACRO_DELETE2", "TEXT/A_DELETE", 0, 0},
        {"FUNC_MACRO_CLEAR", "TEXT/A_CLEAR", 1, 0},
        {"FUNC_MACRO_UP_TOP", "TEXT/A_TOP", 0, 1},
        {"FUNC_MACRO_DOWN_BOTTOM", "TEXT/A_BOTTOM", 1, 1},
        {"FUNC_MACRO_UP", "TEXT/A_UP", 0, 2},
        {"FUNC_MACRO_DOWN", "TEXT/A_DOWN", 1, 2},
    };
    for (const auto& event : events) {
        skin.items.push_back(button(
            event.key,
            {kRightColumn + event.column * (half + 8), eventsY + 42 + event.row * 36, half, 30},
            macroFace(captionFace()), event.text));
    }
    const int optionsY = eventsY + 42 + 3 * 36 + 6;
    skin.items.push_back(item("FUNC_MACRO_CYCLES_PROMPT",
                              {kRightColumn, optionsY + 3, full - 70, 22}, Kind::Label,
                              "TEXT/MACRO_CYCLES"));
    skin.items.push_back(
        item("FUNC_MACRO_CYCLES", {kRightColumn + full - 62, optionsY, 62, 28}, Kind::Edit));
    skin.items.push_back(
        item("FUNC_MACRO_RECORD_DELAY", {kRightColumn, optionsY + 36, 20, 20}, Kind::CheckBox));
    skin.items.push_back(item("FUNC_MACRO_RECORD_DELAY2",
                              {kRightColumn + 28, optionsY + 35, full - 28, 22}, Kind::Label,
                              "TEXT/RECORD_DELAY"));
}

}  // namespace

WindowSkin compositeSkin() {
    WindowSkin skin;
    skin.name = "composite";
    skin.layoutFile = "Composite.ini";
    skin.background = "composite_back.jpg";
    skin.mask = "composite_mask.bmp";
    skin.size = kSize;
    skin.radius = 12;
    skin.backgroundSet = ImageSet::Key;
    skin.decor = decor;
    skin.pictures = {
        {"key_normal.jpg", ImageSet::Key, 0},
        {"key_over.jpg", ImageSet::Key, 1},
        {"key_down.jpg", ImageSet::Key, 2},
        {"macro_normal.jpg", ImageSet::Macro, 0},
        {"macro_over.jpg", ImageSet::Macro, 1},
        {"macro_down.jpg", ImageSet::Macro, 2},
        {"macro_disable.jpg", ImageSet::Macro, 3},
        {"macro2_normal.jpg", ImageSet::Macro2, 0},
        {"macro2_over.jpg", ImageSet::Macro2, 1},
        {"macro2_down.jpg", ImageSet::Macro2, 2},
        {"macro2_disable.jpg", ImageSet::Macro2, 3},
        {"media_normal.jpg", ImageSet::Media, 0},
        {"media_over.jpg", ImageSet::Media, 1},
        {"media_down.jpg", ImageSet::Media, 2},
        {"function_normal.jpg", ImageSet::Function, 0},
        {"function_over.jpg", ImageSet::Function, 1},
        {"function_down.jpg", ImageSet::Function, 2},
    };

    // The page panel first: it is a disabled button showing the page's set,
    // and the macro buttons lie on it.
    SkinItem panel = button("CONTROL_MASK", kPanel, panelFace);
    skin.items.push_back(panel);
    SkinItem title = button("CONTROL_TITLE", kTitle, titleFace);
    skin.items.push_back(title);
    skin.items.push_back(item("KEY_SETTING", {kTitle.right() + 14, kTitle.top() + 9, 460, 22},
                              Kind::Label, "TEXT/KEY_SETTING_TISHI"));

    const int tabWidth = (kPanel.width() - 3 * 4) / 4;  // 142
    const char* const tabs[] = {"CONTROL_KEY", "CONTROL_MACRO", "CONTROL_MEDIA",
                                "CONTROL_FUNCTION"};
    const char* const tabTexts[] = {"TEXT/SINGLE_KEY", "TEXT/MACRO_SETTING", "TEXT/MULTI_MEDIA",
                                    "TEXT/FUNCTION_KEY"};
    for (int i = 0; i < 4; ++i) {
        skin.items.push_back(
            button(tabs[i], {kPanel.left() + i * (tabWidth + 4), kTabY, tabWidth, kTabHeight},
                   tabFace(i != 1), tabTexts[i]));
    }
    addPages(skin);

    skin.items.push_back(
        button("CONTROL_CLEAR", {kPanel.left(), kBottomY, 44, 36}, glyphFace(Glyph::Eraser, true)));
    skin.items.push_back(
        button("CONTROL_OSK", {kPanel.left() + 52, kBottomY, 44, 36}, glyphFace(Glyph::Keyboard)));
    const int w = 96;
    const int apply = kPanel.right() + 1 - w;
    skin.items.push_back(button("CONTROL_OK", {apply - 2 * (w + 8), kBottomY, w, 36}, captionFace(),
                                "TEXT/MACRO_OK"));
    skin.items.push_back(button("CONTROL_CANCEL", {apply - w - 8, kBottomY, w, 36}, captionFace(),
                                "TEXT/MACRO_CANCLE"));
    // Apply keeps its place from the dialog; this key names that place.
    skin.items.push_back(
        button("CONTROL_APPLY", {apply, kBottomY, w, 36}, captionFace(), "TEXT/PROFILE_APPLY"));
    return skin;
}

}  // namespace tavrinex::skingen
