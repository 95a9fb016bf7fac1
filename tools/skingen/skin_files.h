#pragma once
// Every file of the skin folder, from the window descriptions.

#include <vector>

#include "skin_output.h"
#include "windows.h"

namespace tavrinex::skingen {

// The arrow indicators' frames inside Arrow.jpg ([BUTTONINFO2] of Main.ini):
// "UP_ARROW_*" while page 1 is shown, "DOWN_ARROW_*" while page 0 is, frame
// 1 plain and frame 2 glowing. The picture is made at the scale (device
// pixel ratio) of `background`.
std::vector<Frame> arrowFrames();
QImage arrowPicture(const WindowSkin& main, const QImage& background);

// The lighting panel's bitmaps (0.bmp–11.bmp, toggles, directions, preset
// colours, tools) and the busy indicator's frames jdt1.bmp–jdt10.bmp, each
// the size of the control that shows it, at the scale of `background`.
std::vector<OutputFile> lightingBitmaps(const WindowSkin& main, const QImage& background);

// The tray and window icons: 128 no keyboard (also the application icon),
// 141 keyboard attached, 142 while the keyboard reports its state 0x1811.
std::vector<OutputFile> iconFiles();

// Everything: pictures, masks, layout files, bitmaps and icons.
std::vector<OutputFile> allSkinFiles(const SkinOptions& options);

}  // namespace tavrinex::skingen
