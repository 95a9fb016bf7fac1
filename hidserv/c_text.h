#pragma once
// Copies a text into a caller's fixed-size C buffer.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrinex::hidserv {

// Copies as much of `text` as fits into `buffer` (of `capacity` bytes),
// always ending it with a NUL; nothing is written when `buffer` is null or
// `capacity` is 0. Returns the number of text bytes copied.
std::size_t copyCText(std::string_view text, char* buffer, std::uint32_t capacity);

}  // namespace tavrinex::hidserv
