#pragma once
// The on-screen keyboard in key units: the 104-key ANSI board with the two
// ISO keys K45 (left of Z) and K56 (right of /), the Fn key, and the nine G
// keys in a column at the left, with the legends of one keyboard layout.
// One unit is the pitch of a letter key.

#include <QRectF>
#include <QString>

#include <vector>

#include "paint_kit.h"
#include "ui/controls/key_legends.h"

namespace tavrinex::skingen {

struct KeyboardKey {
    QString layoutKey;  // "KEY_%03X" with the key slot, "FUNC_G%d" or "KEY_FN"
    QRectF units;       // position and size in key units
    kit::Legend legend;
    bool gKey = false;
};

// Width and height of the whole key field in units.
inline constexpr double kKeyFieldWidth = 24.75;
inline constexpr double kKeyFieldHeight = 6.5;
// Where the blocks start, in units from the left of the key field.
inline constexpr double kMainBlockX = 1.75;
inline constexpr double kNavBlockX = 17.25;
inline constexpr double kPadBlockX = 20.75;

// Every key of the on-screen keyboard with the legends of `legends`: the
// US layout, or the Brazilian ABNT2 layout, which changes the legends of
// some keys and never a key's place. Checks that the 106 key buttons of the
// key tables and the layout agree (one cap per button slot) and throws when
// they do not.
std::vector<KeyboardKey> keyboardKeys(ui::KeyLegends legends = ui::KeyLegends::Us);

// The key slots whose legends differ between the US and the ABNT2 layout.
std::vector<int> abnt2LegendSlots();

// The layout key of a key slot.
QString keyLayoutKey(int slot);

}  // namespace tavrinex::skingen
