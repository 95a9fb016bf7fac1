/*
 * Picks the 1× or 2× pictures by the screen's ratio and puts the scale's suffix before the
 * extension.
 */
#include "ui/controls/skin_scale.h"

namespace tavrinex::ui {

int skinScaleFor(qreal devicePixelRatio) {
    return devicePixelRatio > 1.0 ? kHighSkinScale : 1;
}

QString scaledSkinName(const QString& name, int scale) {
    if (scale <= 1) {
        return name;
    }
    const QString suffix = QStringLiteral("@%1x").arg(scale);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot inside a folder name is not the picture's extension.
    if (dot <= 0 || name.indexOf(QLatin1Char('/'), dot) >= 0) {
        // "a.b/face" at 2 becomes "a.b/face@2x": its only dot lies before the slash.
        return name + suffix;
    }
    return name.left(dot) + suffix + name.mid(dot);
}

std::filesystem::path scaledSkinFile(const std::filesystem::path& file, int scale) {
    if (scale <= 1) {
        return file;
    }
    // Only the last path component is renamed.
    const QString name = QString::fromStdString(file.filename().string());
    return file.parent_path() / scaledSkinName(name, scale).toStdString();
}

}  // namespace tavrinex::ui
