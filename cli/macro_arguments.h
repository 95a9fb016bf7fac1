#pragma once
// Macro events as the tool's arguments give them: "A down 120, A up 0" —
// per event a key name, down or up, and the pause after it in ms.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/macro.h"

namespace tavrinex::cli {

// The longest pause the macro editor accepts; pauses are kept in steps of
// 10 ms, rounded down.
inline constexpr long long kMaxPauseMs = 40000;

std::optional<std::vector<model::MacroEvent>> parseMacroEvents(std::string_view text,
                                                               std::string& error);

}  // namespace tavrinex::cli
