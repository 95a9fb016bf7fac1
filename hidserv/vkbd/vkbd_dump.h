#pragma once
// `tavrinex-vkbd dump`: the areas of the virtual keyboard's memory, from the
// program that hosts it or, when none does, from the state file.

#include <optional>
#include <vector>

#include "hidserv/virtual_control_client.h"
#include "hidserv/virtual_memory.h"

namespace tavrinex::vkbd {

// Prints "<area>: <hex bytes>" for each area, one line each. Returns the
// exit code.
int dumpAreas(const std::vector<hidserv::Area>& areas, std::optional<hidserv::ControlClient>& host);

}  // namespace tavrinex::vkbd
