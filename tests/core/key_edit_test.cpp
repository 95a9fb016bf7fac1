// The key editor's rules without a window: new macro names and ids, the
// event list's pause rule, typed numbers, and what storing an edit does to
// every key and the macro list.
#include <gtest/gtest.h>

#include "model/key_edit.h"
#include "model/macro_editing.h"

namespace tavrinex::model {
namespace {

// These two numbers go into the last member of a MacroEvent, after the pause and the key.
constexpr std::uint16_t kPress = 0;
constexpr std::uint16_t kRelease = 1;

// Ids handed out start at 1, so the default id of 0 clashes with none of them and the name tests
// can leave it out.
MacroRecord named(std::u16string name, std::uint16_t id = 0, std::uint16_t isNew = 0) {
    MacroRecord m;
    m.name = std::move(name);
    m.macroId = id;
    m.isNew = isNew;
    return m;
}

TEST(NewMacroName, SkipsCandidatesThatBeginANameIgnoringCase) {
    // "Macro1" begins "macro12" and "Macro12" is that name: both skipped.
    std::vector<MacroRecord> macros{named(u"macro12"), named(u"Other")};
    // The counter is an in-out argument, raised before each try. From 0 it tries Macro1, which is
    // skipped, then returns Macro2 and stays at 2 for the next call.
    int counter = 0;
    EXPECT_EQ(nextNewMacroName(u"Macro", counter, macros), u"Macro2");
    EXPECT_EQ(counter, 2);
    // Macro11 would be free, but the counter goes to 12 before the first try. Macro12 is taken, so
    // Macro13 is the answer.
    counter = 11;
    EXPECT_EQ(nextNewMacroName(u"Macro", counter, macros), u"Macro13");
}

TEST(NewMacroName, CounterStartsAgainForAnEmptyList) {
    // Carrying on from 7 would give M8; the empty list throws the old count away and M1 comes out.
    int counter = 7;
    EXPECT_EQ(nextNewMacroName(u"M", counter, {}), u"M1");
}

TEST(NewMacroId, SmallestFreeOneToHundred) {
    // Id 250 lies outside the range of 1 to 100 and takes no place in it. With 1 and 3 in use the
    // gap at 2 is found first, and once 2 is filled the next free id is 4.
    std::vector<MacroRecord> macros{named(u"a", 1), named(u"b", 3), named(u"c", 250)};
    EXPECT_EQ(smallestFreeMacroId(macros), 2);
    macros.push_back(named(u"d", 2));
    EXPECT_EQ(smallestFreeMacroId(macros), 4);
    std::vector<MacroRecord> full;
    for (std::uint16_t id = 1; id <= 100; ++id) {
        full.push_back(named(u"x", id));
    }
    // With all hundred ids in use the result is 0, which cannot be mistaken for an id because the
    // range starts at 1.
    EXPECT_EQ(smallestFreeMacroId(full), 0);
}

TEST(MacroEvents, InsertKeepsEachRowsPauseToTheNext) {
    // A row's pause is the wait before the row after it, so an insertion writes the measured time
    // into the preceding row. The result is the index at which the new row ended up.
    std::vector<MacroEvent> events;
    // First row: its pause is 0 whatever was measured.
    EXPECT_EQ(insertMacroEvent(events, -1, {0, 0x1E, kPress}, 900), 0);
    EXPECT_EQ(insertMacroEvent(events, 0, {0, 0x1E, kRelease}, 120), 1);
    EXPECT_EQ(events, (std::vector<MacroEvent>{{120, 0x1E, kPress}, {0, 0x1E, kRelease}}));
    // Into the middle: the row before takes the new pause, the new row the
    // one the row before had.
    events[0].pauseMs = 500;
    // Row 0 gives its 500 to the new row and takes the 40. The action 7 is neither press nor
    // release and is stored as kPress.
    EXPECT_EQ(insertMacroEvent(events, 0, {0, 0x30, 7}, 40), 1);
    EXPECT_EQ(events, (std::vector<MacroEvent>{
                          {40, 0x1E, kPress}, {500, 0x30, kPress}, {0, 0x1E, kRelease}}));
    // No row selected: at the end.
    EXPECT_EQ(insertMacroEvent(events, -1, {0, 0x2E, kPress}, 60), 3);
    // The former last row had a pause of 0 because nothing followed it; now it takes the 60
    // measured before the appended row.
    EXPECT_EQ(events[2].pauseMs, 60u);
}

TEST(MacroEvents, TheTwoThousandAndFirstIsDropped) {
    std::vector<MacroEvent> events(kMaxMacroEvents, MacroEvent{10, 0x1E, kPress});
    // As a position, -1 means append; as a result it means that nothing was inserted, and the full
    // list keeps its size.
    EXPECT_EQ(insertMacroEvent(events, -1, {0, 0x1E, kRelease}, 10), -1);
    EXPECT_EQ(events.size(), kMaxMacroEvents);
}

TEST(MacroEvents, MoveTakesThePauseAlong) {
    // Each row has the same number as pause and as key, so a pause left behind by the move would
    // show up as an unequal pair. This differs from insertion, where pauses are handed on between
    // rows.
    std::vector<MacroEvent> events{{1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    EXPECT_TRUE(moveMacroEvent(events, 2, 0));
    EXPECT_EQ(events, (std::vector<MacroEvent>{{3, 3, 0}, {1, 1, 0}, {2, 2, 0}}));
    // Index 3 is one past the last of three rows. The move is refused with false instead of being
    // taken as "to the end".
    EXPECT_FALSE(moveMacroEvent(events, 0, 3));
}

TEST(TypedNumbers, PausesAndRepeatCounts) {
    // Pauses are cut down to a multiple of 10 and limited to 40000, so 1234 becomes 1230 and 9
    // becomes 0. The limit is checked on the number as typed: 40005 would be cut to 40000 anyway,
    // yet it is reported as too long. Digits beyond the range of a 64-bit integer must end at the
    // limit too and not wrap round.
    struct PauseCase {
        const char* text;
        std::uint32_t pause;
        bool tooLong;
    };
    for (const PauseCase& c : {PauseCase{"1234", 1230, false},
                               {"45000", 40000, true},
                               {"40000", 40000, false},
                               {"40005", 40000, true},
                               {"99999999999999999999999", 40000, true},
                               {"", 0, false},
                               {"9", 0, false}}) {
        const TypedPause pause = pauseFromText(c.text);
        EXPECT_EQ(pause.pauseMs, c.pause) << c.text;
        EXPECT_EQ(pause.tooLong, c.tooLong) << c.text;
    }
    // A repeat count stays within 1 to 255. Zero, empty text and text without a number give 1, so
    // a macro key plays at least once, while 256 and anything larger give 255.
    struct RepeatCase {
        const char* text;
        int count;
    };
    for (const RepeatCase& c : {RepeatCase{"0", 1},
                                {"1", 1},
                                {"17", 17},
                                {"255", 255},
                                {"256", 255},
                                {"99999999999999999999", 255},
                                {"", 1},
                                {"x", 1}}) {
        EXPECT_EQ(repeatCountFromText(c.text), c.count) << c.text;
    }
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty image.
class StoreKeyEdit : public ::testing::Test {
  protected:
    ConfigImage image;
    // Records lie profile after profile in one array, so slot 0x1E of profile 1 is at
    // kRecordsPerProfile + 0x1E. The result is a reference: assigning to it changes the image
    // itself.
    KeyFunctionRecord& record(int profile, KeySlot slot) {
        return image.records[static_cast<std::size_t>(profile) * kRecordsPerProfile + slot];
    }
    // For a macro key, value is the macro's id and extra its repeat count.
    static KeyFunctionRecord playMacro(std::uint32_t id) {
        KeyFunctionRecord r;
        r.type = static_cast<std::uint16_t>(KeyFunctionType::PlayMacro);
        r.value = id;
        r.extra = 1;
        return r;
    }
};

TEST_F(StoreKeyEdit, KeysOfDeletedOrReusedMacrosFallBackInEveryProfile) {
    image.macros = {named(u"one", 1), named(u"five", 5), named(u"seven", 7)};
    record(0, 0x1E) = playMacro(1);   // stays
    record(1, 0x30) = playMacro(5);   // id 5 now belongs to a new macro
    record(2, 0x101) = playMacro(7);  // deleted
    record(3, 0x02) = playMacro(7);   // the fourth block too
    record(2, 0x02) = playMacro(0);   // "macro 0" plays the first one
    // The editor deleted 5 and 7, then added a macro that took id 5.
    const std::vector<MacroRecord> edited{named(u"one", 1), named(u"new", 5, 1)};
    // The edited key, 0x10 of profile 0, is none of the keys set up above, so what happens to
    // those comes from the pass over all records and not from the choice. Id 5 is in the old and
    // the new list alike; only the isNew mark tells that it now means another macro.
    KeyEditChoice choice;
    storeKeyEdit(image, 0, 0x10, choice, edited);
    EXPECT_EQ(record(0, 0x1E).kind(), KeyFunctionType::PlayMacro);
    EXPECT_EQ(record(1, 0x30).kind(), KeyFunctionType::Default);
    EXPECT_EQ(record(2, 0x101).kind(), KeyFunctionType::Default);
    EXPECT_EQ(record(3, 0x02).kind(), KeyFunctionType::Default);
    // The stand-by value 0 is replaced by the real id of the first macro in the edited list, which
    // is 1.
    EXPECT_EQ(record(2, 0x02).value, 1u);
    ASSERT_EQ(image.macros.size(), 2u);
    EXPECT_EQ(image.macros[1].macroId, 5);
    // The mark is cleared on storing, since from now on a key with id 5 means this macro.
    EXPECT_EQ(image.macros[1].isNew, 0);
}

TEST_F(StoreKeyEdit, ChoicesBecomeRecords) {
    using T = KeyFunctionType;
    const std::vector<MacroRecord> macros{named(u"a", 4), named(u"b", 9)};
    // A choice has a setting for every kind of function, and its type picks the ones that count.
    // In {4, false, 0, 0, 1, 3} the 1 is a position in the macro list, which leads to "b" and its
    // id 9, and the 3 is the repeat count that goes into extra.
    struct Case {
        const char* what;
        KeySlot slot;
        KeyEditChoice choice;
        T type;
        std::uint32_t value;
        std::uint16_t extra;
    };
    // Both remaps that have no effect turn into Default, but the value keeps the chosen key. With
    // the mouse flag set, the key 0x30 is ignored and mouse function 4 gives 0x162.
    const Case cases[] = {
        {"remap", 0x1E, {2, false, 0x30}, T::KeyRemap, 0x30, 0},
        {"remap to itself", 0x1E, {2, false, 0x1E}, T::Default, 0x1E, 0},
        {"remap to nothing", 0x1E, {2, false, 0}, T::Default, 0, 0},
        {"mouse roll down", 0x1E, {2, true, 0x30, 4}, T::KeyRemap, 0x162, 0},
        {"macro with repeat", 0x1E, {4, false, 0, 0, 1, 3}, T::PlayMacro, 9, 3},
        {"G key keeps its code", 0x10A, {7, false, 0, 0, -1, 1, 5}, T::Media, 5, 0x1302},
        {"function key", 0x1E, {8, false, 0, 0, -1, 1, 0, 10}, T::FunctionKey, 10, 0},
        {"disabled", 0x1E, {1}, T::Disabled, 0, 0},
    };
    for (const Case& c : cases) {
        image = ConfigImage{};
        // The colour is no part of the choice. It is set before storing to prove that the record
        // is updated and not replaced as a whole.
        record(0, c.slot).colourSelect = 0x77;
        const KeyFunctionRecord stored = storeKeyEdit(image, 0, c.slot, c.choice, macros);
        EXPECT_EQ(stored.kind(), c.type) << c.what;
        EXPECT_EQ(stored.value, c.value) << c.what;
        EXPECT_EQ(stored.extra, c.extra) << c.what;
        EXPECT_EQ(stored.colourSelect, 0x77u) << c.what;
    }
}

TEST_F(StoreKeyEdit, MacroKeyWithoutMacrosIsDefault) {
    KeyEditChoice choice;
    choice.type = static_cast<std::uint16_t>(KeyFunctionType::PlayMacro);
    // Position 0 is valid only if the list has an entry; with an empty list there is no id to
    // store, so the key falls back to Default.
    choice.macroPosition = 0;
    EXPECT_EQ(storeKeyEdit(image, 1, 0x1E, choice, {}).kind(), KeyFunctionType::Default);
    EXPECT_TRUE(image.macros.empty());
}

TEST_F(StoreKeyEdit, UnchangedProgramKeyKeepsItsTextAndAChangedOneReleasesIt) {
    // Texts are kept apart from the records, under the record's number in the whole image, here
    // slot 0x1E of profile 1.
    const std::size_t number = kRecordsPerProfile + 0x1E;
    record(1, 0x1E) = {static_cast<std::uint16_t>(KeyFunctionType::LaunchProgram), 0, 0, 0, 0};
    setRecordString(image, number, u"/usr/bin/true");
    // The choice sets only the type, which the key already has, so the stored text must survive.
    KeyEditChoice choice;
    choice.type = static_cast<std::uint16_t>(KeyFunctionType::LaunchProgram);
    storeKeyEdit(image, 1, 0x1E, choice, {});
    ASSERT_TRUE(image.strings[number].has_value());
    EXPECT_EQ(record(1, 0x1E).kind(), KeyFunctionType::LaunchProgram);
    choice.type = static_cast<std::uint16_t>(KeyFunctionType::Media);
    storeKeyEdit(image, 1, 0x1E, choice, {});
    EXPECT_FALSE(image.strings[number].has_value());
    // This was the only text in the image, so releasing it has to bring the byte count back to 0.
    EXPECT_EQ(image.stringBytes, 0u);
}

TEST(MacroBinding, AnyRecordOfTheImageCounts) {
    ConfigImage image;
    EXPECT_FALSE(macroIsBound(image, 3));
    // G1 of bank A counts like every other key.
    image.records[kGKeySlotA] = {static_cast<std::uint16_t>(KeyFunctionType::PlayMacro), 1, 3, 0,
                                 0};
    // The third member of the record is the macro's id. Both type and id have to match, so id 4 is
    // not bound.
    EXPECT_TRUE(macroIsBound(image, 3));
    EXPECT_FALSE(macroIsBound(image, 4));
}

}  // namespace
}  // namespace tavrinex::model
