#pragma once
// Lookups in the working image's macro list by id and by position.

#include <cstdint>

namespace tavrinex::model {

// Position of the first macro of the working list with that id; 0 when
// there is none. Takes the working lock.
int macroIndexFromId(std::uint32_t macroId);
// Id of the macro at that position of the working list; 0 for a negative
// position or one beyond the list. Takes the working lock.
std::uint16_t macroIdAt(int position);

}  // namespace tavrinex::model
