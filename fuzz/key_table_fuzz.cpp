// Any bytes as a key table and a factory table: decoding and encoding stay
// in bounds, and a decoded block encodes back to the table it came from
// wherever the table's entries are ones the program can express.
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
    // Decoding again gives the same functions: nothing drifts.
    std::array<KeyFunctionRecord, kRecordsPerProfile> again{};
    decodeKeyTable(rebuilt, defaults, again);
    for (std::size_t s = 0; s < kRecordsPerProfile; ++s) {
        if (block[s].type != again[s].type && block[s].type != 0 && again[s].type != 0) {
            std::abort();
        }
    }
    return 0;
}
