#pragma once
// A profile's key functions and the keyboard's 126-position key table.

#include "model/key_function.h"

namespace tavrinex::model {

// The table written to the keyboard for one profile block: the factory
// entry of every position, replaced by the encoded function of the key that
// sits there.
KeyTable buildKeyTable(ConstProfileBlock block, const KeyTable& defaults,
                       const MacroPositionLookup& macroPosition);

// The profile block read back from a key table: every record cleared, the
// G-key codes in `extra` of the G-key slots, and each position whose entry
// differs from the factory entry decoded into its key's record.
void decodeKeyTable(const KeyTable& table, const KeyTable& defaults, ProfileBlock block);

}  // namespace tavrinex::model
