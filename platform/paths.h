#pragma once
// Where things are: the executable, the per-user and runtime folders.

#include <filesystem>
#include <optional>

namespace tavrinex::platform {

// The running executable's full path (from /proc/self/exe); empty when the
// kernel does not tell.
std::filesystem::path executablePath();

// The user's home folder: $HOME, else the password database.
std::filesystem::path homeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path configHome();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path dataHome();

// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state.
std::filesystem::path stateHome();

// The per-user folder of the program's data: dataHome()/Vornex_MC7310.
std::filesystem::path perUserDataFolder();

// $XDG_RUNTIME_DIR when it is an absolute path to a folder that belongs to
// this user and nobody else can enter. Otherwise a private folder
// /tmp/tavrinex-<uid>, created with mode 0700 and used only when it belongs
// to this user with that mode. Empty when neither can be had.
std::optional<std::filesystem::path> runtimeFolder();

}  // namespace tavrinex::platform
