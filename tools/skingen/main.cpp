// skingen: draws every skin picture and writes every layout file of the
// windows into a skin folder, or renders previews of the skins.
//
//   skingen [--link URL] [--version TEXT] SKIN_FOLDER
//   skingen --screenshots FOLDER [--language LANG_FILE] [--link URL] [--version TEXT]
//
// Files of the skin folder that skingen does not make are left alone.
#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

#include "screenshots.h"
#include "skin_files.h"

namespace {

int usage() {
    std::fputs(
        "usage: skingen [--link URL] [--version TEXT] SKIN_FOLDER\n"
        "       skingen --screenshots FOLDER [--language LANG_FILE] [--link URL] [--version "
        "TEXT]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures only: no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    using namespace tavrinex::skingen;

    SkinOptions options;
    QString screenshots;
    QString language;
    QString folder;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--link") && hasValue) {
            options.link = args[++i];
        } else if (arg == QLatin1String("--version") && hasValue) {
            options.version = args[++i];
        } else if (arg == QLatin1String("--screenshots") && hasValue) {
            screenshots = args[++i];
        } else if (arg == QLatin1String("--language") && hasValue) {
            language = args[++i];
        } else if (!arg.startsWith(QLatin1String("--")) && folder.isEmpty()) {
            folder = arg;
        } else {
            return usage();
        }
    }
    if (screenshots.isEmpty() == folder.isEmpty()) {
        return usage();
    }

    try {
        const std::vector<OutputFile> files = allSkinFiles(options);
        if (!screenshots.isEmpty()) {
            for (const QString& path : renderScreenshots(files, options, screenshots, language)) {
                std::printf("%s\n", qPrintable(path));
            }
            return 0;
        }
        QDir out(folder);
        if (!out.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "skingen: cannot create %s\n", qPrintable(folder));
            return 1;
        }
        for (const OutputFile& file : files) {
            if (!writeOutput(out, file)) {
                std::fprintf(stderr, "skingen: cannot write %s\n",
                             qPrintable(out.filePath(file.name)));
                return 1;
            }
        }
        std::printf("skingen: %zu files in %s\n", files.size(), qPrintable(out.absolutePath()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "skingen: %s\n", error.what());
        return 1;
    }
    return 0;
}
