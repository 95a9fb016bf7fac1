#pragma once
// Previews of the skins for review: each window's face under its mask in
// every state, the windows as they will look with their controls, and a
// contact sheet of the lighting bitmaps and icons.

#include <QString>
#include <QStringList>

#include <vector>

#include "skin_output.h"
#include "windows.h"

namespace tavrinex::skingen {

// Writes PNG previews into `folder` (created when missing) and returns
// their paths. `languageFile` gives the captions and labels (English texts
// of the language file); without it the layout keys stand in.
QStringList renderScreenshots(const std::vector<OutputFile>& skinFiles, const SkinOptions& options,
                              const QString& folder, const QString& languageFile);

}  // namespace tavrinex::skingen
