// The lighting card of the main window. The panel shows only the controls
// the chosen effect uses, so controls that never show together share a
// place:
//   header  lighting title and toggle, effect list
//   row 1   brightness                 | user modes (per-key effect)
//   row 2   speed, or the direction of the rings effect, or the four preset
//           colours, or the two painting tools
//                                      | brush colour (per-key effect)
//   row 3   direction (wave effects)   | effect colour with multicolour (both
//                                        colour groups), or base colour
//   row 4   red, green and blue fields
#include "windows.h"

namespace tavrinex::skingen {
namespace {

constexpr QRect kCard{480, 405, 616, 208};
constexpr int kLabelX = 16;
constexpr int kLabelWidth = 92;
constexpr int kControlX = 112;
constexpr int kRightLabelX = 328;
constexpr int kRightLabelWidth = 76;
constexpr int kRightControlX = 408;
constexpr int kRowHeight = 30;
constexpr int kHeaderY = 16;
constexpr int kRowY[] = {56, 94, 132, 170};

QRect at(int x, int y, int w, int h) {
    return QRect(kCard.left() + x, kCard.top() + y, w, h);
}

// A label sits 4 pixels lower than the controls of its row.
QRect labelAt(int x, int row, int w) {
    return at(x, kRowY[row] + 4, w, 22);
}

void add(WindowSkin& skin, const char* key, QRect rect, Kind kind, const char* text = "") {
    SkinItem item;
    item.key = QString::fromLatin1(key);
    item.rect = rect;
    item.kind = kind;
    item.text = QString::fromLatin1(text);
    skin.items.push_back(item);
}

}  // namespace

QRect lightingCardRect() {
    return kCard;
}

void addLightingPanel(WindowSkin& skin) {
    add(skin, "CONTROL_DengStatic", at(kLabelX, kHeaderY + 4, kLabelWidth, 22), Kind::Label,
        "LIGHT/Deng");
    add(skin, "CONTROL_DengStaPic", at(kControlX, kHeaderY, 60, kRowHeight), Kind::Picture);
    add(skin, "CONTROL_XGcombox", at(184, kHeaderY, 244, kRowHeight), Kind::Combo);

    add(skin, "CONTROL_LightStatic", labelAt(kLabelX, 0, kLabelWidth), Kind::Label, "LIGHT/Light");
    add(skin, "CONTROL_LightSlider", at(kControlX, kRowY[0], 200, kRowHeight), Kind::Slider);
    add(skin, "CONTROL_umCombo", at(kRightLabelX, kRowY[0], 272, kRowHeight), Kind::Combo);

    // Row 2, left: one of speed, rings direction, preset colours, tools.
    add(skin, "CONTROL_SpeedStatic", labelAt(kLabelX, 1, kLabelWidth), Kind::Label, "LIGHT/Speed");
    add(skin, "CONTROL_SpeedSlider", at(kControlX, kRowY[1], 200, kRowHeight), Kind::Slider);
    add(skin, "CONTROL_BLFXStatic", labelAt(kLabelX, 1, kLabelWidth), Kind::Label, "LIGHT/FX");
    add(skin, "CONTROL_BLFXLStaPic", at(kControlX, kRowY[1], 96, kRowHeight), Kind::Picture);
    add(skin, "CONTROL_BLFXRStaPic", at(kControlX + 104, kRowY[1], 96, kRowHeight), Kind::Picture);
    const char* const swatches[] = {"CONTROL_HONGPIC", "CONTROL_HUANGPIC", "CONTROL_LVPIC",
                                    "CONTROL_LANPIC"};
    for (int i = 0; i < 4; ++i) {
        add(skin, swatches[i], at(kControlX + i * 51, kRowY[1], 47, kRowHeight), Kind::Picture);
    }
    add(skin, "CONTROL_USERgjStatic", labelAt(kLabelX, 1, kLabelWidth), Kind::Label, "LIGHT/Tool");
    add(skin, "CONTROL_USERgjStaPic1", at(kControlX, kRowY[1], 96, kRowHeight), Kind::Picture);
    add(skin, "CONTROL_USERgjStaPic2", at(kControlX + 104, kRowY[1], 96, kRowHeight),
        Kind::Picture);
    // Row 2, right: the brush colour of the per-key effect.
    add(skin, "CONTROL_USERysStatic", labelAt(kRightLabelX, 1, kRightLabelWidth), Kind::Label,
        "LIGHT/Color");
    add(skin, "CONTROL_USERysButton", at(kRightControlX, kRowY[1], 80, kRowHeight),
        Kind::ColourButton);

    // Row 3, left: direction of the wave effects (codes 1–3 and 12).
    for (const char* suffix : {"2", "3"}) {
        add(skin, qPrintable(QStringLiteral("CONTROL_BLFXStatic%1").arg(suffix)),
            labelAt(kLabelX, 2, kLabelWidth), Kind::Label, "LIGHT/FX");
        add(skin, qPrintable(QStringLiteral("CONTROL_BLFXLStaPic%1").arg(suffix)),
            at(kControlX, kRowY[2], 96, kRowHeight), Kind::Picture);
        add(skin, qPrintable(QStringLiteral("CONTROL_BLFXRStaPic%1").arg(suffix)),
            at(kControlX + 104, kRowY[2], 96, kRowHeight), Kind::Picture);
    }
    // Row 3, right: colour group A (static, dual ripple), colour group B
    // (the other effects with a colour), base colour (per-key effect).
    const struct {
        const char* label;
        const char* button;
        const char* switchLabel;
        const char* switchPicture;
    } groups[] = {
        {"CONTROL_FYYSStatic", "CONTROL_FYYSButton", "CONTROL_FYSJSStatic", "CONTROL_FYSJSStaPic"},
        {"CONTROL_HXysStatic", "CONTROL_HXysButton", "CONTROL_HXsjsStatic", "CONTROL_HXsjsStaPic"},
    };
    for (const auto& group : groups) {
        add(skin, group.label, labelAt(kRightLabelX, 2, kRightLabelWidth), Kind::Label,
            "LIGHT/Color");
        add(skin, group.button, at(kRightControlX, kRowY[2], 64, kRowHeight), Kind::ColourButton);
        add(skin, group.switchLabel, labelAt(kRightControlX + 72, 2, 76), Kind::Label, "LIGHT/DC");
        add(skin, group.switchPicture, at(kRightControlX + 148, kRowY[2] + 1, 44, 28),
            Kind::Picture);
    }
    add(skin, "CONTROL_USERjsStatic", labelAt(kRightLabelX, 2, kRightLabelWidth), Kind::Label,
        "LIGHT/JColor");
    add(skin, "CONTROL_USERjsButton", at(kRightControlX, kRowY[2], 80, kRowHeight),
        Kind::ColourButton);

    // Row 4: the red, green and blue fields beside the panel.
    add(skin, "CONTROL_RGBStatic", labelAt(kLabelX, 3, kLabelWidth), Kind::Label, "=RGB");
    const char* const fields[] = {"COLOR_R", "COLOR_G", "COLOR_B"};
    for (int i = 0; i < 3; ++i) {
        add(skin, fields[i], at(kControlX + i * 70, kRowY[3], 62, 28), Kind::Edit);
    }

    // Controls of the dialog that the panel never shows.
    for (const char* key :
         {"CONTROL_FYCFStatic", "CONTROL_FYdjcfStatic", "CONTROL_FYggcfStatc",
          "CONTROL_FYdjcfStaPic", "CONTROL_FYggcfStaPic", "CONTROL_JTysStatic",
          "CONTROL_JTysButton", "CONTROL_TSysStatic", "CONTROL_TSysButton", "CONTROL_TSsjsStatic",
          "CONTROL_TSsjsStaPic", "CONTROL_CDysStatic", "CONTROL_CDysButton", "CONTROL_CDsjsStatic",
          "CONTROL_CDsjsStaPic", "CONTROL_Network", "CONTROL_Facebook", "CONTROL_twitter"}) {
        add(skin, key, kHiddenRect, Kind::Hidden);
    }
    for (int i = 1; i <= 8; ++i) {
        add(skin, qPrintable(QStringLiteral("CONTROL_Color%1").arg(i)), kHiddenRect, Kind::Hidden);
    }
}

}  // namespace tavrinex::skingen
