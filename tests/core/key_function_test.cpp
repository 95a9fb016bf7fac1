/*
 * Checks the translation between a profile's key records and the three-part entries of the
 * keyboard's key table, in both directions. encodeKeyEntry turns one record into an entry and
 * buildKeyTable does so for a whole block, while decodeKeyTable reads a table back into records.
 * Both directions depend on the factory table: encoding takes an entry from it where a record has
 * none of its own, and decoding compares against it to tell a changed key from an untouched one.
 * Encoding also needs a function that turns a macro id into its list position, for which
 * positionOfId stands in.
 */
#include "model/key_function.h"

#include <gtest/gtest.h>

#include "model/key_table_codec.h"
#include "model/macro_area.h"

namespace tavrinex::model {
namespace {

// Only type and value are set; the other members keep their defaults. The cast also lets a case
// pass a number that is no enumerator, such as 9.
KeyFunctionRecord record(KeyFunctionType type, std::uint32_t value = 0) {
    KeyFunctionRecord r;
    r.type = static_cast<std::uint16_t>(type);
    r.value = value;
    return r;
}

// The third macro of the list sits at position 2.
int positionOfId(std::uint32_t id) {
    // Any other id gives 0, which is also the position of the first macro, so the unknown id 99 is
    // encoded as {5, 1, 0}.
    return id == 7 ? 2 : 0;
}

TEST(KeyFunction, DeviceActionsNameTheirKeys) {
    // Key code 0 means that the action names no key. The modifier code is a bit mask: 0x06 has
    // bits 1 and 2 set, and bit 1, the left Shift, wins. The G keys count from 1, so {6, 0xA2, 18}
    // gives 0x200 + 17 = 0x211.
    const std::pair<DeviceAction, KeyCode> cases[] = {
        {{1, 1, 1}, 0x171},    {{1, 1, 2}, 0x172},       {{1, 1, 4}, 0x173},
        {{1, 5, 0x01}, 0x161}, {{1, 5, 0xFF}, 0x162},    {{1, 5, 0x02}, 0},
        {{1, 2, 1}, 0},        {{2, 2, 0x04}, 0x01E},    {{2, 1, 0x02}, 0x02A},
        {{2, 1, 0x06}, 0x02A},  // lowest set bit wins
        {{2, 1, 0x80}, 0x15C}, {{2, 1, 0x00}, 0},        {{3, 0xE2, 0x00}, 0x120},
        {{3, 0xE3, 0x00}, 0},  {{4, 0x81, 0x00}, 0x15E}, {{5, 1, 2}, 0},
        {{6, 0xA2, 1}, 0x200}, {{6, 0xA2, 18}, 0x211},   {{6, 0xA1, 1}, 0},
        {{0, 0, 0}, 0},        {{7, 2, 4}, 0},
    };
    for (const auto& [action, key] : cases) {
        EXPECT_EQ(keyCodeFromAction(action), key)
            << int(action.kind) << " " << int(action.sub) << " " << int(action.code);
    }
    // Both banks share one run of key codes: numbers 1 to 9 belong to bank A and number 10 is the
    // first key of bank B.
    EXPECT_EQ(slotFromKeyCode(keyCodeFromAction({6, 0xA2, 1})), kGKeySlotA);
    EXPECT_EQ(slotFromKeyCode(keyCodeFromAction({6, 0xA2, 10})), kGKeySlotB);
}

TEST(KeyFunction, RecordsEncodeToTheKeyboardsEntries) {
    // No case expects this entry for any other reason, so finding it in a result proves the
    // fallback.
    const DeviceAction factory{2, 2, 0x29};
    struct Case {
        KeyFunctionRecord record;
        DeviceAction entry;
    };
    // Records without an entry of their own split in two: Default, LaunchProgram, unknown types
    // and media numbers beyond the table leave the key as the factory has it, while Disabled and
    // TextBlock silence it with zeros. Media usages are stored low byte first, so {3, 0x27, 0x02}
    // is usage 0x0227.
    const Case cases[] = {
        {record(KeyFunctionType::Default), factory},
        {record(KeyFunctionType::LaunchProgram, 40), factory},
        {record(KeyFunctionType::Disabled), {0, 0, 0}},
        {record(KeyFunctionType::TextBlock, 40), {0, 0, 0}},
        {record(KeyFunctionType::KeyRemap, 0x02A), {2, 1, 0x02}},  // left Shift
        {record(KeyFunctionType::KeyRemap, 0x15C), {2, 1, 0x80}},  // right Win
        {record(KeyFunctionType::KeyRemap, 0x01E), {2, 2, 0x04}},  // A
        {record(KeyFunctionType::KeyRemap, 0x15E), {2, 2, 0x00}},  // Power: not a keyboard usage
        {record(KeyFunctionType::KeyRemap, 0x162), {1, 5, 0xFF}},  // Roll Down
        {record(KeyFunctionType::KeyRemap, 0x173), {1, 1, 0x04}},  // Middle Button
        {record(KeyFunctionType::PlayMacro, 7), {5, 1, 2}},
        {record(KeyFunctionType::PlayMacro, 99), {5, 1, 0}},  // no such macro
        {record(KeyFunctionType::StopMacro), {5, 2, 0}},
        {record(KeyFunctionType::Media, 9), {3, 0x27, 0x02}},
        {record(KeyFunctionType::Media, 18), factory},  // beyond the table
        {record(KeyFunctionType::FunctionKey, 10), {5, 5, 10}},
        {record(static_cast<KeyFunctionType>(9)), factory},  // unknown type
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeKeyEntry(c.record, factory, &positionOfId), c.entry)
            << "type " << c.record.type << " value " << c.record.value;
    }
}

// A key code and its slot number reach the same row of the key table, so a
// remap and a macro event send the same action for either, and both send a
// modifier or mouse function alike.
TEST(KeyFunction, ACodeAndItsSlotEncodeAlikeInRemapsAndMacroEvents) {
    const DeviceAction factory{2, 2, 0x29};
    // Codes from 0x100 up belong to slots from 0x80 up: 0x15C is 0x100 + 0x5C and its slot is 0x80
    // + 0x5C = 0xDC. Below 0x80 both numbers are the same, as for the left Shift.
    struct Case {
        KeyCode code;
        KeySlot slot;
        DeviceAction action;
    };
    const Case cases[] = {
        {0x15C, 0xDC, {2, 1, 0x80}},  // right Win
        {0x11D, 0x9D, {2, 1, 0x10}},  // right Ctrl
        {0x138, 0xB8, {2, 1, 0x40}},  // right Alt
        {0x02A, 0x2A, {2, 1, 0x02}},  // left Shift
        {0x171, 0xF1, {1, 1, 0x01}},  // Left Button
        {0x162, 0xE2, {1, 5, 0xFF}},  // Roll Down
        {0x152, 0xD2, {2, 2, 0x49}},  // Insert
        {0x01E, 0x1E, {2, 2, 0x04}},  // A
    };
    for (const Case& c : cases) {
        for (const KeyCode key : {c.code, static_cast<KeyCode>(c.slot)}) {
            EXPECT_EQ(
                encodeKeyEntry(record(KeyFunctionType::KeyRemap, key), factory, &positionOfId),
                c.action)
                << std::hex << key;
            const auto event = encodeMacroEvent({0, key, 0});
            // The kind sits in bits 4 to 6 of the second byte. The shift binds tighter than the
            // mask, which then drops bit 7, as that is no part of the kind.
            EXPECT_EQ(event[1] >> 4 & 0x7, c.action.kind) << std::hex << key;
            EXPECT_EQ(event[2], c.action.sub) << std::hex << key;
            EXPECT_EQ(event[3], c.action.code) << std::hex << key;
        }
    }
}

TEST(KeyFunction, AnEmptyBlockIsTheFactoryTableAndBack) {
    const KeyTable& defaults = builtInDefaultKeyTable();
    // The braces set every record to zero, which is type Default, so each position must come out
    // with its factory entry.
    std::array<KeyFunctionRecord, kRecordsPerProfile> block{};
    EXPECT_EQ(buildKeyTable(block, defaults, &positionOfId), defaults);

    // The block is filled with other values first, so the zeros found below were written by
    // decodeKeyTable and are not left over.
    block.fill(record(KeyFunctionType::Disabled, 5));
    decodeKeyTable(defaults, defaults, block);
    for (std::size_t s = 0; s < kRecordsPerProfile; ++s) {
        // G key records are never wholly empty: even as Default they carry their own code in
        // extra.
        const bool gKey = s >= kGKeySlotA && s < kGKeySlotA + kGKeySlots;
        EXPECT_EQ(block[s].type, 0) << s;
        EXPECT_EQ(block[s].value, 0u) << s;
        EXPECT_EQ(block[s].extra, gKey ? gKeyCode(s - kGKeySlotA) : 0) << s;
    }
    // The low byte of the code is the key's number within its bank, counted from 1, and the high
    // byte tells the banks apart: 0x03 for A and 0x13 for B.
    EXPECT_EQ(block[kGKeySlotA].extra, 0x0301);
    EXPECT_EQ(block[kGKeySlotB + 8].extra, 0x1309);
}

TEST(KeyFunction, KeyTablesDecodeBackToTheirFunctions) {
    const KeyTable& defaults = builtInDefaultKeyTable();
    // Position 19 holds A (02 02 04) in the factory table, position 17 holds 1.
    const KeySlot a = 0x1E;
    // This key's entry stays untouched in every case and shows that a change at one position does
    // not spill over to another key.
    const KeySlot one = 0x02;
    struct Case {
        DeviceAction entry;
        KeyFunctionRecord expected;
    };
    // Decoding is given no macro list, so it takes the id as position plus one: position 2 becomes
    // id 3. Entries that match no function on offer become Disabled and not Default, because they
    // do differ from the factory entry.
    const Case cases[] = {
        {{5, 1, 2}, record(KeyFunctionType::PlayMacro, 3)},
        {{5, 2, 9}, record(KeyFunctionType::StopMacro)},
        {{5, 5, 4}, record(KeyFunctionType::FunctionKey, 4)},
        {{5, 7, 4}, record(KeyFunctionType::Disabled)},
        {{3, 0x27, 0x02}, record(KeyFunctionType::Media, 9)},
        {{3, 0x28, 0x02}, record(KeyFunctionType::Disabled)},  // a usage not offered
        {{1, 5, 0xFF}, record(KeyFunctionType::KeyRemap, 0x162)},
        {{1, 3, 0x01}, record(KeyFunctionType::Disabled)},
        {{2, 2, 0x05}, record(KeyFunctionType::KeyRemap, 0x030)},  // B
        {{2, 1, 0x10}, record(KeyFunctionType::KeyRemap, 0x11D)},  // right Ctrl
        {{2, 1, 0x00}, record(KeyFunctionType::KeyRemap, 0)},      // no bit: key code 0
        {{2, 2, 0x00}, record(KeyFunctionType::Disabled)},         // no key has usage 0
        {{2, 3, 0x10}, record(KeyFunctionType::Disabled)},
        {{0, 0, 0}, record(KeyFunctionType::Disabled)},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so position 19 is the only difference from the
        // factory table.
        KeyTable table = defaults;
        setActionAt(table, 19, c.entry);
        std::array<KeyFunctionRecord, kRecordsPerProfile> block{};
        decodeKeyTable(table, defaults, block);
        EXPECT_EQ(block[a], c.expected) << int(c.entry.kind) << " " << int(c.entry.sub);
        EXPECT_EQ(block[one].type, 0);
    }

    // An entry equal to the factory one reads back as Default, even when it
    // was written for a remap of the key to itself.
    std::array<KeyFunctionRecord, kRecordsPerProfile> block{};
    block[a] = record(KeyFunctionType::KeyRemap, 0x01E);
    const KeyTable written = buildKeyTable(block, defaults, &positionOfId);
    EXPECT_EQ(written, defaults);
    // The block still holds the remap at this point; decoding has to overwrite it.
    decodeKeyTable(written, defaults, block);
    EXPECT_EQ(block[a].type, 0);
}

TEST(KeyFunction, GKeySlotsKeepTheirCodesWhenDecoded) {
    KeyTable defaults = builtInDefaultKeyTable();
    // The factory table decides which slot a position belongs to. Number 11 is key code 0x20A,
    // which leads to slot kGKeySlotB + 1.
    setActionAt(defaults, 100, {6, 0xA2, 11});  // G2 of bank B at position 100
    KeyTable table = defaults;
    // Only the copy is changed. The factory entry must stay, because {5, 5, 1} by itself does not
    // say which key it sits on.
    setActionAt(table, 100, {5, 5, 1});
    std::array<KeyFunctionRecord, kRecordsPerProfile> block{};
    decodeKeyTable(table, defaults, block);
    EXPECT_EQ(block[kGKeySlotB + 1].type, static_cast<std::uint16_t>(KeyFunctionType::FunctionKey));
    EXPECT_EQ(block[kGKeySlotB + 1].extra, 0x1302);

    // The new record no longer has the G key's code in extra, yet its entry still lands at
    // position 100: encoding also finds the place through the factory table.
    block[kGKeySlotB + 1] = record(KeyFunctionType::Media, 7);
    EXPECT_EQ(actionAt(buildKeyTable(block, defaults, &positionOfId), 100),
              (DeviceAction{3, 0xE2, 0x00}));
}

}  // namespace
}  // namespace tavrinex::model
