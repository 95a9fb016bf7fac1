// The profile manager: the list of profile files, New, Open and Remove
// beside it, and OK, Cancel and Apply below. Its buttons draw no caption,
// so their pictures carry glyph and word. The pressed picture is also the
// disabled one (Apply while nothing changed): a sunken, quiet face.
#include "main_faces.h"
#include "paint_kit.h"
#include "palette.h"
#include "windows.h"

namespace tavrinex::skingen {
namespace {

// Profile_normal, Profile_over and Profile_down (pressed and disabled).
constexpr std::array<int, 5> kImages{0, 1, 2, 2, 2};

constexpr QSize kSize{600, 380};
constexpr int kHeaderHeight = 52;
constexpr QRect kList{20, 68, 452, 236};

SkinItem button(const char* key, QRect rect, Glyph glyph, const char* word) {
    SkinItem entry;
    entry.key = QString::fromLatin1(key);
    entry.rect = rect;
    entry.kind = Kind::ImageButton;
    entry.images = kImages;
    const QString label = QString::fromLatin1(word);
    entry.paint = [glyph, label](QPainter& p, const QRectF& r, const Shot& s) {
        kit::glyphButton(p, r, s.look == Look::Down ? Look::Disabled : s.look, glyph, label);
    };
    return entry;
}

void decor(QPainter& p, const WindowSkin& skin) {
    kit::windowFace(p, skin.size, skin.radius, kHeaderHeight);
    faces::appMark(p, QRectF(20, 12, 28, 28), true);
    kit::text(p, QRectF(58, 0, 300, kHeaderHeight), QStringLiteral("Profiles"), 16, palette::kText,
              Qt::AlignLeft | Qt::AlignVCenter, QFont::DemiBold);
    kit::well(p, QRectF(kList).adjusted(-1, -1, 1, 1), 6);
}

}  // namespace

WindowSkin profileSkin() {
    WindowSkin skin;
    skin.name = "profile";
    skin.layoutFile = "Profile.ini";
    skin.background = "Profile_back.jpg";
    skin.mask = "Profile_mask.bmp";
    skin.size = kSize;
    skin.radius = 12;
    skin.backgroundSet = ImageSet::Profile;
    skin.decor = decor;
    skin.pictures = {{"Profile_normal.jpg", ImageSet::Profile, 0},
                     {"Profile_over.jpg", ImageSet::Profile, 1},
                     {"Profile_down.jpg", ImageSet::Profile, 2}};

    SkinItem list;
    list.key = "PROGRAM_LIST";
    list.rect = kList;
    list.kind = Kind::List;
    skin.items.push_back(list);

    const int side = kList.right() + 1 + 16;
    const int sideWidth = kSize.width() - 20 - side;
    skin.items.push_back(
        button("FUNC_ADD", {side, kList.top(), sideWidth, 36}, Glyph::FileNew, "New"));
    skin.items.push_back(
        button("FUNC_LOAD", {side, kList.top() + 44, sideWidth, 36}, Glyph::FolderOpen, "Open"));
    skin.items.push_back(
        button("FUNC_DELETE", {side, kList.top() + 88, sideWidth, 36}, Glyph::Trash, "Remove"));

    const int y = kSize.height() - 20 - 36;
    const int w = 104;
    const int apply = kSize.width() - 20 - w;
    skin.items.push_back(button("CONTROL2_APPLY", {apply, y, w, 36}, Glyph::Upload, "Apply"));
    skin.items.push_back(
        button("CONTROL_CANCEL", {apply - w - 8, y, w, 36}, Glyph::Cross, "Cancel"));
    skin.items.push_back(button("CONTROL_OK", {apply - 2 * (w + 8), y, w, 36}, Glyph::Check, "OK"));
    return skin;
}

}  // namespace tavrinex::skingen
