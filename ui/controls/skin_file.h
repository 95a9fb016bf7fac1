#pragma once
// Skin files (pictures, stored shapes and pixels) are opened only when they
// are regular files: a FIFO in the skin folder would otherwise hold the
// window thread in open().

#include <QFile>

#include <filesystem>

namespace tavrinex::ui {

// Opens `file` (whose name is set) for reading; false when it cannot be
// opened or is not a regular file. Once open, the file no longer tells its
// name (it is open on a descriptor): take the name before.
bool openSkinFile(QFile& file);

}  // namespace tavrinex::ui
