#include "ui/controls/window_system.h"

#include <QGuiApplication>

namespace tavrinex::ui {

bool compositorPlacesWindows() {
    // "wayland", or "wayland-egl" and the like when a plugin is named.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace tavrinex::ui
