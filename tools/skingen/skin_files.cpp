/*
 * Builds the complete list of skin files in memory and writes nothing to disk. The main window
 * goes first because its rendered background is also the input for the arrow picture and the
 * lighting bitmaps; dialogs and icons follow.
 */
#include "skin_files.h"

namespace tavrinex::skingen {

std::vector<OutputFile> allSkinFiles(const SkinOptions& options) {
    std::vector<OutputFile> files;
    const WindowSkin main = mainWindowSkin(options);
    std::vector<OutputFile> mainFiles = windowFiles(main);
    // Copied before the loop below moves the files away. It relies on windowFiles() putting the
    // background first.
    const QImage background = mainFiles.front().image;
    files.push_back({main.layoutFile, {}, layoutText(main, arrowFrames())});
    // The main window's faces also as stored pixels: it opens without
    // decoding a JPEG.
    for (OutputFile& file : mainFiles) {
        if (file.name.endsWith(QLatin1String(".jpg"))) {
            // Must run before file is moved: it also fills in file.text.
            OutputFile pixels = storePixels(file);
            files.push_back(std::move(file));
            files.push_back(std::move(pixels));
        } else {
            files.push_back(std::move(file));
        }
    }
    files.push_back({"Arrow.jpg", arrowPicture(main, background), {}});
    for (OutputFile& file : lightingBitmaps(main, background)) {
        files.push_back(std::move(file));
    }
    for (const WindowSkin& dialog : {compositeSkin(), profileSkin()}) {
        files.push_back({dialog.layoutFile, {}, layoutText(dialog)});
        for (OutputFile& file : windowFiles(dialog)) {
            files.push_back(std::move(file));
        }
    }
    for (OutputFile& file : iconFiles()) {
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace tavrinex::skingen
