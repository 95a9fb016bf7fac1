#include "platform/key_store.h"

#include <charconv>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/ini_cache.h"
#include "platform/ini_document.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/quoted_text.h"

namespace tavrinex::platform {

namespace {

constexpr std::string_view kDwordPrefix = "dword:";
constexpr std::string_view kStringPrefix = "sz:";

std::string dwordText(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return std::string(kDwordPrefix) + text;
}

std::string escape(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const std::string_view escaped = backslashEscape(static_cast<unsigned char>(c));
        if (escaped.empty()) {
            out += c;
        } else {
            out += escaped;
        }
    }
    return out + "\"";
}

// Reverses escape(); false for anything escape() cannot have written.
bool unescape(std::string_view quoted, std::string& out) {
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return false;
    }
    quoted = quoted.substr(1, quoted.size() - 2);
    out.clear();
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\') {
            out += quoted[i];
            continue;
        }
        if (++i == quoted.size()) {
            return false;
        }
        const std::optional<char> character = unescapedCharacter(quoted[i]);
        if (!character) {
            return false;
        }
        out += *character;
    }
    return true;
}

}  // namespace

KeyStore::KeyStore(std::filesystem::path file) : file_(std::move(file)) {}

bool KeyStore::keyExists(std::string_view key) const {
    std::shared_ptr<const IniDocument> doc = loadIniDocument(file_);
    return doc && doc->hasSection(key);
}

bool KeyStore::createKey(std::string_view key) {
    if (keyExists(key)) {
        return true;
    }
    (void)createPrivateFolders(file_.parent_path());  // a failure shows in the write
    return updateFileLocked(
        file_,
        [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            IniDocument doc = IniDocument::parse(current.value_or(std::string()));
            if (!doc.addSection(key)) {
                return std::nullopt;
            }
            return doc.serialize();
        },
        kMaxIniFile);
}

std::optional<std::string> KeyStore::rawValue(std::string_view key, std::string_view name) const {
    std::shared_ptr<const IniDocument> doc = loadIniDocument(file_);
    if (!doc) {
        return std::nullopt;
    }
    return doc->value(key, name);
}

ValueStatus KeyStore::readDword(std::string_view key, std::string_view name,
                                std::uint32_t& value) const {
    std::optional<std::string> raw = rawValue(key, name);
    if (!raw) {
        return ValueStatus::Missing;
    }
    std::string_view text = *raw;
    if (text.substr(0, kDwordPrefix.size()) != kDwordPrefix) {
        return ValueStatus::WrongType;
    }
    text.remove_prefix(kDwordPrefix.size());
    std::uint32_t parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, 16);
    // The whole text must be one to eight hex digits. "0000000a" gives 10; "0x10" stops at the x,
    // an empty text has no digits, and "000000001" fits the type but has nine characters. `value`
    // is changed only on success.
    if (error != std::errc() || end != text.data() + text.size() || text.size() > 8) {
        return ValueStatus::WrongType;
    }
    value = parsed;
    return ValueStatus::Ok;
}

ValueStatus KeyStore::readString(std::string_view key, std::string_view name,
                                 std::string& value) const {
    std::optional<std::string> raw = rawValue(key, name);
    if (!raw) {
        return ValueStatus::Missing;
    }
    std::string_view text = *raw;
    if (text.substr(0, kStringPrefix.size()) != kStringPrefix) {
        return ValueStatus::WrongType;
    }
    // Decoded aside, because unescape may fail halfway; the caller's `value` then stays as it was.
    std::string decoded;
    if (!unescape(text.substr(kStringPrefix.size()), decoded)) {
        return ValueStatus::WrongType;
    }
    value = std::move(decoded);
    return ValueStatus::Ok;
}

bool KeyStore::writeRaw(std::string_view key, std::string_view name, std::string_view raw) {
    const std::pair<std::string_view, std::string> value{name, std::string(raw)};
    return writeRaws(key, {&value, 1});
}

bool KeyStore::writeRaws(std::string_view key,
                         std::span<const std::pair<std::string_view, std::string>> values) {
    (void)createPrivateFolders(file_.parent_path());  // a failure shows in the write
    return updateFileLocked(
        file_,
        [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            IniDocument doc = IniDocument::parse(current.value_or(std::string()));
            for (const auto& [name, raw] : values) {
                if (!doc.set(key, name, raw)) {
                    return std::nullopt;
                }
            }
            return doc.serialize();
        },
        kMaxIniFile);
}

bool KeyStore::writeDword(std::string_view key, std::string_view name, std::uint32_t value) {
    return writeRaw(key, name, dwordText(value));
}

bool KeyStore::writeDwords(std::string_view key,
                           std::span<const std::pair<std::string_view, std::uint32_t>> values) {
    std::vector<std::pair<std::string_view, std::string>> raws;
    raws.reserve(values.size());
    for (const auto& [name, value] : values) {
        raws.emplace_back(name, dwordText(value));
    }
    return writeRaws(key, raws);
}

bool KeyStore::writeString(std::string_view key, std::string_view name, std::string_view value) {
    return writeRaw(key, name, std::string(kStringPrefix) + escape(value));
}

bool KeyStore::deleteValue(std::string_view key, std::string_view name) {
    if (!rawValue(key, name)) {
        return true;
    }
    return updateFileLocked(
        file_,
        [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            if (!current) {
                return std::nullopt;
            }
            IniDocument doc = IniDocument::parse(*current);
            doc.removeKey(key, name);
            return doc.serialize();
        },
        kMaxIniFile);
}

std::filesystem::path defaultKeyStoreFile() {
    return configHome() / "Vornex_MC7310" / "registry.ini";
}

std::optional<RegistryKey> RegistryKey::open(std::shared_ptr<KeyStore> store, std::string path) {
    // Existence is checked here only. If the section is removed later, reads through the key
    // report Missing, and a write creates it again.
    if (!store || !store->keyExists(path)) {
        return std::nullopt;
    }
    return RegistryKey(std::move(store), std::move(path));
}

std::optional<RegistryKey> RegistryKey::create(std::shared_ptr<KeyStore> store, std::string path) {
    if (!store || !store->createKey(path)) {
        return std::nullopt;
    }
    return RegistryKey(std::move(store), std::move(path));
}

}  // namespace tavrinex::platform
