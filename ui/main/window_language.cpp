// The window's language: the choice in its menus, and Qt's own texts and the
// parts outside the skin (title, tray, key tooltips) following a change.
#include <QCursor>
#include <QMenu>

#include <string>

#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "platform/diagnostics.h"
#include "platform/key_store.h"
#include "platform/text_format.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {

void CTavrinexDlg::chooseLanguage(LanguageChoice choice) {
    if (tavrinex::chooseLanguage(choice) != ChoiceResult::Kept) {
        // Every text is looked up in the language kept in the settings: a
        // choice that is not kept cannot be shown either.
        prompts_.showMessage(
            {platform::formatText(GetText("LANGUAGE_SAVE_FAILED", GetLanguageIndex()),
                                  platform::defaultKeyStoreFile().string()),
             "", platform::MessageButtons::Ok, 0, false});
        return;
    }
    applyLanguage(GetLanguageIndex());
}

void CTavrinexDlg::showLanguageMenu() {
    QMenu menu(this);
    addLanguageEntries(menu, [this](LanguageChoice choice) { chooseLanguage(choice); });
    const QWidget* globe = button(id::kLink);
    menu.exec(globe != nullptr ? globe->mapToGlobal(QPoint(0, globe->height())) : QCursor::pos());
}

void CTavrinexDlg::addWindowMenuEntries(QMenu& menu) {
    QMenu* languages =
        menu.addMenu(QString::fromStdString(GetText("MENU_LANGUAGE", GetLanguageIndex())));
    addLanguageEntries(*languages, [this](LanguageChoice choice) { chooseLanguage(choice); });
    menu.addSeparator();
    QAction* about = menu.addAction(QString::fromStdString(GetText("MENU_3", GetLanguageIndex())));
    connect(about, &QAction::triggered, this, [this] { showAbout(); });
}

void CTavrinexDlg::applyOwnLanguage(int languageIndex) {
    // Qt's own texts (standard buttons, file and colour dialogs) first, so
    // that every dialog from now on speaks the language.
    const std::size_t entry = languageIndex >= 0 && languageIndex < 6 ? languageIndex : 0;
    if (qtTranslations_.use(languageLocaleName(kLanguageList[entry])) ==
        QtTranslations::Result::Missing) {
        platform::diagnose(
            "window: Qt's own texts stay English: " + qtTranslations_.lastFile().toStdString() +
            " is missing (package qt6-translations-l10n)");
    }
    const auto text = [languageIndex](const char* key) {
        return QString::fromStdString(GetText(key, languageIndex));
    };
    setWindowTitle(text("MAIN_CAPTION"));
    if (CPngButton* globe = button(id::kLink)) {
        globe->setTooltip(text("MENU_LANGUAGE"), true);
    }
    const bool changed = shownLanguage_ >= 0 && shownLanguage_ != languageIndex;
    shownLanguage_ = languageIndex;
    if (!changed) {
        return;  // the first time the parts below fill themselves
    }
    tray_.applyLanguage(languageIndex);
    profileBar_.updateProfileCaption();
    {
        const model::LockedImage image = model::workingImage();
        model::refreshKeyButtons();
    }
    if (absence_ != nullptr && absence_->isVisible()) {
        showKeyboardState();
    }
}

}  // namespace tavrinex::ui
