/*
 * Numbers under which the main window registers its controls and finds them again. Some are the
 * first of a run that code reaches by adding an index, so they cannot be renumbered alone.
 */
#pragma once
// The control ids of the main window.

namespace tavrinex::ui {

// Control ids of the main window.
namespace id {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kProfileManager = 1005;
inline constexpr int kApply = 1006;
inline constexpr int kMacro = 1007;
inline constexpr int kLink = 1121;
inline constexpr int kHelp = 1122;
inline constexpr int kMinimize = 1123;
inline constexpr int kClose = 1124;
// Start of a run of four: placeButtons() adds 0 to 3, and 1125 + 3 is kBankIndicator.
inline constexpr int kLockCaps = 1125;
inline constexpr int kLockNum = 1126;
inline constexpr int kLockScroll = 1127;
inline constexpr int kBankIndicator = 1128;
inline constexpr int kPageIndicator = 1129;
inline constexpr int kPage1 = 1130;
inline constexpr int kPage2 = 1131;
inline constexpr int kLeftArrow = 1132;
inline constexpr int kRightArrow = 1133;
inline constexpr int kVersion = 1134;
// The three profile buttons are 1135, 1136 and 1137.
inline constexpr int kProfile1 = 1135;
inline constexpr int kRestoreDefaults = 1138;
inline constexpr int kMenu = 1139;
inline constexpr int kEffectList = 1146;
inline constexpr int kReportRate1 = 1147;
inline constexpr int kFn = 1174;
// The web spots' click handler uses the id minus kWeb as an index from 0 to 2, so these three stay
// consecutive and in this order.
inline constexpr int kWeb = 1219;
inline constexpr int kFacebook = 1220;
inline constexpr int kTwitter = 1221;
}  // namespace id

}  // namespace tavrinex::ui
