// Any bytes as a key table and a factory table: decoding and encoding stay
// in bounds, and every key that decodes as Default is written back with its
// factory entry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/key_table_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex::model;
    KeyTable table{};
    KeyTable defaults = builtInDefaultKeyTable();
    std::copy_n(data, std::min(size, table.size()), table.begin());
    if (size > table.size()) {
        std::copy_n(data + table.size(), std::min(size - table.size(), defaults.size()),
                    defaults.begin());
    }
    std::array<KeyFunctionRecord, kRecordsPerProfile> block{};
    decodeKeyTable(table, defaults, block);
    const KeyTable rebuilt =
        buildKeyTable(block, defaults, [](std::uint32_t id) { return static_cast<int>(id) - 1; });
    // Keys left at their default are written with their factory entry.
    for (std::size_t i = 0; i < kKeyPositions; ++i) {
        const KeyCode key = keyCodeFromAction(actionAt(defaults, i));
        const KeySlot slot = key != 0 ? slotFromKeyCode(key) : kRecordsPerProfile;
        if (slot < kRecordsPerProfile && block[slot].type == 0 &&
            !(actionAt(rebuilt, i) == actionAt(defaults, i))) {
            std::abort();
        }
    }
    return 0;
}
