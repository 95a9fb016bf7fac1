#pragma once
// Whether a macro area read from the keyboard is one whole area as the
// program writes it. A write interrupted part-way (the keyboard pulled out
// during Apply) leaves a new header over old macro bodies: the count and
// offsets then no longer describe what follows, and decoding it would show
// macros the person never made.

#include <cstdint>
#include <span>

namespace tavrinex::model {

// True for an area without the 0x55AA header (a keyboard that never held
// macros) and for an area whose header, offset table and macros fit
// together exactly: size field equal to the area's size, at most 100
// macros of at most 2000 events, names only when the area says it carries
// them, each macro starting where the one before ends, the last ending at
// the area's end.
[[nodiscard]] bool macroAreaConsistent(std::span<const std::uint8_t> area);

}  // namespace tavrinex::model
