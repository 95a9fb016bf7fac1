// Entry point of the utility. The main window is not built yet: for now the
// program sets up its paths and settings, reports them and the language it
// would show, and exits.
#include <cstdio>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "platform/key_store.h"
#include "platform/paths.h"

int main() {
    using namespace tavrinex;
    appPaths() = buildAppPaths(platform::executablePath());
    appPaths().perUserFolder = platform::perUserDataFolder();
    openSettingsKey(std::make_shared<platform::KeyStore>(platform::defaultKeyStoreFile()));

    const int language = GetLanguageIndex();
    std::printf("%s\n", GetText("MAIN_CAPTION", language).c_str());
    std::printf("program folder: %s\n", appPaths().executableFolder.c_str());
    std::printf("per-user folder: %s\n", appPaths().perUserFolder.c_str());
    std::printf("language: %04X\n", GetLanguageId());
    std::printf("The main window and the keyboard link are not built yet.\n");
    return 0;
}
