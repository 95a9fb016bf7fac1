#pragma once
// Qt's own texts (standard buttons, file and colour dialogs) in the program's language.

#include <QString>
#include <QTranslator>

#include <memory>
#include <string_view>

namespace tavrinex::ui {

// Loads Qt's translation of its own texts ("qtbase_pt_BR.qm" from Qt's
// translations folder) for a locale name and installs it in the
// application, replacing the one it installed before; English needs none.
// Dialogs made afterwards speak that language, and those on screen are told
// to translate themselves again.
class QtTranslations {
  public:
    // Qt's translations folder by default; tests name another.
    explicit QtTranslations(QString folder = QString());
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // What switching to a locale came to.
    enum class Result { Installed, NotNeeded, Missing };
    // `localeName` as "pt_BR" or "en_US". Missing: Qt has no translation of
    // its texts for it in the folder (the package of Qt's translations is
    // not installed); Qt's texts are then English.
    [[nodiscard]] Result use(std::string_view localeName);
    // The file that was looked for in the last use().
    const QString& lastFile() const { return lastFile_; }

  private:
    void removeInstalled();

    QString folder_;
    QString lastFile_;
    std::unique_ptr<QTranslator> installed_;
};

}  // namespace tavrinex::ui
