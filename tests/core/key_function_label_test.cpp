// What a key's face and the list of changed keys say for each kind of key
// function, in both shipped languages, read through the program's own
// lookup from the language files beside the executable.
#include "model/key_function_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/key_function_words.h"

namespace tavrinex::model {
namespace {

using Type = KeyFunctionType;

// Only the folder is filled in, so the expected words below are the texts of the language files
// there: rewording one in a file needs the same change here.
const LanguageContext kFiles{nullptr, TAVRINEX_BIN_DIR, nullptr};
// These are language indexes, not locale ids. The key table tests show 0 reading Lang0409.ini and
// 1 reading Lang1046.ini.
constexpr int kEnglish = 0;
constexpr int kPortuguese = 1;

// What the value means depends on the type: a key code for KeyRemap, an index for Media and
// FunctionKey, an id for PlayMacro. The remaining fields keep their defaults, and the cast also
// lets a number outside the enum through, as the unknown type 9 needs.
KeyFunctionRecord recordOf(Type type, std::uint32_t value = 0) {
    KeyFunctionRecord record;
    record.type = static_cast<std::uint16_t>(type);
    record.value = value;
    return record;
}

// Id 2 is the one macro listed, so a record with 2 resolves to a name, while 9 has to fall back to
// its number.
std::vector<MacroRecord> macros() {
    MacroRecord jump;
    jump.macroId = 2;
    jump.name = u"Jump";
    return {jump};
}

// Two expected labels are needed because short names are translated too: key code 0x01D reads "L
// Ctrl" in one language and "Ctrl E" in the other.
struct LabelCase {
    const char* what;
    KeyFunctionRecord record;
    KeyFunctionLabel english;
    KeyFunctionLabel portuguese;
};

KeyFunctionLabel text(std::string text, std::string prefix = {}) {
    return {KeySymbol::None, std::move(prefix), std::move(text)};
}
// Both strings stay empty, so comparing whole labels also proves that no text comes along with a
// symbol.
KeyFunctionLabel symbol(KeySymbol symbol) {
    return {symbol, {}, {}};
}

TEST(KeyFunctionLabels, EveryKindOfFunctionHasItsLabelInBothLanguages) {
    // Remap values are key codes in which 0x100 marks the extended keys: 0x148 is slot 0xC8, the
    // grey up arrow, not the pad key at 0x048. The indexed kinds are tried on both sides of their
    // end: media 17 has a symbol and 18 gives "?", special function 10 has a name and 11 gives
    // "?".
    const std::vector<LabelCase> cases{
        {"default", recordOf(Type::Default), {}, {}},
        {"disabled", recordOf(Type::Disabled), symbol(KeySymbol::Disabled),
         symbol(KeySymbol::Disabled)},
        {"a letter", recordOf(Type::KeyRemap, 0x030), text("B"), text("B")},
        {"a long key name", recordOf(Type::KeyRemap, 0x01D), text("L Ctrl"), text("Ctrl E")},
        {"page up", recordOf(Type::KeyRemap, 0x149), text("PgUp"), text("PgUp")},
        {"an arrow", recordOf(Type::KeyRemap, 0x148), text("\xE2\x86\x91"), text("\xE2\x86\x91")},
        {"a key without a short name", recordOf(Type::KeyRemap, 0x03B), text("F1"), text("F1")},
        {"left button", recordOf(Type::KeyRemap, 0x171), symbol(KeySymbol::MouseLeft),
         symbol(KeySymbol::MouseLeft)},
        {"wheel down", recordOf(Type::KeyRemap, 0x162), symbol(KeySymbol::WheelDown),
         symbol(KeySymbol::WheelDown)},
        {"the first media function", recordOf(Type::Media, 0), symbol(KeySymbol::MediaPlayer),
         symbol(KeySymbol::MediaPlayer)},
        {"mute", recordOf(Type::Media, 7), symbol(KeySymbol::Mute), symbol(KeySymbol::Mute)},
        {"the last media function", recordOf(Type::Media, 17), symbol(KeySymbol::Mail),
         symbol(KeySymbol::Mail)},
        {"a media index past the table", recordOf(Type::Media, 18), text("?"), text("?")},
        {"a special function", recordOf(Type::FunctionKey, 1), text("Game"), text("Jogo")},
        {"the last special function", recordOf(Type::FunctionKey, 10), text("Bank"), text("Banco")},
        {"a special function past the list", recordOf(Type::FunctionKey, 11), text("?"), text("?")},
        {"a macro", recordOf(Type::PlayMacro, 2), text("Jump", "M"), text("Jump", "M")},
        {"a macro no longer listed", recordOf(Type::PlayMacro, 9), text("9", "M"), text("9", "M")},
        {"stop macro", recordOf(Type::StopMacro), text("Stop M"), text("Parar M")},
        {"a program", recordOf(Type::LaunchProgram), text("Prog"), text("Prog")},
        {"a text", recordOf(Type::TextBlock), text("Text"), text("Texto")},
        {"a type this program does not know", recordOf(static_cast<Type>(9)), text("?"), text("?")},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(keyFunctionLabel(kFiles, kEnglish, c.record, macros()), c.english);
        EXPECT_EQ(keyFunctionLabel(kFiles, kPortuguese, c.record, macros()), c.portuguese);
        // An empty label is reserved for Default. Unknown types and indexes must give "?" instead,
        // or a key holding one would look like a key with no function assigned.
        EXPECT_EQ(keyFunctionLabel(kFiles, kEnglish, c.record, macros()).empty(),
                  c.record.kind() == Type::Default);
    }
}

// The carried text is the program path or typed text, which travels beside the record rather than
// in it. There is a single tool column because that form does not depend on the language.
struct WordsCase {
    KeyFunctionRecord record;
    std::u16string carried;
    const char* english;
    const char* portuguese;
    const char* tool;
};

TEST(KeyFunctionWords, TheListSaysWhatEachKeyDoesAndHowTheToolWritesIt) {
    // The last row has a known type but an index past the table: the sentence names the type, 7,
    // while the tool's form keeps the index, 30. A macro missing from the list likewise falls back
    // to its id, as "macro:9".
    const std::vector<WordsCase> cases{
        {recordOf(Type::Disabled),
         {},
         "Disabled (does nothing)",
         "Desativada (não faz nada)",
         "disable"},
        {recordOf(Type::KeyRemap, 0x01D), {}, "Key: Left Ctrl", "Tecla: Ctrl Esq.", "key:Ctrl"},
        {recordOf(Type::KeyRemap, 0x173),
         {},
         "Mouse: Middle Button",
         "Mouse: Botão do meio",
         "mouse:middle"},
        {recordOf(Type::Media, 6), {}, "Media: Volume Up", "Mídia: Aumentar volume", "media:6"},
        {recordOf(Type::FunctionKey, 0),
         {},
         "Function: Windows Key Lock",
         "Função: Bloquear tecla Windows",
         "function:0"},
        {recordOf(Type::PlayMacro, 2), {}, "Macro: Jump", "Macro: Jump", "macro:Jump"},
        {recordOf(Type::PlayMacro, 9),
         {},
         "Macro 9, which is no longer in the macro list",
         "Macro 9, que não está mais na lista de macros",
         "macro:9"},
        {recordOf(Type::StopMacro),
         {},
         "Stops the macro that is playing",
         "Para a macro em execução",
         "stop-macro"},
        {recordOf(Type::LaunchProgram), u"/usr/bin/gimp", "Starts the program /usr/bin/gimp",
         "Inicia o programa /usr/bin/gimp", "program:/usr/bin/gimp"},
        // A text that looks like a format stays a text.
        {recordOf(Type::TextBlock), u"50%s off %d", "Types the text 50%s off %d",
         "Digita o texto 50%s off %d", "text:50%s off %d"},
        {recordOf(Type::Media, 30),
         {},
         "A function this program does not know (type 7)",
         "Uma função que este programa não conhece (tipo 7)",
         "media:30"},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(personFunctionWords(kFiles, kEnglish, c.record, macros(), c.carried), c.english);
        EXPECT_EQ(personFunctionWords(kFiles, kPortuguese, c.record, macros(), c.carried),
                  c.portuguese);
        // No language is passed here. The carried text goes by address, so rows without one hand
        // over an empty string, not a null pointer.
        EXPECT_EQ(toolFunctionWords(c.record, macros(), &c.carried), c.tool);
    }
}

TEST(KeyFunctionWords, TheChangedKeysAreTheKeysAndGKeysThatDoNotDoTheirOwn) {
    // Records left as constructed count as keys doing their own function, so only the slots set
    // below can be reported.
    std::vector<KeyFunctionRecord> records(kRecordsPerProfile);
    records[0x1E] = recordOf(Type::KeyRemap, 0x030);
    records[0x01] = recordOf(Type::Disabled);
    records[0x10A] = recordOf(Type::Media, 1);  // G2 of bank B
    records[0x112] = recordOf(Type::Disabled);  // past the G keys: no key
    // A nonzero extra field neither hides the slot nor lists it a second time.
    records[0x1E].extra = 5;
    const ConstProfileBlock block(records.data(), kRecordsPerProfile);
    // Slots come back in ascending order, though 0x1E was filled before 0x01. G key slots run from
    // 0x100 to 0x111, nine for each of two banks, so 0x112 is left out even though its record is
    // not Default.
    EXPECT_EQ(changedKeySlots(block), (std::vector<KeySlot>{0x01, 0x1E, 0x10A}));
    // The tool numbers G keys from 1 straight through both banks: 0x10A is 10 past 0x100, hence
    // G11, which is also the second key of bank B.
    EXPECT_EQ(toolSlotName(0x10A), "G11");
    EXPECT_EQ(toolSlotName(0x1E), "A");
}

}  // namespace
}  // namespace tavrinex::model
