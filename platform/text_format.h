#pragma once
// Fills arguments into language texts without treating them as printf formats.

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

}  // namespace tavrinex::platform
