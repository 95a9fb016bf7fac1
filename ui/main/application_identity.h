#pragma once
// The program's names as the desktop shows them: the tray item's id and
// title, the window class and the desktop file that carries the icon.

namespace tavrinex::ui {

inline constexpr const char* kApplicationName = "tavrinex";
inline constexpr const char* kApplicationDisplayName = "Tavrinex";
inline constexpr const char* kDesktopFileName = "org.tavrinex.Tavrinex";

// Sets the names on the running application (a QGuiApplication must exist).
void nameApplication();

}  // namespace tavrinex::ui
