#pragma once
// The short label a key button shows on its face for its key's function.

#include <cstdint>
#include <span>
#include <string>

#include "app/language_texts.h"
#include "model/key_function.h"
#include "model/macro.h"

namespace tavrinex::model {

// Pictures a label can show instead of a text: the crossed-out mark of a
// disabled key, the mouse functions, and the multimedia functions in the
// order of the media table (MediaPlayer is media index 0, Mail 17).
enum class KeySymbol : std::uint8_t {
    None,
    Disabled,
    MouseLeft,
    MouseRight,
    MouseMiddle,
    WheelUp,
    WheelDown,
    MediaPlayer,
    PlayPause,
    Stop,
    PreviousTrack,
    NextTrack,
    VolumeDown,
    VolumeUp,
    Mute,
    BrowserHome,
    BrowserRefresh,
    BrowserStop,
    BrowserBack,
    BrowserForward,
    Favourites,
    Search,
    ThisPc,
    Calculator,
    Mail,
};

// A key function in a few characters or one picture. The prefix is always
// shown whole ("M" before a macro's name); the text may be cut at its end
// where the key is too small for it.
struct KeyFunctionLabel {
    KeySymbol symbol = KeySymbol::None;
    std::string prefix;
    std::string text;

    bool empty() const { return symbol == KeySymbol::None && prefix.empty() && text.empty(); }
    bool operator==(const KeyFunctionLabel&) const = default;
};

// The label of a record's function in language `languageIndex`: nothing for
// the default; the crossed-out mark for a disabled key; the target's short
// name for a key remap, a picture for a mouse or multimedia function;
// "M" and the macro's name (its id when no macro has it) for a macro; a
// short word for the other functions; "?" for a function this program does
// not know.
KeyFunctionLabel keyFunctionLabel(const LanguageContext& context, int languageIndex,
                                  const KeyFunctionRecord& record,
                                  std::span<const MacroRecord> macros);

// The name of a key as short as a keycap holds it ("PgUp", "L Ctrl", "←"):
// the key's short text where the language files give one, else its name.
std::string shortKeyName(const LanguageContext& context, int languageIndex, KeyCode code);

}  // namespace tavrinex::model
