#pragma once
// A macro as the configuration image keeps it: a named list of key presses
// and releases with pauses, played by the keyboard itself.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/key_tables.h"

namespace tavrinex::model {

inline constexpr std::size_t kMacroRecordSize = 16512;
inline constexpr std::size_t kMacroEventSize = 8;
inline constexpr std::size_t kMaxMacroEvents = 2000;
inline constexpr std::size_t kMaxMacros = 100;
inline constexpr std::size_t kMacroNameChars = 249;  // without the terminator

enum class MacroAction : std::uint16_t { Press = 0, Release = 1 };

struct MacroEvent {
    std::uint32_t pauseMs = 0;  // pause between this event and the next
    KeyCode key = 0;
    std::uint16_t action = 0;  // MacroAction
    bool operator==(const MacroEvent&) const = default;
};

struct MacroRecord {
    std::u16string name;             // at most 249 characters
    std::uint8_t repeatCount = 1;    // 1–255
    std::uint16_t isNew = 0;         // added in the open editor, not yet applied
    std::uint16_t macroId = 0;       // 1–100
    std::vector<MacroEvent> events;  // at most 2000
    bool operator==(const MacroRecord&) const = default;
};

// The record's 16512 bytes in the image: name (250 UTF-16 units with
// terminator) at 0, repeat count at 500, isNew at 502, id at 506, event
// count at 508, events of 8 bytes from 512; every other byte 0.
void serializeMacroRecord(const MacroRecord& macro, std::span<std::uint8_t, kMacroRecordSize> out);
// Reads a record from untrusted bytes: a name without terminator is cut at
// 249 characters, an event count above 2000 keeps 2000 events.
MacroRecord parseMacroRecord(std::span<const std::uint8_t, kMacroRecordSize> bytes);

// Cuts a name to what a record holds.
std::u16string cutMacroName(std::u16string_view name);

}  // namespace tavrinex::model
