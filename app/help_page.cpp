/*
 * Picks the help page by looking on disk for a page in the wanted language, and falls back to the
 * English index.html.
 */
#include "app/help_page.h"

#include <cstdio>
#include <system_error>

#include "app/app_paths.h"
#include "app/language_texts.h"

namespace tavrinex {

std::filesystem::path helpPagePath(const std::filesystem::path& helpFolder,
                                   std::uint32_t languageId) {
    char name[32];
    std::snprintf(name, sizeof name, "index_%04X.html", languageId);
    std::error_code error;
    // 0x1046 gives index_1046.html. The error-code overload makes a failed look-up count as no
    // page instead of throwing.
    if (languageId != 0x0409 && std::filesystem::is_regular_file(helpFolder / name, error)) {
        return helpFolder / name;
    }
    return helpFolder / "index.html";
}

std::filesystem::path helpPagePath() {
    return helpPagePath(appPaths().helpFolder, GetLanguageId());
}

}  // namespace tavrinex
