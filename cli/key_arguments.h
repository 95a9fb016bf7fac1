#pragma once
// Keys and key functions as the tool's arguments name them, and back.
//
//   KEY       an English key name of the key table ("A", "Num 1", "Right
//             Ctrl", case-insensitive) or the name of a left key's side
//             ("Left Ctrl"), "G1"…"G18", or a key slot (0x1E)
//   FUNCTION  default | disable | key:KEY | mouse:left|right|middle|roll-up|
//             roll-down | media:N | function:N | macro:NAME-or-ID | stop-macro
// (A record's FUNCTION words, and the keys' names the tool prints, are
// model::toolFunctionWords and model::toolSlotName.)

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/key_function.h"
#include "model/macro.h"

namespace tavrinex::cli {

// Any key of the key table by name or code (the target of key:KEY).
std::optional<model::KeyCode> parseKeyCode(std::string_view text);

// The slot of KEY: a key of the key table or a G key, whether or not this
// keyboard places it.
std::optional<model::KeySlot> parseKeySlot(std::string_view text, std::string& error);

// A key of this keyboard whose function can be changed: its slot. The keys
// are those of the keyboard's factory table.
std::optional<model::KeySlot> parseProgrammableKey(std::string_view text, std::string& error);

// The LED of a number 0–125 or of a KEY with a light (every G key lights
// LED 125). Unlike the function of a key, its light does not depend on the
// keyboard's factory table, which a lighting command does not read.
std::optional<int> parseLed(std::string_view text, std::string& error);

// The record for FUNCTION on `slot`, or empty with `error` set.
std::optional<model::KeyFunctionRecord> parseFunction(std::string_view text, model::KeySlot slot,
                                                      std::span<const model::MacroRecord> macros,
                                                      std::string& error);

// The macro named by its name or id (as "macro:…" and "macro remove" take it).
const model::MacroRecord* findMacro(std::string_view nameOrId,
                                    std::span<const model::MacroRecord> macros);

}  // namespace tavrinex::cli
