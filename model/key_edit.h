#pragma once
// Storing what the key editor chose for a key: the macro list the editor
// worked on goes back into the working image, keys follow it, and the
// edited key's record takes its new function.

#include <array>
#include <cstdint>
#include <span>

#include "model/config_image.h"
#include "model/key_function.h"
#include "model/macro.h"

namespace tavrinex::model {

// The mouse functions a key can take, in the order the editor lists them:
// left, right, middle button, roll up, roll down.
inline constexpr std::array<KeyCode, 5> kMouseFunctionKeys{0x171, 0x172, 0x173, 0x161, 0x162};
// Position of a key code in kMouseFunctionKeys, or −1.
int mouseFunctionIndex(KeyCode code);

// What the editor shows when its changes are stored.
struct KeyEditChoice {
    std::uint16_t type = 0;   // KeyFunctionType the editor will store
    bool mouse = false;       // the single-key page is in mouse mode
    KeyCode capturedKey = 0;  // keyboard mode: the key typed
    int mouseIndex = 0;       // mouse mode: kMouseFunctionKeys position
    int macroPosition = -1;   // the selected macro in the editor's list
    int repeatCount = 1;      // the macro's repeat field
    int mediaIndex = 0;       // multimedia list position
    int functionIndex = 0;    // function-key list position
};

// The record the key at `slot` gets for `choice`, from its current record
// `old` and the editor's macros (already in the image's order). A key
// remapped to itself, or to no key, falls back to its default; a macro
// key without macros too. Launch-program and text-block keys the editor
// did not change keep their whole record.
KeyFunctionRecord editedKeyRecord(const KeyFunctionRecord& old, KeySlot slot,
                                  const KeyEditChoice& choice, std::span<const MacroRecord> macros);

// Stores the editor's work into `image` (caller holds the working lock):
// fixes every key's macro reference, installs `macros` as the macro list,
// and writes the key's new record into `profile`'s block (0–2; any other
// profile stores the macros only). Returns the stored record.
KeyFunctionRecord storeKeyEdit(ConfigImage& image, int profile, KeySlot slot,
                               const KeyEditChoice& choice, std::span<const MacroRecord> macros);

}  // namespace tavrinex::model
