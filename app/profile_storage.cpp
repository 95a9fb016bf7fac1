/*
 * Reads and writes the application's values in a key store, with one key per section. All four
 * accessors build the key path the same way, so a value written under a section and entry is
 * looked up in the same place.
 */
#include "app/profile_storage.h"

#include <cstdint>

namespace tavrinex {

std::string profileStorageKey(std::string_view section) {
    std::string key = kProfileStorageRoot;
    key += '\\';
    key += kApplicationTitle;
    key += '\\';
    key += section;
    return key;
}

int GetProfileInt(platform::KeyStore* store, std::string_view section, std::string_view entry,
                  int defaultValue) {
    std::uint32_t value = 0;
    // The null test comes first, so a missing store is never dereferenced.
    if (store == nullptr ||
        store->readDword(profileStorageKey(section), entry, value) != platform::ValueStatus::Ok) {
        return defaultValue;
    }
    // Undoes the cast made in WriteProfileInt: -1 is stored as 0xFFFFFFFF and comes back as -1.
    return static_cast<int>(value);
}

std::string GetProfileString(platform::KeyStore* store, std::string_view section,
                             std::string_view entry, std::string_view defaultValue) {
    std::string value;
    if (store == nullptr ||
        store->readString(profileStorageKey(section), entry, value) != platform::ValueStatus::Ok) {
        return std::string(defaultValue);
    }
    return value;
}

bool WriteProfileInt(platform::KeyStore* store, std::string_view section, std::string_view entry,
                     int value) {
    return store != nullptr &&
           store->writeDword(profileStorageKey(section), entry, static_cast<std::uint32_t>(value));
}

bool WriteProfileString(platform::KeyStore* store, std::string_view section, std::string_view entry,
                        std::string_view value) {
    return store != nullptr && store->writeString(profileStorageKey(section), entry, value);
}

}  // namespace tavrinex
