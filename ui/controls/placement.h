#pragma once
// Places and skins image buttons from a window's layout file.

#include <QImage>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <string_view>

#include "ui/controls/layout_file.h"
#include "ui/controls/png_button.h"

namespace tavrinex::ui {

// Places an image button from [BUTTONINFO] `key`: moves it to (x, y) with
// size width × height and skins it with the five state pictures and the
// source point (x, y), so that it shows the rectangle at (x − 1, y − 1) of
// each picture. A button placed at (1, 1) — a missing key included — is
// disabled. Returns the value read. A null button is left alone.
LayoutValue placeImageButton(CPngButton* button, const LayoutFile& layout, std::string_view key,
                             const SkinImage& normal, const SkinImage& over, const SkinImage& down,
                             const SkinImage& disabled, const SkinImage& checked);

// Moves and sizes any control from [BUTTONINFO] `key`, and nothing else.
LayoutValue placeControl(QWidget* control, const LayoutFile& layout, std::string_view key);

// Places an arrow indicator: position from [BUTTONINFO] `key`, source point
// from [BUTTONINFO2] `frameKey` (see arrowFrameKey), every state picture the
// arrow picture. Disabled when placed at (1, 1), as any image button.
LayoutValue placeArrow(CPngButton* button, const LayoutFile& layout, std::string_view key,
                       std::string_view frameKey, const SkinImage& arrowImage);

// Reads and decodes a picture file (whatever formats Qt's image readers
// know: BMP, JPEG, PNG, GIF, …). A null image when the file cannot be opened
// or read or the picture cannot be decoded.
QImage loadSkinPicture(const std::filesystem::path& file);
// The picture at `scale` (see skin_scale.h): at 2 its "@2x" file, whose
// image then has the device pixel ratio 2, so that it is drawn at the size
// of the 1× picture; the 1× file when there is no readable 2× one. Nothing
// of the 2× file is read at scale 1.
QImage loadSkinPicture(const std::filesystem::path& file, int scale);

// A skin picture made ready for the buttons of a window of client size
// `clientSize`: a surface 100 pixels wider and taller than the client area,
// with the picture drawn 1:1 from its top-left corner and cut to a square of
// side client width + 100. A picture that cannot be read leaves the surface
// blank (black). Sizes are in layout pixels; at `scale` 2 the surface has
// the 2× picture's resolution.
SkinImage loadSkinSurface(const std::filesystem::path& file, QSize clientSize, int scale = 1);
// The same surface from a picture already read, at the picture's device
// pixel ratio; safe on any thread.
QImage composeSkinSurface(const QImage& picture, QSize clientSize);

}  // namespace tavrinex::ui
