/*
 * Reads single values from a parsed INI document obtained through loadIniDocument, and makes
 * changes by parsing, editing and serializing the file's text inside one updateFileLocked call.
 * Readers treat a null document like an absent value. Writers pass a small callback to
 * editDocument, whose Edit result decides whether new text is handed back. An edit works on the
 * text updateFileLocked supplies, not on the document the readers use.
 */
#include "platform/private_profile.h"

#include <climits>
#include <functional>
#include <optional>

#include "platform/atomic_file.h"
#include "platform/ini_cache.h"
#include "platform/ini_document.h"
#include "platform/utf.h"

namespace tavrinex::platform {

namespace {

std::optional<std::string> rawValue(const std::filesystem::path& file, std::string_view section,
                                    std::string_view key) {
    std::shared_ptr<const IniDocument> doc = loadIniDocument(file);
    if (!doc) {
        return std::nullopt;
    }
    return doc->value(section, key);
}

// The length check keeps a lone quote from counting as both the opening and the closing one. Only
// the outer pair goes, and the view returned points into the argument's storage.
std::string_view stripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string_view stripTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

enum class Edit { Unchanged, Changed, Refused };

// True when the change was written or nothing needed changing; false when the change was refused,
// the write failed or the callback never ran.
bool editDocument(const std::filesystem::path& file, bool createIfMissing,
                  const std::function<Edit(IniDocument&)>& change) {
    Edit outcome = Edit::Refused;  // stays so when the file cannot be read
    const bool written = updateFileLocked(
        file,
        [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            if (!current && !createIfMissing) {
                outcome = Edit::Unchanged;
                return std::nullopt;
            }
            // A file that is missing but may be created is edited as an empty document.
            IniDocument doc = IniDocument::parse(current.value_or(std::string()));
            outcome = change(doc);
            if (outcome != Edit::Changed) {
                return std::nullopt;
            }
            return doc.serialize();
        },
        kMaxIniFile);
    // The write's own result counts only when there was something to write; otherwise it says
    // nothing about success.
    return outcome == Edit::Changed ? written : outcome == Edit::Unchanged;
}

}  // namespace

std::string iniReadString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue,
                          std::size_t bufferChars) {
    // Without this, bufferChars - 1 would wrap round to the largest size and nothing would be cut.
    if (bufferChars == 0) {
        return {};
    }
    std::optional<std::string> raw = rawValue(file, section, key);
    // Only a stored value loses its quotes. The default keeps them and loses trailing blanks
    // instead.
    std::string_view text = raw ? stripQuotes(*raw) : stripTrailingBlanks(defaultValue);
    return std::string(cutToUtf16Units(text, bufferChars - 1));
}

int iniReadInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
               int defaultValue) {
    std::optional<std::string> raw = rawValue(file, section, key);
    if (!raw) {
        return defaultValue;
    }
    std::string_view text = stripQuotes(*raw);
    std::size_t pos = text.find_first_not_of(" \t");
    // An empty or blank value is present, so it reads 0 and not the default.
    if (pos == std::string_view::npos) {
        return 0;
    }
    bool negative = false;
    if (text[pos] == '-' || text[pos] == '+') {
        negative = text[pos] == '-';
        ++pos;
    }
    long long value = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        value = value * 10 + (text[pos] - '0');
        // The cap is one above INT_MAX so that "-2147483648" still reaches INT_MIN. Checking after
        // each digit keeps the product far inside long long.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;  // saturate, never overflow
        }
    }
    if (negative) {
        value = -value;
    } else if (value > INT_MAX) {
        value = INT_MAX;
    }
    return static_cast<int>(value);
}

bool iniWriteString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value) {
    return editDocument(file, true, [&](IniDocument& doc) {
        return doc.set(section, key, value) ? Edit::Changed : Edit::Refused;
    });
}

bool iniWriteStrings(const std::filesystem::path& file, std::string_view section,
                     std::span<const std::pair<std::string, std::string>> values) {
    return editDocument(file, true, [&](IniDocument& doc) {
        // One refused pair drops the whole edited document, so earlier pairs are not written
        // either. An empty list still counts as a change.
        for (const auto& [key, value] : values) {
            if (!doc.set(section, key, value)) {
                return Edit::Refused;
            }
        }
        return Edit::Changed;
    });
}

bool iniDeleteKey(const std::filesystem::path& file, std::string_view section,
                  std::string_view key) {
    // Deleting from a missing file, or a key that is not there, succeeds without creating or
    // rewriting anything.
    return editDocument(file, false, [&](IniDocument& doc) {
        return doc.removeKey(section, key) ? Edit::Changed : Edit::Unchanged;
    });
}

bool iniDeleteSection(const std::filesystem::path& file, std::string_view section) {
    return editDocument(file, false, [&](IniDocument& doc) {
        return doc.removeSection(section) ? Edit::Changed : Edit::Unchanged;
    });
}

std::vector<std::string> iniSectionNames(const std::filesystem::path& file) {
    std::shared_ptr<const IniDocument> doc = loadIniDocument(file);
    return doc ? doc->sectionNames() : std::vector<std::string>();
}

}  // namespace tavrinex::platform
