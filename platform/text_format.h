#pragma once
// Fills arguments into language texts without treating them as printf
// formats, and cuts what messages repeat.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrinex::platform {

// Fills one argument into a language text used as a format. Language files
// are outside input, so these never interpret a text as a printf format:
// the argument replaces the first "%d" (integer) or the first "%s" (text),
// "%%" becomes "%", and every other '%' sequence — "%s" in an integer
// format, "%n", "%x", a second "%d", a lone '%' at the end — stays in the
// result exactly as written.
std::string formatText(std::string_view format, long long value);
std::string formatText(std::string_view format, std::string_view value);

// The value of a hexadecimal digit in either case, or -1.
[[nodiscard]] int hexDigit(char c);

// How much of a text from outside (an argument, a path) a message repeats.
inline constexpr std::size_t kEchoLimit = 200;
// How long one error message may grow (its own words and what it repeats).
inline constexpr std::size_t kMessageLimit = 600;
// `text` cut to `limit` code points with "…" after it when it was longer;
// a cut never splits a UTF-8 sequence. Messages repeat what they were given
// through this, so a huge argument is not sent back whole.
std::string cutForMessage(std::string_view text, std::size_t limit = kEchoLimit);

}  // namespace tavrinex::platform
