#pragma once
// Where the virtual keyboard keeps its memory and serves its controls.

#include <filesystem>
#include <optional>

namespace tavrinex::hidserv {

// HIDSERV_VIRTUAL_STATE, else $XDG_STATE_HOME/tavrinex/virtual-keyboard.state
// (XDG_STATE_HOME unset or not absolute: ~/.local/state).
std::filesystem::path virtualStatePath();

// $XDG_RUNTIME_DIR/tavrinex-vkbd.sock; nothing when XDG_RUNTIME_DIR is
// unset, not absolute, or not a folder that belongs to this user with mode
// 0700 (anyone else could then reach or replace the socket).
std::optional<std::filesystem::path> controlSocketPath();

}  // namespace tavrinex::hidserv
