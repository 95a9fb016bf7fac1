#include "ui/prompts/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>

namespace tavrinex::ui {

QtTranslations::QtTranslations(QString folder)
    : folder_(folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                               : std::move(folder)) {}

QtTranslations::~QtTranslations() {
    removeInstalled();
}

void QtTranslations::removeInstalled() {
    if (installed_) {
        QCoreApplication::removeTranslator(installed_.get());
        installed_.reset();
    }
}

QtTranslations::Result QtTranslations::use(std::string_view name) {
    const QString localeName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // Qt's texts are written in English: English needs no translation.
    const QLocale locale(localeName);
    lastFile_.clear();
    if (localeName.isEmpty() || locale.language() == QLocale::English) {
        removeInstalled();
        return Result::NotNeeded;
    }
    auto translator = std::make_unique<QTranslator>();
    // "qtbase_pt_BR.qm", else the language alone ("qtbase_pt.qm").
    lastFile_ = QDir(folder_).filePath(QStringLiteral("qtbase_") + localeName + ".qm");
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder_)) {
        removeInstalled();
        return Result::Missing;
    }
    // The new one is in place before the old one goes: Qt's texts never
    // fall back to English in between.
    QCoreApplication::installTranslator(translator.get());
    removeInstalled();
    installed_ = std::move(translator);
    return Result::Installed;
}

}  // namespace tavrinex::ui
