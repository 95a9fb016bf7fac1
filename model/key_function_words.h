#pragma once
// What a key function is called: the tool's FUNCTION words, the person's
// wording in the window's language, and the list of a profile's changed keys.
//
//   tool words  default | disable | key:KEY | mouse:left|right|middle|roll-up|
//               roll-down | media:N | function:N | macro:NAME-or-ID |
//               stop-macro | program:PATH | text:TEXT

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/language_texts.h"
#include "model/key_function.h"
#include "model/macro.h"

namespace tavrinex::model {

// The mouse functions a key can be given: the tool's word, the key code
// and the language key of the name the window shows.
struct MouseFunction {
    std::string_view toolName;
    KeyCode code;
    std::string_view nameKey;
};
const std::array<MouseFunction, 5>& mouseFunctions();
// The mouse function of a key code, or null.
const MouseFunction* mouseFunctionOf(KeyCode code);

// The key's English name, "G1"…"G18" for G-key slots, else its slot number
// ("0x7F").
std::string toolSlotName(KeySlot slot);
// A key code's English name, else its number.
std::string toolKeyName(KeyCode code);

// The tool's FUNCTION words for a record (which the tool also reads back);
// `text` is the program path or text of a program or text function.
std::string toolFunctionWords(const KeyFunctionRecord& record, std::span<const MacroRecord> macros,
                              const std::u16string* text = nullptr);

// The same function in the person's words, in language `languageIndex`:
// "Key: B", "Macro: Jump", "Media: Volume Up", "Disabled (does nothing)";
// empty for the default. `text` is the program or text of those functions.
std::string personFunctionWords(const LanguageContext& context, int languageIndex,
                                const KeyFunctionRecord& record,
                                std::span<const MacroRecord> macros, std::u16string_view text = {});

// The slots of a profile block whose keys do something other than their
// default, in slot order (the keys, then the G keys of both banks): the
// rows of every list of a profile's changed keys.
std::vector<KeySlot> changedKeySlots(ConstProfileBlock block);

}  // namespace tavrinex::model
