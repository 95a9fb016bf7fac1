#pragma once
// The line protocol of the virtual keyboard's control socket. A request is
// one line of words separated by spaces; the answer is one line, "ok",
// "ok <data>" or "error <reason>". Numbers are decimal or 0x-hexadecimal.
//
//   plug | unplug | bank | lighting | reset        ok
//   deny | allow                                    ok  (plugged in but not permitted, or
//   permitted) consumer <code>                                 ok  (the keyboard reports the code)
//   fault <kind> <count> [<parameter>]              ok  (kind: a name below or its number)
//   latency <microseconds>                          ok
//   firmware <version>                              ok  (the version the keyboard reports)
//   dump <area>                                     ok <bytes as hex, separated by spaces>
//
// Areas: settings, profiles, default-keys, key-tables, macros, colours.
// Fault kinds: none, drop, wrong-command, error-status, remove-after, delay.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrinex::hidserv {

class VirtualKeyboard;

std::string answerControlLine(VirtualKeyboard& keyboard, std::string_view line);

// Shared with tavrinex-vkbd.
std::optional<std::uint32_t> parseNumber(std::string_view text, std::uint32_t maximum);
std::optional<std::uint32_t> parseFaultKind(std::string_view text);
// "00 1F FF": two upper-case digits a byte.
std::string hexBytes(std::span<const std::uint8_t> bytes);

}  // namespace tavrinex::hidserv
