#pragma once
// The keyboard's macros as the commands that list or name them need them:
// the macro area's header, offset table and every macro's four-byte head
// (which together show whether the area is whole), and only the names
// asked for. The events are never read.

#include <cstddef>
#include <functional>
#include <vector>

#include "model/configuration_outcome.h"
#include "model/macro.h"

namespace tavrinex::cli {

struct MacroListing {
    model::ConfigurationOutcome outcome;
    // Ids 1, 2, … in area order, with the repeat count and as many events
    // as decoding keeps, at most 2000 (left blank: only their number is
    // known). A macro whose name was not asked for has an empty name; a
    // name ends at its first NUL, as in the configuration image.
    std::vector<model::MacroRecord> macros;
};

// Reads the macro area as far as the list and the names at the positions
// (0-based) for which `wanted` is true need, each report carrying up to 56
// consecutive bytes. An area without the 0x55AA header holds no macros; one
// that walkMacroArea finds damaged gives MacroAreaDamaged, as a full read
// would; a failed read, ReadMacroArea.
MacroListing readMacroListing(const std::function<bool(std::size_t)>& wanted);

}  // namespace tavrinex::cli
