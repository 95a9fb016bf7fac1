/*
 * Holds the one shared state object, built on first use, and fills in its store and settings key.
 */
#include "app/app_shared.h"

namespace tavrinex {

AppShared& appShared() {
    static AppShared shared;
    return shared;
}

bool openSettingsKey(std::shared_ptr<platform::KeyStore> store) {
    AppShared& shared = appShared();
    // The store stays in the shared state even when this returns false.
    shared.keyStore = store;
    shared.settingsKey = platform::RegistryKey::open(store, kSettingsKeyPath);
    if (!shared.settingsKey) {
        shared.settingsKey = platform::RegistryKey::create(store, kSettingsKeyPath);
    }
    return shared.settingsKey.has_value();
}

}  // namespace tavrinex
