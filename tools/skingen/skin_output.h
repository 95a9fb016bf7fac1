#pragma once
// Rendering a window description into its files: background, mask, state
// pictures and layout file.

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>

#include <vector>

#include "skin_model.h"

namespace tavrinex::skingen {

// One file of the skin folder: a picture or a text.
// The file of the window shape's rectangles beside a mask ("x_mask.bmp" →
// "x_mask.rects"), and its bytes for the mask picture stored as `maskFile`.
QString maskRectsName(const QString& maskName);
QByteArray maskRectsBytes(const QImage& mask, const QByteArray& maskFile);

struct OutputFile {
    QString name;
    QImage image;
    QByteArray text;
};

// A JPEG picture's file turned into its exact bytes (`picture.text`), and
// the file of its decoded pixels beside it ("<name>.pixels").
OutputFile storePixels(OutputFile& picture);

// The window's face with every image button in the look the picture
// `state` (0–3) of `set` gives it. A state picture is drawn one pixel up and
// to the left (`shifted`), because a button at (x, y) shows the picture's
// rectangle at (x − 1, y − 1); the background is not. At `scale` 2 the face
// has twice the pixels each way and is drawn at that resolution, with the
// same layout (the picture's device pixel ratio is the scale).
QImage renderFace(const WindowSkin& skin, ImageSet set, int state, bool shifted, int scale = 1);

// The rectangle `layoutRect` (in layout pixels) of a picture drawn at its
// device pixel ratio, as a picture of the same ratio.
QImage cutLayoutRect(const QImage& picture, const QRect& layoutRect);

// Pure black inside the rounded outline, pure white outside, decided per
// pixel centre, so no blended edge pixel can be read as either by mistake;
// a one-bit picture.
QImage renderMask(QSize size, qreal radius);

// The layout file: [SCREEN], [BUTTONINFO] and, when given, [BUTTONINFO2].
QByteArray layoutText(const WindowSkin& skin, const std::vector<Frame>& frames = {});

// Background, mask and every state picture of the window at scale 1; at
// scale 2 the background and the state pictures under their "@2x" names
// (the mask and its rectangles give the window's shape in layout pixels and
// exist once).
std::vector<OutputFile> windowFiles(const WindowSkin& skin, int scale = 1);
// The state pictures of the window alone, at `scale`.
std::vector<OutputFile> statePictureFiles(const WindowSkin& skin, int scale);

// Writes a file into `folder` through a temporary file, so an interrupted
// run never leaves half a picture. JPEG for .jpg, 24-bit BMP for .bmp (1-bit
// for a one-bit picture), PNG otherwise.
bool writeOutput(const QDir& folder, const OutputFile& file);

}  // namespace tavrinex::skingen
