/*
 * Fills a menu with one checkable entry for following the desktop and one for each shipped
 * language. The language context is read once at the start, so texts and check mark reflect that
 * moment; a menu kept longer has to be filled again to show a later change.
 */
#include "ui/main/language_menu.h"

#include <QAction>
#include <QActionGroup>

#include <string>

#include "app/language_texts.h"
#include "platform/text_format.h"

namespace tavrinex::ui {
namespace {

// Each language's own name, the same in every language file.
const char* languageNameKey(std::uint32_t languageId) {
    switch (languageId) {
        case 0x0409:
            return "LANGUAGE_NAME_0409";
        case 0x1046:
            return "LANGUAGE_NAME_1046";
        default:
            return nullptr;
    }
}

std::string languageName(std::uint32_t languageId, int index) {
    const char* key = languageNameKey(languageId);
    // An identifier without a name key gives an empty name instead of a failed lookup.
    return key != nullptr ? GetText(key, index) : std::string();
}

}  // namespace

void addLanguageEntries(QMenu& menu, const std::function<void(LanguageChoice)>& choose) {
    const LanguageContext context = processLanguageContext();
    const int index = GetLanguageIndex(context);
    const LanguageChoice chosen = chosenLanguage(context);
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    const auto add = [&](const std::string& text, LanguageChoice choice) {
        QAction* entry = menu.addAction(QString::fromStdString(text));
        entry->setCheckable(true);
        // Two empty optionals compare equal, so the desktop entry is checked exactly when no
        // language was chosen.
        entry->setChecked(chosen == choice);
        entry->setData(choice ? static_cast<int>(*choice) : 0);
        group->addAction(entry);
        // Both values are captured by copy, because the entry can be triggered long after this
        // function and its arguments are gone.
        QObject::connect(entry, &QAction::triggered, &menu, [choose, choice] { choose(choice); });
    };
    add(platform::formatText(GetText("MENU_LANGUAGE_DESKTOP", index),
                             languageName(desktopLanguage(context), index)),
        std::nullopt);
    menu.addSeparator();
    for (int i = 0; i < kShippedLanguageCount; ++i) {
        add(languageName(kLanguageList[i], index), kLanguageList[i]);
    }
}

}  // namespace tavrinex::ui
