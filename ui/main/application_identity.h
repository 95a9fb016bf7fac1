#pragma once
// The program's names as the desktop shows them: the tray item's id and
// title, the window class and the desktop file that carries the icon.

namespace tavrinex::ui {

// The tray item takes both its id and its title from the application name.
inline constexpr const char* kApplicationName = "Tavrinex";
inline constexpr const char* kApplicationDisplayName = "Tavrinex";
inline constexpr const char* kDesktopFileName = "org.tavrinex.Tavrinex";

// Sets the names on the running application (a QGuiApplication must exist).
void nameApplication();

}  // namespace tavrinex::ui
