#pragma once
// The per-user value store that stands in for the registry.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tavrinex::platform {

// What reading a typed value can find.
enum class ValueStatus { Ok, Missing, WrongType };

// A per-user store of typed values under key paths, standing in for the
// registry: keys such as "HKEY_CURRENT_USER\Software\Vornex_MC7310" hold
// named values of type DWORD or string. Key paths and value names compare
// without regard to case. Everything lives in one text file, re-read on
// every access and replaced atomically on every write; writers take a lock,
// so two processes writing at once both keep their values.
//
// File form: one section per key, `name=dword:0000000a` or
// `name=sz:"text"` (with \\, \", \n, \r escaped in the text).
class KeyStore {
  public:
    explicit KeyStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }

    bool keyExists(std::string_view key) const;
    // Creates the key (and the store's folder and file) when missing.
    bool createKey(std::string_view key);

    ValueStatus readDword(std::string_view key, std::string_view name, std::uint32_t& value) const;
    ValueStatus readString(std::string_view key, std::string_view name, std::string& value) const;
    bool writeDword(std::string_view key, std::string_view name, std::uint32_t value);
    // Several DWORD values of one key in one replacement of the file: all
    // are written, or (false) none.
    bool writeDwords(std::string_view key,
                     std::span<const std::pair<std::string_view, std::uint32_t>> values);
    bool writeString(std::string_view key, std::string_view name, std::string_view value);
    // Succeeds when the value is gone afterwards, also when it never existed.
    bool deleteValue(std::string_view key, std::string_view name);

  private:
    std::optional<std::string> rawValue(std::string_view key, std::string_view name) const;
    bool writeRaw(std::string_view key, std::string_view name, std::string_view raw);
    bool writeRaws(std::string_view key,
                   std::span<const std::pair<std::string_view, std::string>> values);

    std::filesystem::path file_;
};

// $XDG_CONFIG_HOME/Vornex_MC7310/registry.ini (XDG default ~/.config).
std::filesystem::path defaultKeyStoreFile();

// An opened key of a store: what a registry key handle stands for.
class RegistryKey {
  public:
    // The key when it exists; empty otherwise.
    static std::optional<RegistryKey> open(std::shared_ptr<KeyStore> store, std::string path);
    // The key, created when missing; empty when it can be neither found nor
    // created (an unwritable configuration folder).
    static std::optional<RegistryKey> create(std::shared_ptr<KeyStore> store, std::string path);

    const std::string& path() const { return path_; }

    ValueStatus readDword(std::string_view name, std::uint32_t& value) const {
        return store_->readDword(path_, name, value);
    }
    ValueStatus readString(std::string_view name, std::string& value) const {
        return store_->readString(path_, name, value);
    }
    bool writeDword(std::string_view name, std::uint32_t value) const {
        return store_->writeDword(path_, name, value);
    }
    bool writeDwords(std::span<const std::pair<std::string_view, std::uint32_t>> values) const {
        return store_->writeDwords(path_, values);
    }
    bool writeString(std::string_view name, std::string_view value) const {
        return store_->writeString(path_, name, value);
    }
    bool deleteValue(std::string_view name) const { return store_->deleteValue(path_, name); }

  private:
    RegistryKey(std::shared_ptr<KeyStore> store, std::string path)
        : store_(std::move(store)), path_(std::move(path)) {}

    std::shared_ptr<KeyStore> store_;
    std::string path_;
};

}  // namespace tavrinex::platform
