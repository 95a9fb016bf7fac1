/*
 * Opens a skin file through a descriptor from openRegularFile(); on success the QFile owns the
 * descriptor, and a failed open closes it here.
 */
#include "ui/controls/skin_file.h"

#include <unistd.h>

#include "platform/regular_file.h"

namespace tavrinex::ui {

bool openSkinFile(QFile& file) {
    const int fd = platform::openRegularFile(
        std::filesystem::path(QFile::encodeName(file.fileName()).toStdString()));
    if (fd < 0) {
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace tavrinex::ui
