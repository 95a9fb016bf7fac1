#pragma once
// The one description of a skinned window: its size and outline, the static
// decoration of its face, and one item per layout key with the rectangle of
// its control and, for image buttons, how the control looks in each state.
// The layout file, the background, the mask and every state picture are all
// produced from this description.

#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace tavrinex::skingen {

// The look a picture gives a control.
enum class Look { Normal, Over, Down, Disabled, Checked };

// The image set a picture belongs to. The main window has one set; the
// composite editor has one per page (and one for its macro-only mode); the
// profile manager has one.
enum class ImageSet { Main, Key, Macro, Macro2, Media, Function, Profile };

struct Shot {
    Look look = Look::Normal;
    ImageSet set = ImageSet::Main;
};

using FacePainter = std::function<void(QPainter&, const QRectF&, const Shot&)>;

// What kind of control sits at a layout key; image buttons are drawn into
// the pictures, every other kind draws itself over the background (the
// preview renderer imitates them).
enum class Kind {
    ImageButton,
    Arrow,         // image button whose pictures come from Arrow.jpg
    Label,         // transparent text
    Picture,       // a bitmap from the skin folder
    Slider,        // bitmap slider
    Combo,         // drop-down list or editable combo box
    Edit,          // edit field
    List,          // report list
    ColourButton,  // drop-down colour picker
    CheckBox,
    Hidden,  // a control that stays hidden: placed at (1, 1)
};

struct SkinItem {
    QString key;
    QRect rect;
    Kind kind = Kind::ImageButton;
    FacePainter paint;  // image buttons only
    // Which picture of its set (0 normal, 1 over, 2 down, 3 disabled) the
    // button shows when it is normal, hovered, pressed, disabled, checked:
    // the images its window gives it.
    std::array<int, 5> images{0, 1, 2, 3, 3};
    QString text;  // language key of the caption or label ("=..." for a literal)
};

// The look to draw into picture `state` for a button: the first of its
// states (normal, over, down, disabled, checked) that shows that picture.
Look lookInPicture(const SkinItem& item, int state);

// One state picture of a window: file name, image set and state index
// (0 normal, 1 over, 2 down, 3 disabled).
struct StatePicture {
    QString file;
    ImageSet set;
    int state;
};

// A named source point inside a frame picture ([BUTTONINFO2]).
struct Frame {
    QString key;
    QRect rect;
};

struct WindowSkin {
    QString name;        // "main", "composite", "profile": used for preview files
    QString layoutFile;  // "Main.ini"
    QString background;  // [SCREEN] Main
    QString mask;        // [SCREEN] Mask
    QSize size;
    qreal radius = 12;
    ImageSet backgroundSet = ImageSet::Main;
    std::function<void(QPainter&, const WindowSkin&)> decor;
    std::vector<SkinItem> items;
    std::vector<StatePicture> pictures;
    std::vector<std::pair<QString, QString>> screenExtras;  // further [SCREEN] values

    const SkinItem& item(const QString& key) const;
    QRect rect(const QString& key) const { return item(key).rect; }
};

// The rectangle every hidden control gets.
inline const QRect kHiddenRect{1, 1, 1, 1};

}  // namespace tavrinex::skingen
