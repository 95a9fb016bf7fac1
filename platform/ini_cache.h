#pragma once
// Parsed INI files kept while the file on disk is unchanged.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/ini_document.h"

namespace tavrinex::platform {

// The parsed content of an INI file, or null when it does not exist or
// cannot be read. Recently read files are kept parsed and handed out again
// while the file's identity, size and modification time are unchanged:
// language files are read for every text, and every write replaces a file
// by renaming a new one over it, which always changes its identity.
// A file larger than kMaxIniFile is not read at all: it reads as missing,
// is told once on the diagnostic channel and is listed by
// oversizedIniFiles(), so that the person can be told.
std::shared_ptr<const IniDocument> loadIniDocument(const std::filesystem::path& file);

// No settings or language file of ours comes near this.
inline constexpr std::uint64_t kMaxIniFile = 1024 * 1024;

// The files loadIniDocument refused as too large since the process started.
std::vector<std::filesystem::path> oversizedIniFiles();

}  // namespace tavrinex::platform
