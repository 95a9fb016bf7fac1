// The constant key tables: one row per key slot with its virtual keys,
// names, device code, list position and main-window button; the slot of
// each virtual key; the consumer usages of the multimedia device codes; the
// key buttons in loop order and the G-key buttons.
#include "model/key_tables.h"

#include <iterator>
#include <stdexcept>

namespace tavrinex::model {

namespace {

// Where a key sits on the main window: position in the loop order, control
// id and LED.
struct ButtonPlace {
    // Index in keyButtonTable(), 0 to 105, or −1 for a key without a button. It is the field that
    // tells whether a button exists.
    int position;
    // The id that refreshKeyButtons passes on as the button to mark. None of these ids is also a
    // G-key button's id.
    int controlId;
    // kNoLed where a button has no LED, as for Right Win. A value of 0 is a real LED, that of Esc,
    // so it does not mean "none".
    LedIndex led;
};
// The position −1 makes buildKeyButtons skip the row; the two zeros are only fillers and are never
// copied into a button.
constexpr ButtonPlace kNoButton{-1, 0, 0};

// One line of the source table, laid out for editing. buildKeyInfo spreads the rows into an array
// indexed by slot, and buildKeyButtons picks out the button part, so a key's data is written in
// one place and both tables follow from it.
struct RowSource {
    // Position of the row in keyInfoTable(). One byte, so it cannot leave the 256-entry tables. No
    // row uses slot 0, which leaves that number free to mean "no slot" in the virtual-key table. A
    // slot may occur only once.
    std::uint8_t slot;
    // Text key for the name. Media rows use the same keys as the media function table. F13 (slot
    // 0x64) is the one row with an empty key.
    std::string_view nameKey;
    // Must not be empty: buildVkSlots takes an empty English name as the sign that a slot has no
    // row, and the key would then not be found by its virtual key.
    std::string_view englishName;
    // Not unique. Enter and Num Enter share 0x0D, Print Screen and Sys Req share 0x2C, and several
    // rows carry 0xFF; buildVkSlots decides which slot such a code leads to.
    std::uint8_t vk;
    // Differs from vk only for the numeric pad's digits and decimal point, where it is the code
    // the key gives with Num Lock off: Num 7 has 0x67 and 0x24 (VK_HOME). buildVkSlots leaves it
    // out, so 0x24 leads to the Home key and not to Num 7.
    std::uint8_t vkAlt;
    // 0 where the key has no code. Codes 0xC0 to 0xD1 belong to the multimedia keys and are turned
    // into consumer usages through kConsumerUsages; 0xF1 to 0xF5 are the mouse buttons and the
    // wheel.
    std::uint8_t deviceCode;
    // A numbering of its own, not the button position. The two agree from 0 to 65; then Break
    // takes 66 here without having a button, so Insert is 67 here and 66 there. Left Ctrl is 99
    // here and 79 there. Values from 0x8001 up occur only on rows without a button.
    std::uint16_t listIndex;
    // Of the two Right Shift rows only 0x36 has a place; giving 0xB6 the same one would take
    // position 82 twice and stop the build.
    ButtonPlace button;
};

// The 157 keys that have a row, by slot. English names are UTF-8; the arrows
// are U+2191, U+2190, U+2192 and U+2193. Two rows describe Right Shift: 0x36,
// the one every search finds first, and 0xB6.
// clang-format off
constexpr RowSource kRows[] = {
    {0x01, "IDS_KEYBOARD_ESC", "Esc", 0x1B, 0x1B, 0x29, 37, {37, 1022, 0}},
    {0x02, "IDS_KEYBOARD_1", "1", 0x31, 0x31, 0x1E, 26, {26, 1030, 22}},
    {0x03, "IDS_KEYBOARD_2", "2", 0x32, 0x32, 0x1F, 27, {27, 1031, 23}},
    {0x04, "IDS_KEYBOARD_3", "3", 0x33, 0x33, 0x20, 28, {28, 1032, 24}},
    {0x05, "IDS_KEYBOARD_4", "4", 0x34, 0x34, 0x21, 29, {29, 1033, 25}},
    {0x06, "IDS_KEYBOARD_5", "5", 0x35, 0x35, 0x22, 30, {30, 1034, 26}},
    {0x07, "IDS_KEYBOARD_6", "6", 0x36, 0x36, 0x23, 31, {31, 1035, 27}},
    {0x08, "IDS_KEYBOARD_7", "7", 0x37, 0x37, 0x24, 32, {32, 1036, 28}},
    {0x09, "IDS_KEYBOARD_8", "8", 0x38, 0x38, 0x25, 33, {33, 1037, 29}},
    {0x0A, "IDS_KEYBOARD_9", "9", 0x39, 0x39, 0x26, 34, {34, 1038, 30}},
    {0x0B, "IDS_KEYBOARD_0", "0", 0x30, 0x30, 0x27, 35, {35, 1039, 31}},
    {0x0C, "IDS_KEYBOARD_MINUS", "-", 0xBD, 0xBD, 0x2D, 41, {41, 1040, 32}},
    {0x0D, "IDS_KEYBOARD_EQU", "=", 0xBB, 0xBB, 0x2E, 42, {42, 1041, 33}},
    {0x0E, "IDS_KEYBOARD_BS", "Backspace", 0x08, 0x08, 0x2A, 38, {38, 1043, 34}},
    {0x0F, "IDS_KEYBOARD_TAB", "Tab", 0x09, 0x09, 0x2B, 39, {39, 1056, 42}},
    {0x10, "IDS_KEYBOARD_Q", "Q", 0x51, 0x51, 0x14, 16, {16, 1044, 43}},
    {0x11, "IDS_KEYBOARD_W", "W", 0x57, 0x57, 0x1A, 22, {22, 1045, 44}},
    {0x12, "IDS_KEYBOARD_E", "E", 0x45, 0x45, 0x08, 4, {4, 1046, 45}},
    {0x13, "IDS_KEYBOARD_R", "R", 0x52, 0x52, 0x15, 17, {17, 1047, 46}},
    {0x14, "IDS_KEYBOARD_T", "T", 0x54, 0x54, 0x17, 19, {19, 1048, 47}},
    {0x15, "IDS_KEYBOARD_Y", "Y", 0x59, 0x59, 0x1C, 24, {24, 1049, 48}},
    {0x16, "IDS_KEYBOARD_U", "U", 0x55, 0x55, 0x18, 20, {20, 1050, 49}},
    {0x17, "IDS_KEYBOARD_I", "I", 0x49, 0x49, 0x0C, 8, {8, 1051, 50}},
    {0x18, "IDS_KEYBOARD_O", "O", 0x4F, 0x4F, 0x12, 14, {14, 1052, 51}},
    {0x19, "IDS_KEYBOARD_P", "P", 0x50, 0x50, 0x13, 15, {15, 1053, 52}},
    {0x1A, "IDS_KEYBOARD_SB1", "[", 0xDB, 0xDB, 0x2F, 43, {43, 1054, 53}},
    {0x1B, "IDS_KEYBOARD_SB2", "]", 0xDD, 0xDD, 0x30, 44, {44, 1055, 54}},
    {0x1C, "IDS_KEYBOARD_ENTER", "Enter", 0x0D, 0x0D, 0x28, 36, {36, 1070, 76}},
    {0x1D, "IDS_KEYBOARD_LCTRL", "Ctrl", 0xA2, 0xA2, 0xE0, 99, {79, 1083, 105}},
    {0x1E, "IDS_KEYBOARD_A", "A", 0x41, 0x41, 0x04, 0, {0, 1058, 64}},
    {0x1F, "IDS_KEYBOARD_S", "S", 0x53, 0x53, 0x16, 18, {18, 1059, 65}},
    {0x20, "IDS_KEYBOARD_D", "D", 0x44, 0x44, 0x07, 3, {3, 1060, 66}},
    {0x21, "IDS_KEYBOARD_F", "F", 0x46, 0x46, 0x09, 5, {5, 1061, 67}},
    {0x22, "IDS_KEYBOARD_G", "G", 0x47, 0x47, 0x0A, 6, {6, 1062, 68}},
    {0x23, "IDS_KEYBOARD_H", "H", 0x48, 0x48, 0x0B, 7, {7, 1063, 69}},
    {0x24, "IDS_KEYBOARD_J", "J", 0x4A, 0x4A, 0x0D, 9, {9, 1064, 70}},
    {0x25, "IDS_KEYBOARD_K", "K", 0x4B, 0x4B, 0x0E, 10, {10, 1065, 71}},
    {0x26, "IDS_KEYBOARD_L", "L", 0x4C, 0x4C, 0x0F, 11, {11, 1066, 72}},
    {0x27, "IDS_KEYBOARD_SEM", ";", 0xBA, 0xBA, 0x33, 46, {46, 1067, 73}},
    {0x28, "IDS_KEYBOARD_QUOT", "'", 0xDE, 0xDE, 0x34, 47, {47, 1068, 74}},
    {0x29, "IDS_KEYBOARD_AID1", "`", 0xC0, 0xC0, 0x35, 48, {48, 1029, 21}},
    {0x2A, "IDS_KEYBOARD_LSHIFT", "Shift", 0xA0, 0xA0, 0xE1, 100, {81, 1082, 84}},
    {0x2B, "IDS_KEYBOARD_AV", "\\", 0xDC, 0xDC, 0x31, 45, {45, 1042, 75}},
    {0x2C, "IDS_KEYBOARD_Z", "Z", 0x5A, 0x5A, 0x1D, 25, {25, 1071, 86}},
    {0x2D, "IDS_KEYBOARD_X", "X", 0x58, 0x58, 0x1B, 23, {23, 1072, 87}},
    {0x2E, "IDS_KEYBOARD_C", "C", 0x43, 0x43, 0x06, 2, {2, 1073, 88}},
    {0x2F, "IDS_KEYBOARD_V", "V", 0x56, 0x56, 0x19, 21, {21, 1074, 89}},
    {0x30, "IDS_KEYBOARD_B", "B", 0x42, 0x42, 0x05, 1, {1, 1075, 90}},
    {0x31, "IDS_KEYBOARD_N", "N", 0x4E, 0x4E, 0x11, 13, {13, 1076, 91}},
    {0x32, "IDS_KEYBOARD_M", "M", 0x4D, 0x4D, 0x10, 12, {12, 1077, 92}},
    {0x33, "IDS_KEYBOARD_COMMA", ",", 0xBC, 0xBC, 0x36, 49, {49, 1078, 93}},
    {0x34, "IDS_KEYBOARD_PER", ".", 0xBE, 0xBE, 0x37, 50, {50, 1079, 94}},
    {0x35, "IDS_KEYBOARD_VIR", "/", 0xBF, 0xBF, 0x38, 51, {51, 1080, 95}},
    {0x36, "IDS_KEYBOARD_RSHIFT", "Right Shift", 0xA1, 0xA1, 0xE5, 104, {82, 1081, 97}},
    {0x37, "IDS_KEYBOARD_S_AST", "Num *", 0x6A, 0x6A, 0x55, 81, {101, 1106, 40}},
    {0x38, "IDS_KEYBOARD_LALT", "Alt", 0xA4, 0xA4, 0xE2, 101, {83, 1085, 107}},
    {0x39, "IDS_KEYBOARD_SPACE", "Space", 0x20, 0x20, 0x2C, 40, {40, 1090, 111}},
    {0x3A, "IDS_KEYBOARD_CAPS", "Caps Lock", 0x14, 0x14, 0x39, 78, {77, 1069, 63}},
    {0x3B, "IDS_KEYBOARD_F1", "F1", 0x70, 0x70, 0x3A, 52, {52, 1010, 2}},
    {0x3C, "IDS_KEYBOARD_F2", "F2", 0x71, 0x71, 0x3B, 53, {53, 1011, 3}},
    {0x3D, "IDS_KEYBOARD_F3", "F3", 0x72, 0x72, 0x3C, 54, {54, 1012, 4}},
    {0x3E, "IDS_KEYBOARD_F4", "F4", 0x73, 0x73, 0x3D, 55, {55, 1013, 5}},
    {0x3F, "IDS_KEYBOARD_F5", "F5", 0x74, 0x74, 0x3E, 56, {56, 1014, 6}},
    {0x40, "IDS_KEYBOARD_F6", "F6", 0x75, 0x75, 0x3F, 57, {57, 1015, 7}},
    {0x41, "IDS_KEYBOARD_F7", "F7", 0x76, 0x76, 0x40, 58, {58, 1023, 8}},
    {0x42, "IDS_KEYBOARD_F8", "F8", 0x77, 0x77, 0x41, 59, {59, 1024, 9}},
    {0x43, "IDS_KEYBOARD_F9", "F9", 0x78, 0x78, 0x42, 60, {60, 1025, 10}},
    {0x44, "IDS_KEYBOARD_F10", "F10", 0x79, 0x79, 0x43, 61, {61, 1026, 11}},
    {0x45, "IDS_KEYBOARD_PAUSE", "Pause", 0x13, 0x13, 0x48, 65, {65, 1093, 16}},
    {0x46, "IDS_KEYBOARD_SCROLL", "Scroll Lock", 0x91, 0x91, 0x47, 77, {76, 1092, 15}},
    {0x47, "IDS_KEYBOARD_S_7", "Num 7", 0x67, 0x24, 0x5F, 91, {93, 1108, 59}},
    {0x48, "IDS_KEYBOARD_S_8", "Num 8", 0x68, 0x26, 0x60, 92, {94, 1109, 60}},
    {0x49, "IDS_KEYBOARD_S_9", "Num 9", 0x69, 0x21, 0x61, 93, {95, 1110, 61}},
    {0x4A, "IDS_KEYBOARD_S_MINUS", "Num -", 0x6D, 0x6D, 0x56, 82, {102, 1107, 41}},
    {0x4B, "IDS_KEYBOARD_S_4", "Num 4", 0x64, 0x25, 0x5C, 88, {90, 1112, 80}},
    {0x4C, "IDS_KEYBOARD_S_5", "Num 5", 0x65, 0x0C, 0x5D, 89, {91, 1113, 81}},
    {0x4D, "IDS_KEYBOARD_S_6", "Num 6", 0x66, 0x27, 0x5E, 90, {92, 1114, 82}},
    {0x4E, "IDS_KEYBOARD_S_PLUS", "Num +", 0x6B, 0x6B, 0x57, 83, {103, 1111, 62}},
    {0x4F, "IDS_KEYBOARD_S_1", "Num 1", 0x61, 0x23, 0x59, 85, {87, 1115, 101}},
    {0x50, "IDS_KEYBOARD_S_2", "Num 2", 0x62, 0x28, 0x5A, 86, {88, 1116, 102}},
    {0x51, "IDS_KEYBOARD_S_3", "Num 3", 0x63, 0x22, 0x5B, 87, {89, 1117, 103}},
    {0x52, "IDS_KEYBOARD_S_0", "Num 0", 0x60, 0x2D, 0x62, 94, {96, 1120, 123}},
    {0x53, "IDS_KEYBOARD_S_DEL", "Num .", 0x6E, 0x2E, 0x63, 95, {99, 1119, 124}},
    {0x54, "IDS_KEYBOARD_SYSREQ", "Sys Req", 0x2C, 0x2C, 0x00, 0x8012, kNoButton},
    {0x56, "IDS_KEYBOARD_K45", "K45", 0xE2, 0xE2, 0x64, 96, {104, 1199, 85}},
    {0x57, "IDS_KEYBOARD_F11", "F11", 0x7A, 0x7A, 0x44, 62, {62, 1027, 12}},
    {0x58, "IDS_KEYBOARD_F12", "F12", 0x7B, 0x7B, 0x45, 63, {63, 1028, 13}},
    {0x64, "", "F13", 0x7C, 0x7C, 0x00, 0x802C, kNoButton},
    {0x70, "IDS_KEYBOARD_ROMA", "ROMA (133)", 0xFF, 0xFF, 0x88, 0x8017, kNoButton},
    {0x71, "IDS_KEYBOARD_KL", "KL", 0xE9, 0xE9, 0x91, 0x8018, kNoButton},
    {0x72, "IDS_KEYBOARD_KR", "KR", 0xFF, 0xFF, 0x90, 0x8019, kNoButton},
    {0x73, "IDS_KEYBOARD_K56", "K56", 0xC1, 0xC1, 0x87, 97, {105, 1200, 96}},
    {0x79, "IDS_KEYBOARD_CHG", "CHG (132)", 0xFF, 0xFF, 0x8A, 0x8016, kNoButton},
    {0x7B, "IDS_KEYBOARD_N_CHG", "N-CHG (131)", 0xEB, 0xEB, 0x8B, 0x8015, kNoButton},
    {0x7D, "IDS_KEYBOARD_K14", "K14", 0xFF, 0xFF, 0x89, 0x8013, kNoButton},
    {0x7E, "IDS_KEYBOARD_K107", "K107", 0xC2, 0xC2, 0x85, 0x8014, kNoButton},
    {0x90, "MEDIA_PREV_TRACK_4", "Prev Track", 0xB1, 0xB1, 0xD0, 0x8020, kNoButton},
    {0x99, "MEDIA_Next_TRACK_5", "Next Track", 0xB0, 0xB0, 0xD1, 0x8021, kNoButton},
    {0x9C, "IDS_KEYBOARD_S_ENTER", "Num Enter", 0x0D, 0x0D, 0x58, 84, {98, 1118, 104}},
    {0x9D, "IDS_KEYBOARD_RCTRL", "Right Ctrl", 0xA3, 0xA3, 0xE4, 103, {80, 1089, 118}},
    {0xA0, "MEDIA_MUTE_8", "Mute", 0xAD, 0xAD, 0xCD, 0x8024, kNoButton},
    {0xA1, "MEDIA_CALC_17", "Calc", 0xB7, 0xB7, 0xC4, 0x801B, kNoButton},
    {0xA2, "MEDIA_PALY_PAUSE_2", "Play/Pause", 0xB3, 0xB3, 0xCE, 0x801E, kNoButton},
    {0xA4, "MEDIA_STOP_PALY_3", "Stop Play", 0xB2, 0xB2, 0xCF, 0x801F, kNoButton},
    {0xAE, "MEDIA_V_LOW_6", "V-", 0xAE, 0xAE, 0xC1, 0x8023, kNoButton},
    {0xB0, "MEDIA_V_ADD_7", "V+", 0xAF, 0xAF, 0xC0, 0x8022, kNoButton},
    {0xB2, "MEDIA_WWW_HOME_9", "WWW Home", 0xAC, 0xAC, 0xC7, 0x8025, kNoButton},
    {0xB5, "IDS_KEYBOARD_S_VIR", "Num /", 0x6F, 0x6F, 0x54, 80, {100, 1105, 39}},
    {0xB6, "IDS_KEYBOARD_RSHIFT", "Right Shift", 0xA1, 0xA1, 0xE5, 104, kNoButton},
    {0xB7, "IDS_KEYBOARD_PRINT", "Print Screen", 0x2C, 0x2C, 0x46, 64, {64, 1091, 14}},
    {0xB8, "IDS_KEYBOARD_RALT", "Right Alt", 0xA5, 0xA5, 0xE6, 105, {84, 1086, 115}},
    {0xC5, "IDS_KEYBOARD_NUM", "Num Lock", 0x90, 0x90, 0x53, 79, {97, 1104, 38}},
    {0xC6, "IDS_KEYBOARD_BREAK", "Break", 0x03, 0x03, 0x48, 66, kNoButton},
    {0xC7, "IDS_KEYBOARD_HOME", "Home", 0x24, 0x24, 0x4A, 69, {68, 1095, 36}},
    {0xC8, "IDS_KEYBOARD_UP", "\xE2\x86\x91", 0x26, 0x26, 0x52, 73, {72, 1103, 99}},
    {0xC9, "IDS_KEYBOARD_PAGE_UP", "Page Up", 0x21, 0x21, 0x4B, 71, {70, 1096, 37}},
    {0xCB, "IDS_KEYBOARD_LEFT", "\xE2\x86\x90", 0x25, 0x25, 0x50, 75, {74, 1100, 119}},
    {0xCD, "IDS_KEYBOARD_RIGHT", "\xE2\x86\x92", 0x27, 0x27, 0x4F, 76, {75, 1102, 121}},
    {0xCF, "IDS_KEYBOARD_END", "End", 0x23, 0x23, 0x4D, 70, {69, 1098, 57}},
    {0xD0, "IDS_KEYBOARD_DOWN", "\xE2\x86\x93", 0x28, 0x28, 0x51, 74, {73, 1101, 120}},
    {0xD1, "IDS_KEYBOARD_PAGE_DOWN", "Page Down", 0x22, 0x22, 0x4E, 72, {71, 1099, 58}},
    {0xD2, "IDS_KEYBOARD_INSERT", "Insert", 0x2D, 0x2D, 0x49, 67, {66, 1094, 35}},
    {0xD3, "IDS_KEYBOARD_DELETE", "Delete", 0x2E, 0x2E, 0x4C, 68, {67, 1097, 56}},
    {0xDB, "IDS_KEYBOARD_LWIN", "Win", 0x5B, 0x5B, 0xE3, 102, {85, 1084, 106}},
    {0xDC, "IDS_KEYBOARD_RWIN", "Right Win", 0x5C, 0x5C, 0xE7, 106, {86, 1087, kNoLed}},
    {0xDD, "IDS_KEYBOARD_APP", "App", 0x5D, 0x5D, 0x65, 98, {78, 1088, 117}},
    {0xDE, "IDS_KEYBOARD_POWER", "Power", 0xFF, 0xFF, 0x81, 0x8001, kNoButton},
    {0xDF, "IDS_KEYBOARD_SLEEP", "Sleep", 0x5F, 0x5F, 0x82, 0x8002, kNoButton},
    {0xE1, "IDS_KEYBOARD_ROLL_UP", "Roll Up", 0xD1, 0xD1, 0xF4, 111, kNoButton},
    {0xE2, "IDS_KEYBOARD_ROLL_DOWN", "Roll Down", 0xD2, 0xD2, 0xF5, 112, kNoButton},
    {0xE3, "IDS_KEYBOARD_WAKE", "Wake", 0xFF, 0xFF, 0x83, 0x8003, kNoButton},
    {0xE5, "MEDIA_WWW_SEARCH_15", "WWW Search", 0xAA, 0xAA, 0xC6, 0x802B, kNoButton},
    {0xE6, "MEDIA_WWW_FAVORITE_14", "WWW Favorite", 0xAB, 0xAB, 0xCC, 0x802A, kNoButton},
    {0xE7, "MEDIA_WWW_REFRESH_10", "WWW Refresh", 0xA8, 0xA8, 0xCB, 0x8026, kNoButton},
    {0xE8, "MEDIA_WWW_STOP_11", "WWW Stop", 0xA9, 0xA9, 0xCA, 0x8027, kNoButton},
    {0xE9, "MEDIA_WWW_FORWARD_13", "WWW Forward", 0xA7, 0xA7, 0xC9, 0x8029, kNoButton},
    {0xEA, "MEDIA_WWW_BACK_12", "WWW Back", 0xA6, 0xA6, 0xC8, 0x8028, kNoButton},
    {0xEB, "MEDIA_MY_PC_16", "My PC", 0xB6, 0xB6, 0xC5, 0x801A, kNoButton},
    {0xEC, "MEDIA_MAIL_18", "Mail", 0xB4, 0xB4, 0xC3, 0x801C, kNoButton},
    {0xED, "MEDIA_PALYER_1", "Media Player", 0xB5, 0xB5, 0xC2, 0x801D, kNoButton},
    {0xEE, "IDS_KEYBOARD_MOU_PANLEFT", "Pan Left", 0x88, 0x88, 0x00, 0x8005, kNoButton},
    {0xEF, "IDS_KEYBOARD_MOU_PANRIGHT", "Pan Right", 0x89, 0x89, 0x00, 0x8006, kNoButton},
    {0xF0, "IDS_KEYBOARD_MOU_DBCLICK", "Double Click", 0x8A, 0x8A, 0x00, 0x8004, kNoButton},
    {0xF1, "IDS_KEYBOARD_MOU_LEFT", "Left Button", 0x01, 0x01, 0xF1, 108, kNoButton},
    {0xF2, "IDS_KEYBOARD_MOU_RIGHT", "Right Button", 0x02, 0x02, 0xF2, 109, kNoButton},
    {0xF3, "IDS_KEYBOARD_MOU_MIDDLE", "Middle Button", 0x04, 0x04, 0xF3, 110, kNoButton},
    {0xF4, "IDS_KEYBOARD_FUNC_ZOOMOUT", "Zoom-", 0x8B, 0x8B, 0xD2, 0x8007, kNoButton},
    {0xF5, "IDS_KEYBOARD_FUNC_ZOOMIN", "Zoom+", 0x8C, 0x8C, 0xD3, 0x8008, kNoButton},
    {0xF6, "IDS_KEYBOARD_FUNC_COPY", "Copy", 0x97, 0x97, 0x00, 0x8009, kNoButton},
    {0xF7, "IDS_KEYBOARD_FUNC_CUT", "Cut", 0x98, 0x98, 0x00, 0x800A, kNoButton},
    {0xF8, "IDS_KEYBOARD_FUNC_PASTE", "Paste", 0x99, 0x99, 0x00, 0x800B, kNoButton},
    {0xF9, "IDS_KEYBOARD_FUNC_MINI", "Minimize", 0x9A, 0x9A, 0x00, 0x800C, kNoButton},
    {0xFA, "IDS_KEYBOARD_FUNC_MAXI", "Maximize", 0x9B, 0x9B, 0x00, 0x800D, kNoButton},
    {0xFB, "IDS_KEYBOARD_FUNC_WORD", "Word", 0x9C, 0x9C, 0xD4, 0x800E, kNoButton},
    {0xFC, "IDS_KEYBOARD_FUNC_EXCEL", "Excel", 0x9D, 0x9D, 0xD5, 0x800F, kNoButton},
    {0xFD, "IDS_KEYBOARD_FUNC_POWERPOINT", "PowerPoint", 0x9E, 0x9E, 0x00, 0x8010, kNoButton},
    {0xFE, "IDS_KEYBOARD_FUNC_CALENDAR", "Calendar", 0x9F, 0x9F, 0x00, 0x8011, kNoButton},
};
// clang-format on
static_assert(std::size(kRows) == 157);

// Must equal both the number of rows with a button and the array size in keyButtonTable()'s return
// type. Adding a button means raising this count and giving the new row the next free position.
constexpr std::size_t kButtonCount = 106;

// The rule of keyCodeFromSlot, usable while the tables are built.
constexpr KeyCode codeOfSlot(std::uint8_t slot) {
    // Slot 0x1E stays 0x1E, while 0x9D becomes 0x11D, the right Ctrl code in kModifierKeys. The
    // sum is formed as an int, so it does not wrap at 8 bits.
    return slot < 0x80 ? slot : static_cast<KeyCode>(slot + 0x80);
}

// Places each row at its slot number, so the order of kRows does not matter. Slots without a row
// keep an empty KeyInfo, and callers that index the table by slot must expect those.
constexpr std::array<KeyInfo, 256> buildKeyInfo() {
    std::array<KeyInfo, 256> table{};
    std::array<bool, 256> seen{};
    for (const RowSource& row : kRows) {
        if (seen[row.slot]) {
            // Reached while a constexpr table is being built, a throw is a compile error and not
            // an exception at run time. Without the check the later of two rows would silently
            // replace the earlier one.
            throw std::logic_error("two rows for one slot");
        }
        seen[row.slot] = true;
        // KeyInfo takes its fields in another order than RowSource, so a new field has to be
        // matched by position here.
        table[row.slot] =
            KeyInfo{row.vk, row.listIndex, row.englishName, row.vkAlt, row.deviceCode, row.nameKey};
    }
    return table;
}

// Collects the rows that have a button and sorts them by position. The row of A, {0, 1058, 64},
// becomes entry 0 with control 1058, key code 0x1E and LED 64. The checks together prove that each
// of the 106 positions is filled exactly once.
constexpr std::array<KeyButton, kButtonCount> buildKeyButtons() {
    std::array<KeyButton, kButtonCount> buttons{};
    std::array<bool, kButtonCount> placed{};
    for (const RowSource& row : kRows) {
        const ButtonPlace& b = row.button;
        // Has to come before the range check below, which tests only the upper end and then uses
        // the position as an index.
        if (b.position < 0) {
            continue;
        }
        // The range is tested first, so `placed` is not read beyond its end.
        if (b.position >= static_cast<int>(kButtonCount) || placed[b.position]) {
            throw std::logic_error("button position out of range or taken twice");
        }
        placed[b.position] = true;
        // The table stores the key code and not the slot: right Ctrl's entry at position 80 holds
        // 0x11D, from slot 0x9D. refreshKeyButtons turns it back into a slot.
        buttons[b.position] = KeyButton{b.controlId, codeOfSlot(row.slot), b.led};
    }
    // A gap would leave an entry with no real control or key, which the loops over all buttons
    // would then treat as a button.
    for (bool p : placed) {
        if (!p) {
            throw std::logic_error("a button position without a key");
        }
    }
    return buttons;
}

// Each virtual key finds the first row (from slot 0) that carries it, except:
// Enter is the main Enter, VK_SNAPSHOT is Print Screen rather than Sys Req;
// the generic modifiers are the left keys; 0xFF ("no virtual key") and the
// codes that only stand for functions without a key (mouse buttons, the
// private mouse and office codes) find nothing; the private codes of Zoom-,
// Zoom+, Word and Excel (0x8B, 0x8C, 0x9C, 0x9D) go to the slots numbered like
// their device codes, 0xD2–0xD5 — Insert, Delete and two empty rows.
constexpr std::array<std::uint8_t, 256> buildVkSlots(const std::array<KeyInfo, 256>& rows) {
    // Everything starts at 0, the value for "no slot", so virtual keys that no row carries find
    // nothing.
    std::array<std::uint8_t, 256> slots{};
    // Going down from 255 makes the lowest slot the last one written, and so the one that stays.
    // For 0x0D, slot 0x9C (Num Enter) is written first and 0x1C (Enter) replaces it. The fixed
    // assignments below must follow this loop, which would otherwise overwrite them.
    for (int slot = 255; slot > 0; --slot) {
        if (!rows[slot].englishName.empty()) {
            slots[rows[slot].vk] = static_cast<std::uint8_t>(slot);
        }
    }
    slots[0x00] = 0;
    // The loop leaves 0x70 here, the lowest of the rows that carry 0xFF.
    slots[0xFF] = 0;
    slots[0x0D] = 0x1C;
    // Needed because the loop ends with Sys Req, whose slot 0x54 is lower than Print Screen's
    // 0xB7.
    slots[0x2C] = 0xB7;
    slots[0xA1] = 0x36;
    // VK_SHIFT, VK_CONTROL and VK_MENU stand in no row, so without these three lines the generic
    // modifiers would find no key.
    slots[0x10] = 0x2A;
    slots[0x11] = 0x1D;
    slots[0x12] = 0x38;
    // Only the way from virtual key to slot is cut; the rows keep their vk. The wheel codes 0xD1
    // and 0xD2 are not in the list and still lead to Roll Up and Roll Down.
    for (int vk : {0x01, 0x02, 0x04, 0x88, 0x89, 0x8A, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9E, 0x9F}) {
        slots[vk] = 0;
    }
    // These four replace the slots the loop found, 0xF4, 0xF5, 0xFB and 0xFC. Slot 0xD2 can
    // therefore be reached from 0x8B as well as from Insert's own 0x2D.
    slots[0x8B] = 0xD2;
    slots[0x8C] = 0xD3;
    slots[0x9C] = 0xD4;
    slots[0x9D] = 0xD5;
    return slots;
}

// All three tables are computed by the compiler, so they are ready before any code runs and need
// no lock. kKeyInfo must stand before kVkSlots, which is built from it.
constexpr std::array<KeyInfo, 256> kKeyInfo = buildKeyInfo();
constexpr std::array<KeyButton, kButtonCount> kKeyButtons = buildKeyButtons();
constexpr std::array<std::uint8_t, 256> kVkSlots = buildVkSlots(kKeyInfo);

// HID Consumer usages of device codes 0xC0–0xD1, in device-code order.
constexpr std::array<std::uint16_t, 32> kConsumerUsages{
    0x0E9, 0x0EA, 0x183, 0x18A, 0x192, 0x194, 0x221, 0x223, 0x224,
    0x225, 0x226, 0x227, 0x22A, 0x0E2, 0x0CD, 0x0B7, 0x0B6, 0x0B5,
};

// G1–G5, then G6–G9.
constexpr std::array<int, 9> kGKeyButtons{1000, 1001, 1002, 1003, 1004, 1140, 1141, 1142, 1143};

}  // namespace

// Indexed by slot, 0 to 255. An empty English name marks a slot without a key.
const std::array<KeyInfo, 256>& keyInfoTable() {
    return kKeyInfo;
}

// Indexed by virtual key; 0 means that no key was found, so test for it before using the result as
// a slot.
const std::array<std::uint8_t, 256>& vkSlotTable() {
    return kVkSlots;
}

// Indexed by device code minus 0xC0: Mute has 0xCD, so entry 13 gives 0x0E2. Entries 18 to 31 are
// 0, so a code from 0xD2 to 0xDF gets no usage.
const std::array<std::uint16_t, 32>& consumerUsageTable() {
    return kConsumerUsages;
}

// The index is the loop position and not the slot; a key's record is found through the entry's key
// code.
const std::array<KeyButton, 106>& keyButtonTable() {
    return kKeyButtons;
}

// Entry n belongs to slot kGKeySlotA + n in bank A and kGKeySlotB + n in bank B. keySlotName uses
// the size of this table to split the 18 G-key slots into banks, so it must stay equal to the
// distance between the two, 9.
const std::array<int, 9>& gKeyButtonTable() {
    return kGKeyButtons;
}

}  // namespace tavrinex::model
