#pragma once
// Parsed INI files kept while the file on disk is unchanged.

#include <filesystem>
#include <memory>

#include "platform/ini_document.h"

namespace tavrinex::platform {

// The parsed content of an INI file, or null when it does not exist or
// cannot be read. Recently read files are kept parsed and handed out again
// while the file's identity, size and modification time are unchanged:
// language files are read for every text, and every write replaces a file
// by renaming a new one over it, which always changes its identity.
std::shared_ptr<const IniDocument> loadIniDocument(const std::filesystem::path& file);

}  // namespace tavrinex::platform
