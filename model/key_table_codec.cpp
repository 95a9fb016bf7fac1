/*
 * Translates between a profile's records, found by key slot, and a table of device actions in
 * position order. In both directions the factory entry of a position decides which key, and so
 * which record, the position belongs to; its current entry only says what that key does. Encoding
 * hands each record to encodeKeyEntry, and decoding goes through decodeEntry, which picks the
 * function type from the entry's kind and sub fields.
 */
#include "model/key_table_codec.h"

#include <algorithm>

namespace tavrinex::model {

KeyTable buildKeyTable(ConstProfileBlock block, const KeyTable& defaults,
                       const MacroPositionLookup& macroPosition) {
    // Starting from the defaults means that the positions skipped below keep their factory entry.
    KeyTable table = defaults;
    for (std::size_t i = 0; i < kKeyPositions; ++i) {
        const DeviceAction factory = actionAt(defaults, i);
        const KeyCode key = keyCodeFromAction(factory);
        if (key == 0) {
            continue;
        }
        // Key codes from 0x200 up map to slots from 0x100 up, so the slot is checked before it
        // indexes the block.
        const KeySlot slot = slotFromKeyCode(key);
        if (slot >= kRecordsPerProfile) {
            continue;
        }
        setActionAt(table, i, encodeKeyEntry(block[slot], factory, macroPosition));
    }
    return table;
}

namespace {

KeyFunctionRecord decodeEntry(DeviceAction entry) {
    KeyFunctionRecord record{};
    record.type = static_cast<std::uint16_t>(KeyFunctionType::Disabled);
    const auto set = [&record](KeyFunctionType type, std::uint32_t value) {
        record.type = static_cast<std::uint16_t>(type);
        record.value = value;
    };
    switch (entry.kind) {
        case 5:
            // The entry counts macros from 0 and the record from 1: code 4 becomes value 5.
            if (entry.sub == 1) {
                set(KeyFunctionType::PlayMacro, entry.code + 1u);
            } else if (entry.sub == 2) {
                set(KeyFunctionType::StopMacro, 0);
            } else if (entry.sub == 5) {
                set(KeyFunctionType::FunctionKey, entry.code);
            }
            break;
        case 3: {
            // The usage is split low byte first: sub 0xE9 with code 0x00 gives 0x00E9.
            const std::uint16_t usage = static_cast<std::uint16_t>(entry.sub | entry.code << 8);
            const auto& media = mediaFunctionTable();
            for (std::size_t i = 0; i < media.size(); ++i) {
                // The record stores the index in the media table, not the usage itself; a usage
                // the table lacks stays Disabled.
                if (media[i].consumerUsage == usage) {
                    set(KeyFunctionType::Media, static_cast<std::uint32_t>(i));
                    break;
                }
            }
            break;
        }
        case 1:
            // The five mouse forms; any other kind-1 entry stays Disabled.
            if (const KeyCode key = keyCodeFromAction(entry); key != 0) {
                set(KeyFunctionType::KeyRemap, key);
            }
            break;
        case 2:
            // A key (sub 2) that the key table knows; a modifier (sub 1) by
            // its lowest set bit, where no bit set reads as key code 0.
            if (entry.sub == 2) {
                if (const KeyCode key = keyCodeFromAction(entry); key != 0) {
                    set(KeyFunctionType::KeyRemap, key);
                }
            } else if (entry.sub == 1) {
                set(KeyFunctionType::KeyRemap, keyCodeFromAction(entry));
            }
            break;
        default:
            break;
    }
    return record;
}

}  // namespace

void decodeKeyTable(const KeyTable& table, const KeyTable& defaults, ProfileBlock block) {
    std::fill(block.begin(), block.end(), KeyFunctionRecord{});
    // Must come before the position loop, which reads `extra` back from the block.
    for (std::size_t n = 0; n < kGKeySlots; ++n) {
        block[kGKeySlotA + n].extra = gKeyCode(n);
    }
    for (std::size_t i = 0; i < kKeyPositions; ++i) {
        const DeviceAction entry = actionAt(table, i);
        const DeviceAction factory = actionAt(defaults, i);
        // A key still on its factory entry keeps the cleared record, so a record that encodes to
        // exactly that entry also reads back as cleared.
        if (entry == factory) {
            continue;
        }
        const KeyCode key = keyCodeFromAction(factory);
        if (key == 0) {
            continue;
        }
        const KeySlot slot = slotFromKeyCode(key);
        if (slot >= kRecordsPerProfile) {
            continue;
        }
        // A G-key slot keeps its G-key code in `extra`.
        const std::uint16_t extra = block[slot].extra;
        block[slot] = decodeEntry(entry);
        block[slot].extra = extra;
    }
}

}  // namespace tavrinex::model
