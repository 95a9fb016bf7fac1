#pragma once
// The language entries of the window's menus: follow the desktop, or one language.

#include <QMenu>

#include <cstdint>
#include <functional>
#include <optional>

namespace tavrinex::ui {

// A choice of the menu: a language identifier, or nothing for "as the
// desktop".
using LanguageChoice = std::optional<std::uint32_t>;

// Adds to `menu`: "As the desktop (<its language>)", then every language the
// program has files for, each by its own name (so that a person who cannot
// read the language shown finds theirs); the entry in force is checked.
// Choosing an entry calls `choose` with it.
void addLanguageEntries(QMenu& menu, const std::function<void(LanguageChoice)>& choose);

}  // namespace tavrinex::ui
