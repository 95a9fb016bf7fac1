// The profile manager: the title, the list of profile files, New, Open and
// Remove beside it, and OK, Cancel and Apply below. The window draws the
// title and the buttons' captions in the person's language, so the
// pictures carry only the faces. The pressed picture is also the disabled
// one (Apply while nothing changed): a sunken, quiet face.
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

SkinItem button(const char* key, QRect rect, const char* textKey) {
    SkinItem entry;
    entry.key = QString::fromLatin1(key);
    entry.rect = rect;
    entry.kind = Kind::ImageButton;
    entry.images = kImages;
    entry.text = QString::fromLatin1(textKey);
    entry.paint = [](QPainter& p, const QRectF& r, const Shot& s) {
        kit::buttonFace(p, r, s.look == Look::Down ? Look::Disabled : s.look);
    };
    return entry;
}

void decor(QPainter& p, const WindowSkin& skin) {
    kit::windowFace(p, skin.size, skin.radius, kHeaderHeight);
    faces::appMark(p, QRectF(20, 12, 28, 28), true);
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

    SkinItem title;
    title.key = "PROFILE_TITLE";
    title.rect = {58, 12, 300, 28};
    title.kind = Kind::Label;
    title.text = "TEXT/PROFILE_MANAGER_TITLE";
    skin.items.push_back(title);

    const int side = kList.right() + 1 + 16;
    const int sideWidth = kSize.width() - 20 - side;
    skin.items.push_back(
        button("FUNC_ADD", {side, kList.top(), sideWidth, 36}, "TEXT/PROFILE_BUTTON_NEW"));
    skin.items.push_back(
        button("FUNC_LOAD", {side, kList.top() + 44, sideWidth, 36}, "TEXT/PROFILE_BUTTON_OPEN"));
    skin.items.push_back(button("FUNC_DELETE", {side, kList.top() + 88, sideWidth, 36},
                                "TEXT/PROFILE_BUTTON_REMOVE"));

    const int y = kSize.height() - 20 - 36;
    const int w = 104;
    const int apply = kSize.width() - 20 - w;
    skin.items.push_back(button("CONTROL2_APPLY", {apply, y, w, 36}, "TEXT/PROFILE_APPLY"));
    skin.items.push_back(
        button("CONTROL_CANCEL", {apply - w - 8, y, w, 36}, "TEXT/PROFILE_CANCLE"));
    skin.items.push_back(button("CONTROL_OK", {apply - 2 * (w + 8), y, w, 36}, "TEXT/PROFILE_OK"));
    return skin;
}

}  // namespace tavrinex::skingen
