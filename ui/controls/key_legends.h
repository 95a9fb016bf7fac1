#pragma once
// The legend sets of the main window's on-screen keyboard and their pictures.

#include <QString>

namespace tavrinex::ui {

// The main window's state pictures carry the keys' legends. The skin holds
// one set of them per keyboard layout: the US legends under the pictures'
// own names, the Brazilian ABNT2 legends (Ç, the dead keys, \ | left of Z,
// / ? right of ;, the keypad's comma) under "<name>_abnt2".
enum class KeyLegends { Us, Abnt2 };

// The legends shown in language `languageIndex`: ABNT2 in Portuguese (1),
// US otherwise.
[[nodiscard]] KeyLegends keyLegendsForLanguage(int languageIndex);

// The state picture `name` of the main window with `legends`
// ("main_normal.jpg" → "main_normal_abnt2.jpg").
[[nodiscard]] QString legendPictureName(const QString& name, KeyLegends legends);

}  // namespace tavrinex::ui
