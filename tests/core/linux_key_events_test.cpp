/*
 * Checks how Linux evdev key codes become Windows virtual keys and scan codes, and what the key
 * tables then make of them. The first test pins the conversion itself, row by row, and the second
 * follows chosen keys through to their key code. The last one sweeps the codes 0 to 255 in both
 * Num Lock states and compares the result with the key table, so a new table row or mapping can
 * change its list of unreached slots. The last two share keyCodeOf, which chains the conversion,
 * the message parameter and the table lookup.
 */
#include "platform/linux_key_events.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <vector>

#include "model/key_tables.h"

namespace tavrinex::platform {
namespace {

// What the key tables make of a Linux key event.
model::KeyCode keyCodeOf(std::uint16_t evdevCode, bool numLock) {
    // The scan code travels in the form of a Windows key message, so the lookup sees what a real
    // message would carry. For right Ctrl that is virtual key 0xA3 and 0x11D packed into the
    // parameter.
    const WindowsKey key = windowsKeyFromEvdev(evdevCode, numLock);
    return model::keyCodeFromKeyEvent(key.vk, keyMessageLParam(key.scanCode));
}

// Bit 0x100 of a scan code marks an extended key. It separates keys that share a virtual key: with
// Num Lock off, pad 7 and Home both give 0x24, but their scan codes are 0x047 and 0x147. An evdev
// code without a mapping gives 0 for both values, including one beyond KEY_MAX.
TEST(LinuxKeyEvents, EvdevCodesBecomeVirtualKeysAndScanCodes) {
    struct Case {
        std::uint16_t evdev;
        bool numLock;
        std::uint8_t vk;
        std::uint16_t scanCode;
    };
    const Case cases[] = {
        {KEY_A, true, 'A', 0x01E},
        {KEY_0, true, '0', 0x00B},
        {KEY_GRAVE, true, 0xC0, 0x029},
        {KEY_LEFTSHIFT, true, 0xA0, 0x02A},
        {KEY_RIGHTSHIFT, true, 0xA1, 0x036},
        {KEY_LEFTCTRL, true, 0xA2, 0x01D},
        {KEY_RIGHTCTRL, true, 0xA3, 0x11D},
        {KEY_LEFTALT, true, 0xA4, 0x038},
        {KEY_RIGHTALT, true, 0xA5, 0x138},
        {KEY_LEFTMETA, true, 0x5B, 0x15B},
        {KEY_RIGHTMETA, true, 0x5C, 0x15C},
        {KEY_COMPOSE, true, 0x5D, 0x15D},
        {KEY_SYSRQ, true, 0x2C, 0x137},
        {KEY_PAUSE, true, 0x13, 0x045},
        {KEY_NUMLOCK, false, 0x90, 0x145},
        {KEY_F11, true, 0x7A, 0x057},
        {KEY_F13, true, 0x7C, 0x064},
        {KEY_HOME, true, 0x24, 0x147},
        {KEY_DELETE, false, 0x2E, 0x153},
        {KEY_KPENTER, true, 0x0D, 0x11C},
        {KEY_KPSLASH, true, 0x6F, 0x135},
        {KEY_KPASTERISK, false, 0x6A, 0x037},
        {KEY_KPMINUS, false, 0x6D, 0x04A},
        // The pad follows Num Lock and keeps its plain scan codes.
        {KEY_KP7, true, 0x67, 0x047},
        {KEY_KP7, false, 0x24, 0x047},
        {KEY_KP8, false, 0x26, 0x048},
        {KEY_KP9, false, 0x21, 0x049},
        {KEY_KP4, false, 0x25, 0x04B},
        {KEY_KP5, true, 0x65, 0x04C},
        {KEY_KP5, false, 0x0C, 0x04C},
        {KEY_KP6, false, 0x27, 0x04D},
        {KEY_KP1, false, 0x23, 0x04F},
        {KEY_KP2, false, 0x28, 0x050},
        {KEY_KP3, false, 0x22, 0x051},
        {KEY_KP0, true, 0x60, 0x052},
        {KEY_KP0, false, 0x2D, 0x052},
        {KEY_KPDOT, true, 0x6E, 0x053},
        {KEY_KPDOT, false, 0x2E, 0x053},
        {KEY_102ND, true, 0xE2, 0x056},
        {KEY_RO, true, 0xC1, 0x073},
        {KEY_YEN, true, 0xFF, 0x07D},
        {KEY_HANGEUL, true, 0xFF, 0x072},
        {KEY_HANJA, true, 0xE9, 0x071},
        {KEY_POWER, true, 0xFF, 0x15E},
        {KEY_SLEEP, true, 0x5F, 0x15F},
        {KEY_MUTE, true, 0xAD, 0x120},
        {KEY_CONFIG, true, 0xB5, 0x16D},  // a USB keyboard's media player key
        {KEY_MEDIA, true, 0xB5, 0x16D},
        {KEY_FILE, true, 0xB6, 0x16B},  // a USB keyboard's my-computer key
        {KEY_RESERVED, true, 0, 0},
        {KEY_MICMUTE, true, 0, 0},
        {KEY_MAX, true, 0, 0},
        {0xFFFF, false, 0, 0},
    };
    for (const Case& c : cases) {
        const WindowsKey key = windowsKeyFromEvdev(c.evdev, c.numLock);
        EXPECT_EQ(key.vk, c.vk) << c.evdev << " num lock " << c.numLock;
        EXPECT_EQ(key.scanCode, c.scanCode) << c.evdev << " num lock " << c.numLock;
    }

    // The scan code moves up 16 bits, which puts the extended bit 0x100 at bit 24, where Windows
    // key messages keep it. So 0x137 becomes 0x01370000.
    EXPECT_EQ(keyMessageLParam(0x01E), 0x001E0000u);
    EXPECT_EQ(keyMessageLParam(0x137), 0x01370000u);
    EXPECT_EQ(keyMessageLParam(0x145), 0x01450000u);
}

// The key code follows the physical key, not its meaning: pad 7 stays 0x047 in both Num Lock
// states, although its virtual key changes. F14 shows the other outcome, a key the table has no
// row for, which gives 0.
TEST(LinuxKeyEvents, KeyEventsReachTheirKeyCode) {
    struct Case {
        const char* what;
        std::uint16_t evdev;
        bool numLock;
        model::KeyCode code;
    };
    const Case cases[] = {
        {"A", KEY_A, true, 0x01E},
        {"right Ctrl", KEY_RIGHTCTRL, true, 0x11D},
        {"pad 7, Num Lock off", KEY_KP7, false, 0x047},
        {"pad 7, Num Lock on", KEY_KP7, true, 0x047},
        {"grey Home", KEY_HOME, false, 0x147},
        {"pad 5, Num Lock off", KEY_KP5, false, 0x04C},
        {"Print Screen", KEY_SYSRQ, true, 0x137},
        {"Pause", KEY_PAUSE, true, 0x045},
        {"Num Lock", KEY_NUMLOCK, true, 0x145},
        {"right Shift", KEY_RIGHTSHIFT, true, 0x036},
        {"pad Enter", KEY_KPENTER, true, 0x11C},
        {"left Win", KEY_LEFTMETA, true, 0x15B},
        {"right Win", KEY_RIGHTMETA, true, 0x15C},
        {"Menu", KEY_COMPOSE, true, 0x15D},
        {"Power", KEY_POWER, true, 0x15E},
        {"Hangeul", KEY_HANGEUL, true, 0x072},
        {"F14 has no row", KEY_F14, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyCodeOf(c.evdev, c.numLock), c.code) << c.what;
    }
}

TEST(LinuxKeyEvents, EveryMappedKeyWithARowIsRecognisedByItsScanCode) {
    // Indexed by key slot, not by evdev code; it collects which table rows the sweep has produced.
    bool reached[256] = {};
    // The counter is wider than a byte because it must reach 256 to end the loop.
    for (std::uint16_t evdev = 0; evdev < 256; ++evdev) {
        for (bool numLock : {true, false}) {
            const WindowsKey key = windowsKeyFromEvdev(evdev, numLock);
            // Scan code 0 means the code is not mapped. The virtual key must then be 0 as well,
            // and the slot lookup is skipped so that slot 0 is not marked.
            if (key.scanCode == 0) {
                EXPECT_EQ(key.vk, 0) << evdev;
                continue;
            }
            const model::KeySlot slot = model::slotFromKeyCode(key.scanCode);
            // A slot with an empty English name counts as having no row, and its key must then be
            // recognised as 0 rather than by its scan code.
            const bool hasRow = !model::keyInfoTable()[slot].englishName.empty();
            EXPECT_EQ(keyCodeOf(evdev, numLock), hasRow ? key.scanCode : 0)
                << evdev << " num lock " << numLock;
            // A slot can be visited several times, by both Num Lock states or by two codes such as
            // KEY_CONFIG and KEY_MEDIA, which share 0x16D. Once marked it stays marked.
            reached[slot] = reached[slot] || hasRow;
        }
    }
    // Every key of the main window can be pressed.
    for (const model::KeyButton& button : model::keyButtonTable()) {
        EXPECT_TRUE(reached[model::slotFromKeyCode(button.keyCode)]) << button.controlId;
    }
    // The only rows no key reaches are the second Right Shift row, the
    // combinations Sys Req (Alt+Print Screen) and Break (Ctrl+Pause), and the
    // functions without a key: Roll Up/Down, Pan, Double Click, the mouse
    // buttons, zoom and office functions (0xEE–0xFE).
    std::vector<int> unreached;
    for (int slot = 1; slot < 256; ++slot) {
        if (!model::keyInfoTable()[slot].englishName.empty() && !reached[slot]) {
            unreached.push_back(slot);
        }
    }
    // Kept in ascending order, because the loop above collects slots that way and the vectors are
    // compared element by element. The range added below supplies 17 more, 22 in all.
    std::vector<int> expected = {0x54, 0xB6, 0xC6, 0xE1, 0xE2};
    for (int slot = 0xEE; slot <= 0xFE; ++slot) {
        expected.push_back(slot);
    }
    EXPECT_EQ(unreached, expected);
}

}  // namespace
}  // namespace tavrinex::platform
