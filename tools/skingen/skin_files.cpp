#include "skin_files.h"

#include <stdexcept>

#include "ui/controls/key_legends.h"
#include "ui/controls/skin_scale.h"

namespace tavrinex::skingen {
namespace {

// The main window's faces also as stored pixels: it opens without decoding
// a JPEG.
void addWithPixels(std::vector<OutputFile>& files, std::vector<OutputFile> pictures) {
    for (OutputFile& file : pictures) {
        if (file.name.endsWith(QLatin1String(".jpg"))) {
            OutputFile pixels = storePixels(file);
            files.push_back(std::move(file));
            files.push_back(std::move(pixels));
        } else {
            files.push_back(std::move(file));
        }
    }
}

}  // namespace

std::vector<OutputFile> allSkinFiles(const SkinOptions& options) {
    std::vector<OutputFile> files;
    const WindowSkin main = mainWindowSkin(options);
    // The same window with the ABNT2 legends on its keys: only its state
    // pictures differ, so it must lay out exactly the same controls.
    const WindowSkin abnt2 = mainWindowSkin(options, ui::KeyLegends::Abnt2);
    if (layoutText(abnt2, arrowFrames()) != layoutText(main, arrowFrames())) {
        throw std::logic_error("the legend sets of the main window lay out different controls");
    }
    files.push_back({main.layoutFile, {}, layoutText(main, arrowFrames())});
    const std::vector<WindowSkin> dialogs{compositeSkin(), profileSkin()};
    for (const WindowSkin& dialog : dialogs) {
        files.push_back({dialog.layoutFile, {}, layoutText(dialog)});
    }
    // Every picture at 1× and at 2×; the layout files, the mask and the
    // icons (drawn large and scaled down by the desktop) once.
    for (int scale : {1, ui::kHighSkinScale}) {
        std::vector<OutputFile> mainFiles = windowFiles(main, scale);
        const QImage background = mainFiles.front().image;
        addWithPixels(files, std::move(mainFiles));
        addWithPixels(files, statePictureFiles(abnt2, scale));
        files.push_back(
            {ui::scaledSkinName("Arrow.jpg", scale), arrowPicture(main, background), {}});
        for (OutputFile& file : lightingBitmaps(main, background)) {
            file.name = ui::scaledSkinName(file.name, scale);
            files.push_back(std::move(file));
        }
        for (const WindowSkin& dialog : dialogs) {
            for (OutputFile& file : windowFiles(dialog, scale)) {
                files.push_back(std::move(file));
            }
        }
    }
    for (OutputFile& file : iconFiles()) {
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace tavrinex::skingen
