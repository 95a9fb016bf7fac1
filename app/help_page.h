#pragma once
// The help page in the language the program speaks.

#include <cstdint>
#include <filesystem>

namespace tavrinex {

// <help folder>/index_<ID>.html (ID as in the language file's name, e.g.
// index_1046.html) when the folder holds a page in that language, else the
// English <help folder>/index.html.
std::filesystem::path helpPagePath(const std::filesystem::path& helpFolder,
                                   std::uint32_t languageId);
// The page for the language of this process.
std::filesystem::path helpPagePath();

}  // namespace tavrinex
