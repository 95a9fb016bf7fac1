/*
 * Gives the running application its name, display name and desktop file name, all taken from the
 * header's constants.
 */
#include "ui/main/application_identity.h"

#include <QGuiApplication>

namespace tavrinex::ui {

void nameApplication() {
    QGuiApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kApplicationDisplayName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
}

}  // namespace tavrinex::ui
