#pragma once
// The requests one instance of the program sends the running one over the instance socket.

#include <cstdint>
#include <string_view>

namespace tavrinex {

// The 32-bit value of a four-letter tag: its letters from the most
// significant byte down ("OPEN" → 0x4F50454E). Shorter tags are
// right-aligned ("LED" → 0x004C4544).
constexpr std::uint32_t messageTag(std::string_view letters) {
    std::uint32_t value = 0;
    for (char c : letters) {
        value = (value << 8) | static_cast<std::uint8_t>(c);
    }
    return value;
}

// The message numbers and tags every instance of the program sends and
// expects on the instance socket; their values never change.
inline constexpr std::uint32_t kMessageOpen = 0x5350;  // "OPEN"
inline constexpr std::uint32_t kMessageKill = 0x4D4B;  // "KILL"
inline constexpr std::uint32_t kTagOpen = messageTag("OPEN");
// The exit request's value holds its letters the other way round
// (0x4C4C494B).
inline constexpr std::uint32_t kTagKill = 0x4C4C494B;

static_assert(kTagOpen == 0x4F50454E);

// What a message from another instance asks of the running one.
enum class InstanceRequest { None, Open, Exit };

// A message counts only with its own number and tag together.
constexpr InstanceRequest instanceRequestFrom(std::uint32_t message, std::uint32_t tag) {
    if (message == kMessageOpen && tag == kTagOpen) {
        return InstanceRequest::Open;
    }
    if (message == kMessageKill && tag == kTagKill) {
        return InstanceRequest::Exit;
    }
    return InstanceRequest::None;
}

}  // namespace tavrinex
