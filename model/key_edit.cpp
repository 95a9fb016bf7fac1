/*
 * Works out the record of an edited key and puts it into the configuration image. storeKeyEdit is
 * the entry: it brings macro references and the macro list up to date, asks editedKeyRecord for
 * the new record and copies the result into place. editedKeyRecord works on a copy and changes
 * nothing in the image.
 */
#include "model/key_edit.h"

#include <algorithm>

#include "model/macro_editing.h"

namespace tavrinex::model {

int mouseFunctionIndex(KeyCode code) {
    const auto found = std::find(kMouseFunctionKeys.begin(), kMouseFunctionKeys.end(), code);
    return found == kMouseFunctionKeys.end() ? -1
                                             : static_cast<int>(found - kMouseFunctionKeys.begin());
}

KeyFunctionRecord editedKeyRecord(const KeyFunctionRecord& old, KeySlot slot,
                                  const KeyEditChoice& choice,
                                  std::span<const MacroRecord> macros) {
    const auto type = static_cast<KeyFunctionType>(choice.type);
    // A program or a text the editor cannot show stays as it is.
    if ((type == KeyFunctionType::LaunchProgram || type == KeyFunctionType::TextBlock) &&
        choice.type == old.type) {
        return old;
    }
    // Starting from the old record carries colourSelect and reserved over; the three fields reset
    // next belong to the function being replaced.
    KeyFunctionRecord record = old;
    record.type = choice.type;
    record.value = 0;
    record.extra = 0;
    if (slot >= kGKeySlotA && slot < kGKeySlotA + kGKeySlots) {
        // Slot 0x10A is n = 10, so extra becomes 0x1302. A macro key overwrites it with the repeat
        // count below.
        record.extra = gKeyCode(slot - kGKeySlotA);
    }
    switch (type) {
        case KeyFunctionType::KeyRemap:
            if (choice.mouse) {
                // An index of 7 becomes 4, which is roll down (0x162).
                const int index = std::clamp(choice.mouseIndex, 0, 4);
                record.value = kMouseFunctionKeys[static_cast<std::size_t>(index)];
            } else {
                record.value = choice.capturedKey;
                if (choice.capturedKey == 0 || slotFromKeyCode(choice.capturedKey) == slot) {
                    record.type = static_cast<std::uint16_t>(KeyFunctionType::Default);
                }
            }
            break;
        case KeyFunctionType::PlayMacro:
            if (macros.empty()) {
                record.type = static_cast<std::uint16_t>(KeyFunctionType::Default);
            } else {
                const int position = choice.macroPosition;
                // A position outside the list leaves a PlayMacro record with macro id 0.
                record.value = position >= 0 && static_cast<std::size_t>(position) < macros.size()
                                   ? macros[static_cast<std::size_t>(position)].macroId
                                   : 0;
                record.extra = static_cast<std::uint16_t>(choice.repeatCount);
            }
            break;
        case KeyFunctionType::Media:
            record.value = static_cast<std::uint32_t>(std::max(choice.mediaIndex, 0));
            break;
        case KeyFunctionType::FunctionKey:
            record.value = static_cast<std::uint32_t>(std::max(choice.functionIndex, 0));
            break;
        default:
            break;
    }
    return record;
}

KeyFunctionRecord storeKeyEdit(ConfigImage& image, int profile, KeySlot slot,
                               const KeyEditChoice& choice, std::span<const MacroRecord> macros) {
    // References are fixed while the image still has its former macro list; installing first would
    // take that list away.
    fixMacroReferences(image, macros);
    installMacros(image, macros);
    if (profile < 0 || profile > 2 || slot >= kRecordsPerProfile) {
        return {};
    }
    // Profile 1, slot 0x1E: 512 + 30 = record 542.
    const std::size_t number = static_cast<std::size_t>(profile) * kRecordsPerProfile + slot;
    KeyFunctionRecord& stored = image.records[number];
    // Must be decided before stored.type is overwritten, or a kept program or text would lose its
    // string.
    const bool keepsText =
        choice.type == stored.type && (stored.kind() == KeyFunctionType::LaunchProgram ||
                                       stored.kind() == KeyFunctionType::TextBlock);
    // The macro id is looked up in the list just installed, so it is one the image holds.
    const KeyFunctionRecord record = editedKeyRecord(stored, slot, choice, image.macros);
    if (!keepsText) {
        clearRecordString(image, number);
    }
    stored.type = record.type;
    stored.extra = record.extra;
    stored.value = record.value;
    return stored;
}

}  // namespace tavrinex::model
