#pragma once
// The constant tables of the lighting preview: where the keys sit, the orders
// in which the effects walk them, the colour wheels and the brightness curves.
// Keys are main-window control ids; 0 marks an empty cell.

#include <array>
#include <cstddef>
#include <cstdint>

#include "lighting/colour.h"

namespace tavrinex::lighting {

inline constexpr int kGridColumns = 23;
inline constexpr int kGridRows = 6;
// Keys that carry a light: the distinct ids of the grid.
inline constexpr std::size_t kLitKeyCount = 106;

using GridRow = std::array<int, kGridColumns>;

namespace detail {
// A grid row; a row of the wrong width does not compile.
template <std::size_t N>
constexpr GridRow gridRow(const int (&cells)[N]) {
    static_assert(N == kGridColumns);
    GridRow row{};
    for (std::size_t i = 0; i < N; ++i) {
        row[i] = cells[i];
    }
    return row;
}
}  // namespace detail

// The keyboard as rows of cells, left to right. A key filling two cells
// appears in both.
inline constexpr std::array<GridRow, kGridRows> kPreviewGrid{
    detail::gridRow({0,    0,    1022, 1010, 1011, 1012, 1013, 0, 1014, 1015, 1023, 1024,
                     1025, 1026, 1027, 1028, 1091, 1092, 1093, 0, 0,    0,    0}),
    detail::gridRow({0,    1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037, 1038, 1039,
                     1040, 1041, 1043, 1043, 1094, 1095, 1096, 1104, 1105, 1106, 1107}),
    detail::gridRow({0,    1056, 1044, 1045, 1046, 1047, 1048, 1049, 1050, 1051, 1052, 1053,
                     1054, 1055, 1070, 1070, 1097, 1098, 1099, 1108, 1109, 1110, 0}),
    detail::gridRow({0,    1069, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067,
                     1068, 1042, 0,    0,    0,    0,    0,    1112, 1113, 1114, 1111}),
    detail::gridRow({1082, 1199, 1071, 1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080,
                     1200, 0,    1081, 1081, 0,    1103, 0,    1115, 1116, 1117, 1118}),
    detail::gridRow({1083, 1084, 1085, 0,    0,    0,    1090, 0,    0,    1086, 1086, 1174,
                     1088, 0,    1089, 1089, 1100, 1101, 1102, 1120, 1120, 1119, 0}),
};

// The keys from the top right round the edge inwards. Every per-key state of
// the fading effects is indexed by a position in this list.
inline constexpr auto kSpiralOrder = std::to_array<int>(
    {1093, 1092, 1091, 1028, 1027, 1026, 1025, 1024, 1023, 1015, 1014, 1013, 1012, 1011, 1010, 1022,
     1029, 1056, 1069, 1082, 1083, 1084, 1085, 1090, 1086, 1174, 1088, 1089, 1100, 1101, 1102, 1120,
     1119, 1118, 1111, 1107, 1106, 1105, 1104, 1096, 1095, 1094, 1043, 1041, 1040, 1039, 1038, 1037,
     1036, 1035, 1034, 1033, 1032, 1031, 1030, 1044, 1058, 1199, 1071, 1072, 1073, 1074, 1075, 1076,
     1077, 1078, 1079, 1080, 1200, 1081, 1103, 1115, 1116, 1117, 1114, 1110, 1109, 1108, 1099, 1098,
     1097, 1070, 1055, 1054, 1053, 1052, 1051, 1050, 1049, 1048, 1047, 1046, 1045, 1059, 1060, 1061,
     1062, 1063, 1064, 1065, 1066, 1067, 1068, 1042, 1112, 1113});
static_assert(kSpiralOrder.size() == kLitKeyCount);

namespace detail {

// The rising and falling halves of one colour component across a segment
// of the colour wheel.
inline constexpr auto kRisingRamp = std::to_array<std::uint8_t>(
    {1,  3,  5,  7,   10,  14,  18,  22,  26,  32,  38,  44,  50,  57,  65,  73,
     81, 89, 99, 109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255});
static_assert(kRisingRamp.size() == 32);
inline constexpr auto kFallingRamp = std::to_array<std::uint8_t>(
    {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
     69,  61,  53,  47,  41,  35,  29,  24,  20,  16,  12,  8,   6,   4,  2,  0});
static_assert(kFallingRamp.size() == 32);
// The rising half of the wave.
inline constexpr auto kWaveRamp = std::to_array<std::uint8_t>(
    {22,  24,  27,  30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,
     77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
     158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255});
static_assert(kWaveRamp.size() == 48);
// The dim start of a breath, before it rises along the wave.
inline constexpr auto kBreathStart =
    std::to_array<std::uint8_t>({3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20});
static_assert(kBreathStart.size() == 16);
// A pulse: a fast rise, a slow fall, then darkness up to entry 128.
inline constexpr auto kPulseShape = std::to_array<std::uint8_t>(
    {0,   4,   8,   14,  22,  33,  45,  61,  77,  94,  114, 134, 158, 182, 206, 234,
     255, 248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182, 176, 170, 164, 158,
     152, 146, 140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,  81,  77,
     73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,
     20,  18,  16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1});
static_assert(kPulseShape.size() == 80);

// Six segments of 32: red to yellow, yellow to green, green to cyan, cyan to
// blue, blue to magenta, magenta to red.
constexpr std::array<Colour, 192> buildColourWheel() {
    std::array<Colour, 192> wheel{};
    for (std::size_t j = 0; j < 32; ++j) {
        const std::uint8_t up = kRisingRamp[j];
        const std::uint8_t down = kFallingRamp[j];
        wheel[j] = makeColour(255, up, 0);
        wheel[32 + j] = makeColour(down, 255, 0);
        wheel[64 + j] = makeColour(0, 255, up);
        wheel[96 + j] = makeColour(0, down, 255);
        wheel[128 + j] = makeColour(up, 0, 255);
        wheel[160 + j] = makeColour(255, 0, down);
    }
    return wheel;
}

}  // namespace detail

inline constexpr std::array<Colour, 192> kColourWheel = detail::buildColourWheel();

// The colour wheel indexed by a byte: its first 64 entries repeat at the end.
inline constexpr std::array<Colour, 256> kExtendedWheel = [] {
    std::array<Colour, 256> wheel{};
    for (std::size_t i = 0; i < wheel.size(); ++i) {
        wheel[i] = kColourWheel[i % kColourWheel.size()];
    }
    return wheel;
}();

// Brightness levels 0–255: up the ramp, then down it again.
inline constexpr std::array<std::uint8_t, 96> kWaveCurve = [] {
    std::array<std::uint8_t, 96> curve{};
    for (std::size_t i = 0; i < 48; ++i) {
        curve[i] = detail::kWaveRamp[i];
        curve[95 - i] = detail::kWaveRamp[i];
    }
    return curve;
}();

// A slow breath: the dim start and the wave ramp up, then the same way down.
inline constexpr std::array<std::uint8_t, 128> kBreathCurve = [] {
    std::array<std::uint8_t, 128> curve{};
    for (std::size_t i = 0; i < 16; ++i) {
        curve[i] = detail::kBreathStart[i];
    }
    for (std::size_t i = 0; i < 48; ++i) {
        curve[16 + i] = detail::kWaveRamp[i];
    }
    for (std::size_t i = 0; i < 64; ++i) {
        curve[127 - i] = curve[i];
    }
    return curve;
}();

// Entries 0–128: an index that walks past 127 may land on 128 before it wraps.
inline constexpr std::array<std::uint8_t, 129> kPulseCurve = [] {
    std::array<std::uint8_t, 129> curve{};
    for (std::size_t i = 0; i < detail::kPulseShape.size(); ++i) {
        curve[i] = detail::kPulseShape[i];
    }
    return curve;
}();

// The twinkle's pick order: positions in kSpiralOrder.
inline constexpr auto kTwinkleOrder = std::to_array<std::uint8_t>(
    {88, 24, 101, 57, 16, 69, 35,  34, 36, 51, 78, 18,  12,  66, 97, 9,  33, 41, 55, 52, 48, 95,
     77, 70, 10,  23, 39, 3,  102, 17, 65, 22, 31, 4,   85,  76, 15, 60, 54, 21, 83, 94, 6,  61,
     49, 20, 5,   14, 68, 98, 71,  27, 81, 1,  0,  87,  46,  75, 37, 73, 32, 79, 8,  29, 72, 56,
     44, 99, 13,  47, 42, 93, 91,  80, 86, 89, 43, 28,  58,  59, 38, 53, 2,  62, 64, 90, 96, 74,
     92, 40, 25,  26, 7,  30, 50,  84, 45, 67, 19, 103, 100, 82, 11, 63, 0,  0});
static_assert(kTwinkleOrder.size() == kLitKeyCount);

// The typing demonstration: the keys struck together on each of 20 ticks
// (0 = none), then the pairs struck one after the other.
inline constexpr std::size_t kTypingRowCount = 20;
inline constexpr std::size_t kTypingRowWidth = 6;
inline constexpr std::array<std::array<int, kTypingRowWidth>, kTypingRowCount> kTypingRows{{
    {1022, 1118, 0, 0, 0, 0},
    {1010, 1119, 0, 0, 0, 0},
    {1011, 1120, 0, 0, 0, 0},
    {1012, 1102, 1029, 1118, 0, 0},
    {1013, 1101, 1030, 1117, 0, 0},
    {1014, 1100, 1031, 1116, 0, 0},
    {1015, 1089, 1032, 1115, 1056, 1111},
    {1023, 1088, 1033, 1103, 1044, 1114},
    {1024, 1174, 1034, 1081, 1045, 1113},
    {1025, 1086, 1035, 1200, 1046, 1112},
    {1041, 1078, 1036, 1080, 1047, 0},
    {1055, 1065, 1037, 1079, 1048, 1042},
    {1068, 1051, 1038, 1078, 1049, 1070},
    {1080, 1038, 1039, 1065, 1050, 1068},
    {1079, 1039, 1053, 1051, 1051, 1067},
    {1078, 1040, 1066, 1038, 1052, 1066},
    {1065, 1041, 1065, 1039, 1053, 1065},
    {1051, 1055, 1051, 1053, 1054, 0},
    {1038, 1068, 0, 1066, 0, 0},
    {1039, 1080, 0, 0, 0, 0},
}};
inline constexpr std::size_t kTypingPairCount = 16;
inline constexpr std::array<std::array<int, 2>, kTypingPairCount> kTypingPairs{{
    {1038, 1080},
    {1039, 1079},
    {1040, 1078},
    {1041, 1065},
    {1055, 1051},
    {1068, 1038},
    {1080, 1039},
    {1079, 1040},
    {1078, 1041},
    {1065, 1055},
    {1051, 1068},
    {1052, 1067},
    {1053, 1066},
    {1054, 1052},
    {1067, 1053},
    {1066, 1054},
}};

// Rings of keys round key 1052, innermost first (0 = none).
inline constexpr std::size_t kRingCount = 12;
inline constexpr std::size_t kRingWidth = 12;
inline constexpr std::array<std::array<int, kRingWidth>, kRingCount> kRingTable{{
    {1052},
    {1038, 1051, 1065, 1066, 1053, 1039},
    {1024, 1037, 1050, 1064, 1077, 1078, 1079, 1067, 1054, 1040},
    {1023, 1036, 1049, 1063, 1076, 1086, 1080, 1068, 1055, 1041, 1025},
    {1015, 1035, 1048, 1062, 1075, 1174, 1200, 1070, 1042, 1043, 1026, 1027},
    {1014, 1034, 1047, 1061, 1074, 1090, 1088, 1081, 1089, 1097, 1094, 1028},
    {1013, 1033, 1046, 1060, 1073, 1100, 1103, 1098, 1095, 1091},
    {1012, 1032, 1045, 1059, 1072, 1101, 1102, 1099, 1096, 1093, 1092},
    {1011, 1031, 1044, 1058, 1071, 1085, 1115, 1112, 1108, 1104},
    {1010, 1030, 1056, 1069, 1199, 1084, 1120, 1116, 1113, 1109, 1105},
    {1022, 1029, 1083, 1119, 1117, 1114, 1110, 1106, 1082},
    {1118, 1111, 1107},
}};

// The tables translated into indexes: the button of previewButtonIds() and
// the position in kSpiralOrder of every cell and listed key, so that a tick
// only looks up and paints. −1 marks an empty cell or entry.
struct PreviewKeyIndex {
    std::array<std::array<std::int16_t, kGridColumns>, kGridRows> cellButton{};
    std::array<std::array<std::int16_t, kGridColumns>, kGridRows> cellSpiral{};
    std::array<std::int16_t, kLitKeyCount> spiralButton{};
    std::array<std::array<std::int16_t, kRingWidth>, kRingCount> ringButtons{};
    std::array<std::array<std::int16_t, kTypingRowWidth>, kTypingRowCount> typingRowSpirals{};
    std::array<std::array<std::int16_t, 2>, kTypingPairCount> typingPairSpirals{};
};
const PreviewKeyIndex& previewKeyIndex();

// Position of a key in kSpiralOrder; −1 for a key without a light.
constexpr int spiralPosition(int controlId) {
    for (std::size_t k = 0; k < kSpiralOrder.size(); ++k) {
        if (kSpiralOrder[k] == controlId) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

}  // namespace tavrinex::lighting
