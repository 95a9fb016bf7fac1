#pragma once
// The three skinned windows: the main window (Main.ini), the composite key
// editor (Composite.ini) and the profile manager (Profile.ini).

#include <QString>

#include "skin_model.h"
#include "ui/controls/key_legends.h"

namespace tavrinex::skingen {

struct SkinOptions {
    QString link = QStringLiteral("https://tavrinex.org/");  // [SCREEN] Link of Main.ini
    QString version;                                         // printed on the version plate
};

// The main window with the keys' legends of `legends`; its state pictures
// are named for the legend set.
WindowSkin mainWindowSkin(const SkinOptions& options, ui::KeyLegends legends = ui::KeyLegends::Us);
WindowSkin compositeSkin();
WindowSkin profileSkin();

// The lighting card of the main window: its frame and the controls in it.
QRect lightingCardRect();
void addLightingPanel(WindowSkin& skin);

// Main window geometry shared with the arrow frames.
inline constexpr int kArrowSize = 14;

}  // namespace tavrinex::skingen
