#pragma once
// The lighting panel's controls: their resource numbers, which of them each
// effect shows, where the direction controls sit for an effect and which
// pictures the direction pair shows.

#include <array>
#include <string>

namespace tavrinex::ui::panel {

inline constexpr int kTitle = 1171;   // always visible
inline constexpr int kToggle = 1167;  // always visible
inline constexpr int kEffectList = 1146;
inline constexpr int kBrightnessTitle = 1172;
inline constexpr int kBrightnessSlider = 1178;
inline constexpr int kSpeedTitle = 1166;
inline constexpr int kSpeedSlider = 1179;
inline constexpr int kDirectionTitle = 1148;
inline constexpr int kDirectionFirst = 1149;
inline constexpr int kDirectionSecond = 1150;
inline constexpr int kColourTitleA = 1151;
inline constexpr int kColourButtonA = 1152;
inline constexpr int kMultiColourA = 1175;
inline constexpr int kMultiColourTitleA = 1176;
inline constexpr int kColourTitleB = 1154;
inline constexpr int kColourButtonB = 1155;
inline constexpr int kMultiColourB = 1156;
inline constexpr int kMultiColourTitleB = 1173;
inline constexpr int kColourChoiceRed = 1194;  // then yellow, green, blue
inline constexpr int kBrushTitle = 1159;
inline constexpr int kBrushButton = 1160;
inline constexpr int kBaseTitle = 1161;
inline constexpr int kBaseButton = 1162;
inline constexpr int kToolTitle = 1163;
inline constexpr int kToolBrush = 1164;
inline constexpr int kToolBase = 1165;
inline constexpr int kUserModeList = 1198;
inline constexpr int kRedField = 1208;  // then green, blue
inline constexpr std::array<int, 4> kReportRateButtons = {1147, 1168, 1169, 1170};
// The slider pictures are "<n>.bmp": brightness b shows n = b, speed
// position s shows n = 6 + s.
inline constexpr int kSpeedPictureBase = 6;
inline constexpr int kSliderPictureCount = 12;

// Every control the panel shows and hides: all but the title and toggle.
// clang-format off
inline constexpr std::array<int, 28> kSwitchedControls = {
    kEffectList, kBrightnessTitle, kBrightnessSlider, kSpeedTitle, kSpeedSlider,
    kDirectionTitle, kDirectionFirst, kDirectionSecond,
    kColourTitleA, kColourButtonA, kMultiColourA, kMultiColourTitleA,
    kColourTitleB, kColourButtonB, kMultiColourB, kMultiColourTitleB,
    1194, 1195, 1196, 1197,
    kBrushTitle, kBrushButton, kBaseTitle, kBaseButton, kToolTitle, kToolBrush, kToolBase,
    kUserModeList};
// clang-format on

// Whether the open panel shows control `controlId` while effect `code` is
// selected. The effect list stays visible for every code, so that an effect
// the panel does not handle can always be left again.
bool panelControlVisible(int controlId, int code);

// The three direction controls (title, first, second) are placed from these
// layout keys for effect `code`.
std::array<std::string, 3> directionLayoutKeys(int code);

// The direction pair's picture files for effect `code`: first normal, first
// selected, second normal, second selected.
std::array<const char*, 4> directionPictureFiles(int code);

}  // namespace tavrinex::ui::panel
