#pragma once

#include <cstdint>
#include <string_view>

namespace tavrinex {

// The 32-bit value of a four-letter tag: its letters from the most
// significant byte down ("LANG" → 0x4C414E47). Shorter tags are right-aligned
// ("LED" → 0x004C4544).
constexpr std::uint32_t messageTag(std::string_view letters) {
    std::uint32_t value = 0;
    for (char c : letters) {
        value = (value << 8) | static_cast<std::uint8_t>(c);
    }
    return value;
}

// Window messages of the main window, with the tag each carries in wParam.
inline constexpr std::uint32_t kMessageLanguage = 0x5041;      // "LANG", lParam = language index
inline constexpr std::uint32_t kMessageInit = 0x4D4E;          // "INIT"
inline constexpr std::uint32_t kMessageOpen = 0x5350;          // "OPEN"
inline constexpr std::uint32_t kMessageKill = 0x4D4B;          // "KILL"
inline constexpr std::uint32_t kMessageProfile = 0x5452;       // "PROF"
inline constexpr std::uint32_t kMessageCloseEditors = 0x4753;  // wParam 0
inline constexpr std::uint32_t kMessageBankLed = 0x5045;       // "LED"
inline constexpr std::uint32_t kMessageTrayIcon = 0x6BD;       // wParam = icon id 140

inline constexpr std::uint32_t kTagLanguage = messageTag("LANG");
inline constexpr std::uint32_t kTagInit = messageTag("INIT");
inline constexpr std::uint32_t kTagOpen = messageTag("OPEN");
// The exit request's value holds its letters the other way round
// (0x4C4C494B); every instance of the program sends and expects this value.
inline constexpr std::uint32_t kTagKill = 0x4C4C494B;
inline constexpr std::uint32_t kTagProfile = messageTag("PROF");
inline constexpr std::uint32_t kTagLed = messageTag("LED");

static_assert(kTagLanguage == 0x4C414E47);
static_assert(kTagInit == 0x494E4954);
static_assert(kTagOpen == 0x4F50454E);
static_assert(kTagProfile == 0x50524F46);
static_assert(kTagLed == 0x004C4544);

// What the core knows of the main window: a target for window messages.
// sendMessage from another thread waits until the window thread has handled
// the message; postMessage returns at once.
class MessageTarget {
  public:
    virtual ~MessageTarget() = default;
    virtual std::intptr_t sendMessage(std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;
    virtual bool postMessage(std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
};

}  // namespace tavrinex
