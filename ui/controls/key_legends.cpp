/*
 * Picks the legend set for an interface language and derives the matching picture's file name;
 * neither function checks that the picture exists.
 */
#include "ui/controls/key_legends.h"

#include <cstddef>

#include "app/language_texts.h"

namespace tavrinex::ui {

namespace {

// The language file of Brazilian Portuguese.
constexpr std::uint32_t kBrazilianPortuguese = 0x1046;

}  // namespace

// The language is recognised by its entry in kLanguageList, not by its position. An index outside
// the list gives the US legends.
KeyLegends keyLegendsForLanguage(int languageIndex) {
    const bool portuguese =
        languageIndex >= 0 && static_cast<std::size_t>(languageIndex) < kLanguageList.size() &&
        kLanguageList[static_cast<std::size_t>(languageIndex)] == kBrazilianPortuguese;
    return portuguese ? KeyLegends::Abnt2 : KeyLegends::Us;
}

QString legendPictureName(const QString& name, KeyLegends legends) {
    if (legends == KeyLegends::Us) {
        return name;
    }
    // Only the last dot counts, and a leading one does not: "a.b.jpg" becomes "a.b_abnt2.jpg",
    // while ".jpg" becomes ".jpg_abnt2".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return stem + QStringLiteral("_abnt2") + extension;
}

}  // namespace tavrinex::ui
