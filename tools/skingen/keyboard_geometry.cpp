#include "keyboard_geometry.h"

#include <set>
#include <stdexcept>

#include "model/key_tables.h"

namespace tavrinex::skingen {
namespace {

using Style = kit::Legend::Style;

// One key cap as the block tables give it, before the block's offset is added. The slot both names
// the key in the layout and takes part in the check against the model.
struct Cap {
    int slot;
    double x;  // in units from the left of the block
    double y;  // row top in units
    double w;
    double h;
    kit::Legend legend;
};

kit::Legend one(const char* text) {
    return {QString::fromUtf8(text), {}, Style::Single};
}
// Function keys: one size for F1 to F12.
kit::Legend fkey(const char* text) {
    return {QString::fromUtf8(text), {}, Style::Single, 12.5};
}
kit::Legend shifted(const char* base, const char* shift) {
    return {QString::fromUtf8(base), QString::fromUtf8(shift), Style::ShiftedAbove};
}
kit::Legend pad(const char* digit, const char* function) {
    return {QString::fromUtf8(digit), QString::fromUtf8(function), Style::FunctionBelow};
}
// A key that also prints the character AltGr gives, small at the right.
kit::Legend shiftedAltGr(const char* base, const char* shift, const char* altGr) {
    kit::Legend legend = shifted(base, shift);
    legend.third = QString::fromUtf8(altGr);
    return legend;
}

constexpr double kF = 0.0;  // function row
constexpr double kR1 = 1.5;
constexpr double kR2 = 2.5;
constexpr double kR3 = 3.5;
constexpr double kR4 = 4.5;
constexpr double kR5 = 5.5;

// The fixed slot of the Fn button (it has no key slot).
constexpr int kFnCap = -1;

// Each row ends at 15 units, so a change to one width must be made up elsewhere in its row. In the
// bottom row, for example, the last cap starts at 13.9 and is 1.1 wide. The table leaves gaps for
// the letters, which the loops below fill.
std::vector<Cap> mainBlock() {
    std::vector<Cap> caps = {
        {0x01, 0, kF, 1, 1, one("Esc")},
        {0x3B, 2, kF, 1, 1, fkey("F1")},
        {0x3C, 3, kF, 1, 1, fkey("F2")},
        {0x3D, 4, kF, 1, 1, fkey("F3")},
        {0x3E, 5, kF, 1, 1, fkey("F4")},
        {0x3F, 6.5, kF, 1, 1, fkey("F5")},
        {0x40, 7.5, kF, 1, 1, fkey("F6")},
        {0x41, 8.5, kF, 1, 1, fkey("F7")},
        {0x42, 9.5, kF, 1, 1, fkey("F8")},
        {0x43, 11, kF, 1, 1, fkey("F9")},
        {0x44, 12, kF, 1, 1, fkey("F10")},
        {0x57, 13, kF, 1, 1, fkey("F11")},
        {0x58, 14, kF, 1, 1, fkey("F12")},

        {0x29, 0, kR1, 1, 1, shifted("`", "~")},
        {0x02, 1, kR1, 1, 1, shifted("1", "!")},
        {0x03, 2, kR1, 1, 1, shifted("2", "@")},
        {0x04, 3, kR1, 1, 1, shifted("3", "#")},
        {0x05, 4, kR1, 1, 1, shifted("4", "$")},
        {0x06, 5, kR1, 1, 1, shifted("5", "%")},
        {0x07, 6, kR1, 1, 1, shifted("6", "^")},
        {0x08, 7, kR1, 1, 1, shifted("7", "&")},
        {0x09, 8, kR1, 1, 1, shifted("8", "*")},
        {0x0A, 9, kR1, 1, 1, shifted("9", "(")},
        {0x0B, 10, kR1, 1, 1, shifted("0", ")")},
        {0x0C, 11, kR1, 1, 1, shifted("-", "_")},
        {0x0D, 12, kR1, 1, 1, shifted("=", "+")},
        {0x0E, 13, kR1, 2, 1, one("Backspace")},

        {0x0F, 0, kR2, 1.5, 1, one("Tab")},
        {0x1A, 11.5, kR2, 1, 1, shifted("[", "{")},
        {0x1B, 12.5, kR2, 1, 1, shifted("]", "}")},
        {0x2B, 13.5, kR2, 1.5, 1, shifted("\\", "|")},

        {0x3A, 0, kR3, 1.75, 1, one("Caps Lock")},
        {0x27, 10.75, kR3, 1, 1, shifted(";", ":")},
        {0x28, 11.75, kR3, 1, 1, shifted("'", "\"")},
        {0x1C, 12.75, kR3, 2.25, 1, one("Enter")},

        {0x2A, 0, kR4, 1.25, 1, one("Shift")},
        {0x56, 1.25, kR4, 1, 1, one("K45")},
        {0x33, 9.25, kR4, 1, 1, shifted(",", "<")},
        {0x34, 10.25, kR4, 1, 1, shifted(".", ">")},
        {0x35, 11.25, kR4, 1, 1, shifted("/", "?")},
        {0x73, 12.25, kR4, 1, 1, one("K56")},
        {0x36, 13.25, kR4, 1.75, 1, one("Shift")},

        {0x1D, 0, kR5, 1.25, 1, one("Ctrl")},
        {0xDB, 1.25, kR5, 1.25, 1, one("Win")},
        {0x38, 2.5, kR5, 1.25, 1, one("Alt")},
        {0x39, 3.75, kR5, 5.75, 1, one("")},
        {0xB8, 9.5, kR5, 1.1, 1, one("Alt")},
        {0xDC, 10.6, kR5, 1.1, 1, one("Win")},
        {kFnCap, 11.7, kR5, 1.1, 1, one("Fn")},
        {0xDD, 12.8, kR5, 1.1, 1, one("Menu")},
        {0x9D, 13.9, kR5, 1.1, 1, one("Ctrl")},
    };
    // Letters and slots are paired by index, so the string, the array and the loop limit must
    // change together.
    const char* const row2 = "QWERTYUIOP";
    const int row2Slots[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};
    for (int i = 0; i < 10; ++i) {
        // one() needs a terminated string. It copies the text into a QString, so this local array
        // may go after each pass.
        const char letter[2] = {row2[i], 0};
        // The letters start where Tab ends, at 1.5, and the tenth ends at 11.5, where the "[" cap
        // begins.
        caps.push_back({row2Slots[i], 1.5 + i, kR2, 1, 1, one(letter)});
    }
    const char* const row3 = "ASDFGHJKL";
    const int row3Slots[] = {0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26};
    for (int i = 0; i < 9; ++i) {
        const char letter[2] = {row3[i], 0};
        // Starts after Caps Lock at 1.75; nine letters reach 10.75, the place of ";".
        caps.push_back({row3Slots[i], 1.75 + i, kR3, 1, 1, one(letter)});
    }
    const char* const row4 = "ZXCVBNM";
    const int row4Slots[] = {0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
    for (int i = 0; i < 7; ++i) {
        const char letter[2] = {row4[i], 0};
        // Starts at 2.25, after Shift and the K45 cap; seven letters reach 9.25, the place of ",".
        caps.push_back({row4Slots[i], 2.25 + i, kR4, 1, 1, one(letter)});
    }
    return caps;
}

// Three columns wide. Row kR3 has no caps here, and kR4 has just one, in the middle column.
std::vector<Cap> navBlock() {
    return {
        {0xB7, 0, kF, 1, 1, one("PrtSc")},         {0x46, 1, kF, 1, 1, one("ScrLk")},
        {0x45, 2, kF, 1, 1, one("Pause")},         {0xD2, 0, kR1, 1, 1, one("Ins")},
        {0xC7, 1, kR1, 1, 1, one("Home")},         {0xC9, 2, kR1, 1, 1, one("PgUp")},
        {0xD3, 0, kR2, 1, 1, one("Del")},          {0xCF, 1, kR2, 1, 1, one("End")},
        {0xD1, 2, kR2, 1, 1, one("PgDn")},         {0xC8, 1, kR4, 1, 1, one("\xE2\x86\x91")},
        {0xCB, 0, kR5, 1, 1, one("\xE2\x86\x90")}, {0xD0, 1, kR5, 1, 1, one("\xE2\x86\x93")},
        {0xCD, 2, kR5, 1, 1, one("\xE2\x86\x92")},
    };
}

// The "+" and Enter caps at column 3 are two units high, so rows kR3 and kR5 have no cap of their
// own there.
std::vector<Cap> padBlock() {
    return {
        {0xC5, 0, kR1, 1, 1, one("Num")},
        {0xB5, 1, kR1, 1, 1, one("/")},
        {0x37, 2, kR1, 1, 1, one("*")},
        {0x4A, 3, kR1, 1, 1, one("\xE2\x88\x92")},
        {0x47, 0, kR2, 1, 1, pad("7", "Home")},
        {0x48, 1, kR2, 1, 1, pad("8", "\xE2\x86\x91")},
        {0x49, 2, kR2, 1, 1, pad("9", "PgUp")},
        {0x4E, 3, kR2, 1, 2, one("+")},
        {0x4B, 0, kR3, 1, 1, pad("4", "\xE2\x86\x90")},
        {0x4C, 1, kR3, 1, 1, one("5")},
        {0x4D, 2, kR3, 1, 1, pad("6", "\xE2\x86\x92")},
        {0x4F, 0, kR4, 1, 1, pad("1", "End")},
        {0x50, 1, kR4, 1, 1, pad("2", "\xE2\x86\x93")},
        {0x51, 2, kR4, 1, 1, pad("3", "PgDn")},
        {0x9C, 3, kR4, 1, 2, one("Enter")},
        {0x52, 0, kR5, 2, 1, pad("0", "Ins")},
        {0x53, 2, kR5, 1, 1, pad(".", "Del")},
    };
}

struct LegendChange {
    int slot;
    kit::Legend legend;
};

// The Brazilian ABNT2 layout (NBR 10346, variant 2) on this board: the key
// left of 1 reads ' ", Shift+6 is the dead diaeresis, the two keys right of
// P are the dead acute and grave and [ {, the two right of L are Ç and the
// dead tilde and circumflex, ] } sits on the key beside them (here the key
// above Enter), the ISO key left of Z reads \ |, the keys right of . read
// ; : and / ?, the keypad's decimal key gives a comma, and the right Alt is
// AltGr. The characters AltGr gives on the number row and beside the
// brackets are printed too.
std::vector<LegendChange> abnt2Changes() {
    return {
        {0x29, shifted("'", "\"")},
        {0x02, shiftedAltGr("1", "!", "\xC2\xB9")},         // ¹
        {0x03, shiftedAltGr("2", "@", "\xC2\xB2")},         // ²
        {0x04, shiftedAltGr("3", "#", "\xC2\xB3")},         // ³
        {0x05, shiftedAltGr("4", "$", "\xC2\xA3")},         // £
        {0x06, shiftedAltGr("5", "%", "\xC2\xA2")},         // ¢
        {0x07, shiftedAltGr("6", "\xC2\xA8", "\xC2\xAC")},  // ¨ ¬
        {0x0D, shiftedAltGr("=", "+", "\xC2\xA7")},         // §
        {0x1A, shifted("\xC2\xB4", "`")},                   // ´
        {0x1B, shiftedAltGr("[", "{", "\xC2\xAA")},         // ª
        {0x2B, shiftedAltGr("]", "}", "\xC2\xBA")},         // º
        {0x27, one("\xC3\x87")},                            // Ç
        {0x28, shifted("~", "^")},
        {0x56, shifted("\\", "|")},
        {0x35, shifted(";", ":")},
        {0x73, shiftedAltGr("/", "?", "\xC2\xB0")},  // °
        {0x53, pad(",", "Del")},
        {0xB8, one("AltGr")},
    };
}

}  // namespace

std::vector<int> abnt2LegendSlots() {
    std::vector<int> changed;
    for (const LegendChange& change : abnt2Changes()) {
        changed.push_back(change.slot);
    }
    return changed;
}

// Pads the slot to three hexadecimal digits and puts the whole name in upper case: 0x3B gives
// "KEY_03B", 0xDB gives "KEY_0DB". The Fn cap has no slot, so keyboardKeys names it without
// calling this.
QString keyLayoutKey(int slot) {
    return QStringLiteral("KEY_%1").arg(slot, 3, 16, QLatin1Char('0')).toUpper();
}

std::vector<KeyboardKey> keyboardKeys(ui::KeyLegends legends) {
    std::vector<KeyboardKey> keys;
    std::set<int> capSlots;
    const std::vector<LegendChange> changes =
        legends == ui::KeyLegends::Abnt2 ? abnt2Changes() : std::vector<LegendChange>{};
    auto add = [&](std::vector<Cap> caps, double blockX) {
        for (Cap& cap : caps) {
            for (const LegendChange& change : changes) {
                if (change.slot == cap.slot) {
                    cap.legend = change.legend;
                }
            }
            const QString layoutKey =
                cap.slot == kFnCap ? QStringLiteral("KEY_FN") : keyLayoutKey(cap.slot);
            if (cap.slot != kFnCap && !capSlots.insert(cap.slot).second) {
                throw std::logic_error("two caps for one key slot");
            }
            keys.push_back({layoutKey, QRectF(blockX + cap.x, cap.y, cap.w, cap.h), cap.legend});
        }
    };
    add(mainBlock(), kMainBlockX);
    add(navBlock(), kNavBlockX);
    add(padBlock(), kPadBlockX);

    // Every key button of the key tables has its cap, and nothing else has one.
    std::set<int> buttonSlots;
    for (const model::KeyButton& button : model::keyButtonTable()) {
        buttonSlots.insert(model::slotFromKeyCode(button.keyCode));
    }
    if (buttonSlots != capSlots) {
        throw std::logic_error("the keyboard layout and the key button table disagree");
    }

    // The G keys share the height of the six key rows, G1 at the top. The
    // window writes the bank's names on G1–G5 ("A1"…"B5"), so their faces
    // carry no legend of their own.
    const double pitch = kKeyFieldHeight / 9.0;
    for (int n = 0; n < 9; ++n) {
        const QString label = n < 5 ? QString() : QStringLiteral("G%1").arg(n + 1);
        keys.push_back({QStringLiteral("FUNC_G%1").arg(n + 1),
                        QRectF(0, n * pitch, 1.25, pitch),
                        {label, {}, Style::Single},
                        true});
    }
    return keys;
}

}  // namespace tavrinex::skingen
