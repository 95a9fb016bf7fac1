// Linux key events as Windows key messages. Each evdev code maps to the
// virtual key a US layout gives the key and to its set-1 make code, bit 8
// set for the E0 prefix. Codes 1–88 of the main block equal their set-1
// make codes; the rest follow the published evdev ↔ set-1 correspondence,
// with Windows' conventions where they differ: Pause is the plain 0x45 (its
// E1 sequence ends in 45) and Num Lock the extended 0x145.
#include "platform/linux_key_events.h"

#include <linux/input-event-codes.h>

#include <array>
#include <stdexcept>

namespace tavrinex::platform {

namespace {

// Windows virtual-key codes (letters and digits are their upper-case
// characters).
namespace vk {
enum VirtualKey : std::uint8_t {
    kBack = 0x08,
    kTab = 0x09,
    kClear = 0x0C,
    kReturn = 0x0D,
    kPause = 0x13,
    kCapital = 0x14,
    kEscape = 0x1B,
    kSpace = 0x20,
    kPrior = 0x21,
    kNext = 0x22,
    kEnd = 0x23,
    kHome = 0x24,
    kLeft = 0x25,
    kUp = 0x26,
    kRight = 0x27,
    kDown = 0x28,
    kSnapshot = 0x2C,
    kInsert = 0x2D,
    kDelete = 0x2E,
    kLWin = 0x5B,
    kRWin = 0x5C,
    kApps = 0x5D,
    kSleep = 0x5F,
    kNumpad0 = 0x60,
    kMultiply = 0x6A,
    kAdd = 0x6B,
    kSubtract = 0x6D,
    kDecimal = 0x6E,
    kDivide = 0x6F,
    kF1 = 0x70,
    kF13 = 0x7C,
    kNumLock = 0x90,
    kScroll = 0x91,
    kLShift = 0xA0,
    kRShift = 0xA1,
    kLControl = 0xA2,
    kRControl = 0xA3,
    kLMenu = 0xA4,
    kRMenu = 0xA5,
    kBrowserBack = 0xA6,
    kBrowserForward = 0xA7,
    kBrowserRefresh = 0xA8,
    kBrowserStop = 0xA9,
    kBrowserSearch = 0xAA,
    kBrowserFavorites = 0xAB,
    kBrowserHome = 0xAC,
    kVolumeMute = 0xAD,
    kVolumeDown = 0xAE,
    kVolumeUp = 0xAF,
    kMediaNextTrack = 0xB0,
    kMediaPrevTrack = 0xB1,
    kMediaStop = 0xB2,
    kMediaPlayPause = 0xB3,
    kLaunchMail = 0xB4,
    kLaunchMediaSelect = 0xB5,
    kLaunchApp1 = 0xB6,
    kLaunchApp2 = 0xB7,
    kOem1 = 0xBA,
    kOemPlus = 0xBB,
    kOemComma = 0xBC,
    kOemMinus = 0xBD,
    kOemPeriod = 0xBE,
    kOem2 = 0xBF,
    kOem3 = 0xC0,
    kAbntC1 = 0xC1,
    kAbntC2 = 0xC2,
    kOem4 = 0xDB,
    kOem5 = 0xDC,
    kOem6 = 0xDD,
    kOem7 = 0xDE,
    kOem102 = 0xE2,
    kOemReset = 0xE9,
    kOemPa1 = 0xEB,
    // What Windows' layouts give a key that has a scan code but no virtual key;
    // the key tables read the key from its scan code alone then.
    kNone = 0xFF,
};
}  // namespace vk

constexpr std::uint16_t kE0 = 0x100;

struct Mapping {
    std::uint16_t evdev;
    std::uint8_t vk;
    std::uint16_t scanCode;
    // The numeric pad's virtual key with Num Lock off; 0: the same as vk.
    std::uint8_t vkNumLockOff = 0;
};

constexpr Mapping kMappings[] = {
    // Main block.
    {KEY_ESC, vk::kEscape, 0x01},
    {KEY_1, '1', 0x02},
    {KEY_2, '2', 0x03},
    {KEY_3, '3', 0x04},
    {KEY_4, '4', 0x05},
    {KEY_5, '5', 0x06},
    {KEY_6, '6', 0x07},
    {KEY_7, '7', 0x08},
    {KEY_8, '8', 0x09},
    {KEY_9, '9', 0x0A},
    {KEY_0, '0', 0x0B},
    {KEY_MINUS, vk::kOemMinus, 0x0C},
    {KEY_EQUAL, vk::kOemPlus, 0x0D},
    {KEY_BACKSPACE, vk::kBack, 0x0E},
    {KEY_TAB, vk::kTab, 0x0F},
    {KEY_Q, 'Q', 0x10},
    {KEY_W, 'W', 0x11},
    {KEY_E, 'E', 0x12},
    {KEY_R, 'R', 0x13},
    {KEY_T, 'T', 0x14},
    {KEY_Y, 'Y', 0x15},
    {KEY_U, 'U', 0x16},
    {KEY_I, 'I', 0x17},
    {KEY_O, 'O', 0x18},
    {KEY_P, 'P', 0x19},
    {KEY_LEFTBRACE, vk::kOem4, 0x1A},
    {KEY_RIGHTBRACE, vk::kOem6, 0x1B},
    {KEY_ENTER, vk::kReturn, 0x1C},
    {KEY_LEFTCTRL, vk::kLControl, 0x1D},
    {KEY_A, 'A', 0x1E},
    {KEY_S, 'S', 0x1F},
    {KEY_D, 'D', 0x20},
    {KEY_F, 'F', 0x21},
    {KEY_G, 'G', 0x22},
    {KEY_H, 'H', 0x23},
    {KEY_J, 'J', 0x24},
    {KEY_K, 'K', 0x25},
    {KEY_L, 'L', 0x26},
    {KEY_SEMICOLON, vk::kOem1, 0x27},
    {KEY_APOSTROPHE, vk::kOem7, 0x28},
    {KEY_GRAVE, vk::kOem3, 0x29},
    {KEY_LEFTSHIFT, vk::kLShift, 0x2A},
    {KEY_BACKSLASH, vk::kOem5, 0x2B},
    {KEY_Z, 'Z', 0x2C},
    {KEY_X, 'X', 0x2D},
    {KEY_C, 'C', 0x2E},
    {KEY_V, 'V', 0x2F},
    {KEY_B, 'B', 0x30},
    {KEY_N, 'N', 0x31},
    {KEY_M, 'M', 0x32},
    {KEY_COMMA, vk::kOemComma, 0x33},
    {KEY_DOT, vk::kOemPeriod, 0x34},
    {KEY_SLASH, vk::kOem2, 0x35},
    {KEY_RIGHTSHIFT, vk::kRShift, 0x36},
    {KEY_LEFTALT, vk::kLMenu, 0x38},
    {KEY_SPACE, vk::kSpace, 0x39},
    {KEY_CAPSLOCK, vk::kCapital, 0x3A},
    {KEY_F1, vk::kF1 + 0, 0x3B},
    {KEY_F2, vk::kF1 + 1, 0x3C},
    {KEY_F3, vk::kF1 + 2, 0x3D},
    {KEY_F4, vk::kF1 + 3, 0x3E},
    {KEY_F5, vk::kF1 + 4, 0x3F},
    {KEY_F6, vk::kF1 + 5, 0x40},
    {KEY_F7, vk::kF1 + 6, 0x41},
    {KEY_F8, vk::kF1 + 7, 0x42},
    {KEY_F9, vk::kF1 + 8, 0x43},
    {KEY_F10, vk::kF1 + 9, 0x44},
    {KEY_F11, vk::kF1 + 10, 0x57},
    {KEY_F12, vk::kF1 + 11, 0x58},
    {KEY_F13, vk::kF13 + 0, 0x64},
    {KEY_F14, vk::kF13 + 1, 0x65},
    {KEY_F15, vk::kF13 + 2, 0x66},
    {KEY_F16, vk::kF13 + 3, 0x67},
    {KEY_F17, vk::kF13 + 4, 0x68},
    {KEY_F18, vk::kF13 + 5, 0x69},
    {KEY_F19, vk::kF13 + 6, 0x6A},
    {KEY_F20, vk::kF13 + 7, 0x6B},
    {KEY_F21, vk::kF13 + 8, 0x6C},
    {KEY_F22, vk::kF13 + 9, 0x6D},
    {KEY_F23, vk::kF13 + 10, 0x6E},
    {KEY_F24, vk::kF13 + 11, 0x76},
    {KEY_RIGHTCTRL, vk::kRControl, kE0 | 0x1D},
    {KEY_RIGHTALT, vk::kRMenu, kE0 | 0x38},
    {KEY_LEFTMETA, vk::kLWin, kE0 | 0x5B},
    {KEY_RIGHTMETA, vk::kRWin, kE0 | 0x5C},
    {KEY_COMPOSE, vk::kApps, kE0 | 0x5D},

    // Print Screen, Scroll Lock, Pause and the grey block.
    {KEY_SYSRQ, vk::kSnapshot, kE0 | 0x37},
    {KEY_SCROLLLOCK, vk::kScroll, 0x46},
    {KEY_PAUSE, vk::kPause, 0x45},
    {KEY_INSERT, vk::kInsert, kE0 | 0x52},
    {KEY_DELETE, vk::kDelete, kE0 | 0x53},
    {KEY_HOME, vk::kHome, kE0 | 0x47},
    {KEY_END, vk::kEnd, kE0 | 0x4F},
    {KEY_PAGEUP, vk::kPrior, kE0 | 0x49},
    {KEY_PAGEDOWN, vk::kNext, kE0 | 0x51},
    {KEY_UP, vk::kUp, kE0 | 0x48},
    {KEY_DOWN, vk::kDown, kE0 | 0x50},
    {KEY_LEFT, vk::kLeft, kE0 | 0x4B},
    {KEY_RIGHT, vk::kRight, kE0 | 0x4D},

    // Numeric pad. The digits and the point keep their plain scan codes with
    // Num Lock off, so they stay apart from the grey keys of the same
    // virtual key.
    {KEY_NUMLOCK, vk::kNumLock, kE0 | 0x45},
    {KEY_KPSLASH, vk::kDivide, kE0 | 0x35},
    {KEY_KPASTERISK, vk::kMultiply, 0x37},
    {KEY_KPMINUS, vk::kSubtract, 0x4A},
    {KEY_KPPLUS, vk::kAdd, 0x4E},
    {KEY_KPENTER, vk::kReturn, kE0 | 0x1C},
    {KEY_KP7, vk::kNumpad0 + 7, 0x47, vk::kHome},
    {KEY_KP8, vk::kNumpad0 + 8, 0x48, vk::kUp},
    {KEY_KP9, vk::kNumpad0 + 9, 0x49, vk::kPrior},
    {KEY_KP4, vk::kNumpad0 + 4, 0x4B, vk::kLeft},
    {KEY_KP5, vk::kNumpad0 + 5, 0x4C, vk::kClear},
    {KEY_KP6, vk::kNumpad0 + 6, 0x4D, vk::kRight},
    {KEY_KP1, vk::kNumpad0 + 1, 0x4F, vk::kEnd},
    {KEY_KP2, vk::kNumpad0 + 2, 0x50, vk::kDown},
    {KEY_KP3, vk::kNumpad0 + 3, 0x51, vk::kNext},
    {KEY_KP0, vk::kNumpad0 + 0, 0x52, vk::kInsert},
    {KEY_KPDOT, vk::kDecimal, 0x53, vk::kDelete},

    // ISO, Brazilian, Japanese and Korean extra keys.
    {KEY_102ND, vk::kOem102, 0x56},
    {KEY_RO, vk::kAbntC1, 0x73},
    {KEY_KPCOMMA, vk::kAbntC2, 0x7E},
    {KEY_YEN, vk::kNone, 0x7D},
    {KEY_HENKAN, vk::kNone, 0x79},
    {KEY_MUHENKAN, vk::kOemPa1, 0x7B},
    {KEY_KATAKANAHIRAGANA, vk::kNone, 0x70},
    // These two send a single code, without a release of their own.
    {KEY_HANGEUL, vk::kNone, 0x72},
    {KEY_HANJA, vk::kOemReset, 0x71},

    // System control.
    {KEY_POWER, vk::kNone, kE0 | 0x5E},
    {KEY_SLEEP, vk::kSleep, kE0 | 0x5F},
    {KEY_WAKEUP, vk::kNone, kE0 | 0x63},

    // Multimedia and browser keys. A USB keyboard's consumer usages reach
    // evdev as KEY_CONFIG (media player) and KEY_FILE (my computer), a PS/2
    // keyboard's E0 codes as KEY_MEDIA and KEY_COMPUTER.
    {KEY_MUTE, vk::kVolumeMute, kE0 | 0x20},
    {KEY_VOLUMEDOWN, vk::kVolumeDown, kE0 | 0x2E},
    {KEY_VOLUMEUP, vk::kVolumeUp, kE0 | 0x30},
    {KEY_PLAYPAUSE, vk::kMediaPlayPause, kE0 | 0x22},
    {KEY_STOPCD, vk::kMediaStop, kE0 | 0x24},
    {KEY_PREVIOUSSONG, vk::kMediaPrevTrack, kE0 | 0x10},
    {KEY_NEXTSONG, vk::kMediaNextTrack, kE0 | 0x19},
    {KEY_HOMEPAGE, vk::kBrowserHome, kE0 | 0x32},
    {KEY_SEARCH, vk::kBrowserSearch, kE0 | 0x65},
    {KEY_BOOKMARKS, vk::kBrowserFavorites, kE0 | 0x66},
    {KEY_REFRESH, vk::kBrowserRefresh, kE0 | 0x67},
    {KEY_STOP, vk::kBrowserStop, kE0 | 0x68},
    {KEY_FORWARD, vk::kBrowserForward, kE0 | 0x69},
    {KEY_BACK, vk::kBrowserBack, kE0 | 0x6A},
    {KEY_COMPUTER, vk::kLaunchApp1, kE0 | 0x6B},
    {KEY_FILE, vk::kLaunchApp1, kE0 | 0x6B},
    {KEY_MAIL, vk::kLaunchMail, kE0 | 0x6C},
    {KEY_MEDIA, vk::kLaunchMediaSelect, kE0 | 0x6D},
    {KEY_CONFIG, vk::kLaunchMediaSelect, kE0 | 0x6D},
    {KEY_CALC, vk::kLaunchApp2, kE0 | 0x21},
};

// Every code the mappings use lies below 256.
constexpr std::size_t kCodeCount = 256;

constexpr std::array<Mapping, kCodeCount> buildByCode() {
    std::array<Mapping, kCodeCount> byCode{};
    for (const Mapping& m : kMappings) {
        if (m.evdev >= kCodeCount || byCode[m.evdev].scanCode != 0) {
            throw std::logic_error("evdev code out of range or mapped twice");
        }
        byCode[m.evdev] = m;
    }
    return byCode;
}

constexpr std::array<Mapping, kCodeCount> kByCode = buildByCode();

}  // namespace

WindowsKey windowsKeyFromEvdev(std::uint16_t evdevCode, bool numLock) {
    if (evdevCode >= kCodeCount) {
        return {};
    }
    const Mapping& m = kByCode[evdevCode];
    const std::uint8_t virtualKey = (!numLock && m.vkNumLockOff != 0) ? m.vkNumLockOff : m.vk;
    return WindowsKey{virtualKey, m.scanCode};
}

std::uint32_t keyMessageLParam(std::uint16_t scanCode) {
    const std::uint32_t makeCode = scanCode & 0xFFu;
    const std::uint32_t extended = (scanCode & kE0) != 0 ? 1u : 0u;
    return (makeCode << 16) | (extended << 24);
}

}  // namespace tavrinex::platform
