/*
 * Numbers the key editor's controls, so that the dialog can register, find, place, show and
 * connect them without a member for each. A number must stay unique, since it is the key of the
 * control lookup.
 */
#pragma once
// The key editor's control numbers (as its layout and handlers know them).

namespace tavrinex::ui::composite {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kApply = 1015;
inline constexpr int kAddMacro = 1017;
inline constexpr int kDeleteMacro = 1018;
inline constexpr int kEventList = 1019;
inline constexpr int kRecord = 1020;
inline constexpr int kDeleteEvent = 1021;
inline constexpr int kClearEvents = 1022;
inline constexpr int kMoveTop = 1023;
inline constexpr int kMoveUp = 1024;
inline constexpr int kMoveDown = 1025;
inline constexpr int kMoveBottom = 1026;
inline constexpr int kRecordDelays = 1027;
// onPageButton() takes these four numbers and treats any that is not the key, macro or media page
// as the function page.
inline constexpr int kKeyPage = 1028;
inline constexpr int kMacroPage = 1029;
inline constexpr int kMediaPage = 1030;
inline constexpr int kFunctionPage = 1031;
inline constexpr int kClear = 1032;
// Not a page button despite its place in the sequence: it is the disabled panel behind the
// controls, redrawn with the shown page's pictures.
inline constexpr int kPagePicture = 1033;
inline constexpr int kRepeat = 1125;
inline constexpr int kMacroList = 1126;
inline constexpr int kKeyField = 1127;
inline constexpr int kMediaList = 1128;
inline constexpr int kFunctionList = 1129;
inline constexpr int kRepeatLabel = 1130;
inline constexpr int kTitle = 1131;
inline constexpr int kOsk = 1132;
inline constexpr int kRecordDelaysLabel = 1133;
inline constexpr int kKbLabel = 1134;
inline constexpr int kMouLabel = 1135;
inline constexpr int kKb = 1185;
inline constexpr int kMou = 1186;
inline constexpr int kMouseList = 1187;
inline constexpr int kHeading = 1199;
inline constexpr int kMacroLabel = 1200;
inline constexpr int kKeyLabel = 1201;
inline constexpr int kMediaLabel = 1202;
inline constexpr int kFunctionLabel = 1203;
}  // namespace tavrinex::ui::composite
