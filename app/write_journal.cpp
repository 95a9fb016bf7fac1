/*
 * Keeps a record on disk of a keyboard write, so that a later run can tell that one was cut short.
 * begin() stores a copy of the image and then an entry marked begun; end() marks the entry ended
 * and then removes the copy. unfinished() reports an entry still marked begun, and copy() gives
 * back the stored image. The objects hold only the two paths, so the files are the sole state and
 * any object with the same paths can carry on. Parsing takes an entry whole or not at all.
 */
#include "app/write_journal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "platform/atomic_file.h"
#include "platform/atomic_write.h"
#include "platform/diagnostics.h"
#include "platform/fnv_hash.h"
#include "platform/paths.h"

namespace tavrinex::app {
namespace {

// Compared exactly when reading, so a file with another number at the end is no entry.
constexpr std::string_view kFirstLine = "tavrinex write journal 1";
// Limit in bytes of one decoded value. Its escaped form may be three times as long, since one byte
// can become "%XX".
constexpr std::size_t kMaxValue = 8192;

// Keeps a value on its own line: a raw newline would end the line and start a false key. The
// percent sign is escaped too, so that unescaped() can reverse the result: "50%" and a newline
// become "50%25%0A". Bytes from 0x80 up pass unchanged, which leaves UTF-8 text readable.
std::string escaped(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

// Takes capital digits only, the form escaped() writes; -1 marks any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
    if (text.size() > 3 * kMaxValue) {
        return std::nullopt;
    }
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return std::nullopt;  // written escaped, never raw
        }
        if (text[i] != '%') {
            value += text[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it, while
        // "%41" passes.
        if (i + 2 >= text.size()) {
            return std::nullopt;  // a cut escape
        }
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "%0A" gives 0 and 10, hence byte 0x0A. The two digits are skipped here and the percent
        // sign by the loop's own step.
        value += static_cast<char>(high << 4 | low);
        i += 2;
    }
    if (value.size() > kMaxValue) {
        return std::nullopt;
    }
    return value;
}

// Reads a list such as "0,2". Empty text is a valid empty list; a repeated profile or anything but
// a single digit from 0 to 2 refuses the whole list.
std::optional<std::vector<int>> parseProfiles(std::string_view text) {
    std::vector<int> profiles;
    if (text.empty()) {
        return profiles;
    }
    std::size_t at = 0;
    // The <= catches a trailing comma: in "0," the position reaches 2, equal to the size, and the
    // empty last part is refused. In "0" it moves to 2, past size 1, and the loop ends.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string_view part = text.substr(at, comma - at);
        if (part.size() != 1 || part[0] < '0' || part[0] > '2') {
            return std::nullopt;
        }
        const int profile = part[0] - '0';
        for (const int seen : profiles) {
            if (seen == profile) {
                return std::nullopt;
            }
        }
        profiles.push_back(profile);
        at = comma + 1;
    }
    return profiles;
}

// Local time without a zone, or empty text when the conversion fails; describeJournalEntry() then
// leaves the time out.
std::string now() {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&seconds, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

platform::AtomicWriteOptions privateFile() {
    platform::AtomicWriteOptions options;
    // Only the owner may read or write the files.
    options.mode = 0600;
    options.createFolders = true;
    return options;
}

}  // namespace

// Writes every key, even with an empty value, and ends the last line with a newline, without which
// parseJournalEntry() would refuse the text. The profiles need no escaping, being digits and
// commas.
std::string formatJournalEntry(const JournalEntry& entry) {
    std::string profiles;
    for (const int profile : entry.profiles) {
        profiles += (profiles.empty() ? "" : ",") + std::to_string(profile);
    }
    std::string text(kFirstLine);
    text += "\nwhat=" + escaped(entry.what);
    text += "\nsource=" + escaped(entry.source);
    text += "\nprofiles=" + profiles;
    text += "\nbegan=" + escaped(entry.began);
    text += std::string("\nstate=") + (entry.ended ? "ended" : "begun") + "\n";
    return text;
}

// Needs the first line, a non-empty "what" and a "state"; the other keys may be missing and keep
// their defaults. The order of the keys is free.
std::optional<JournalEntry> parseJournalEntry(std::string_view text) {
    if (text.size() > 64 * 1024) {
        return std::nullopt;
    }
    JournalEntry entry;
    std::set<std::string, std::less<>> seen;
    bool first = true;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            return std::nullopt;  // every line ends: a cut file is no entry
        }
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        if (first) {
            if (line != kFirstLine) {
                return std::nullopt;
            }
            first = false;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view key = line.substr(0, equals);
        const std::string_view raw = line.substr(equals + 1);
        // A repeated key refuses the entry, so two contradicting "state" lines are never settled
        // by their order. This holds for unknown keys too.
        if (!seen.emplace(key).second) {
            return std::nullopt;
        }
        if (key == "profiles") {
            std::optional<std::vector<int>> profiles = parseProfiles(raw);
            if (!profiles) {
                return std::nullopt;
            }
            entry.profiles = std::move(*profiles);
            continue;
        }
        if (key == "state") {
            if (raw != "begun" && raw != "ended") {
                return std::nullopt;
            }
            entry.ended = raw == "ended";
            continue;
        }
        // Runs before the key is looked at, so a badly escaped value refuses the entry even under
        // an unknown key.
        std::optional<std::string> value = unescaped(raw);
        if (!value) {
            return std::nullopt;
        }
        if (key == "what") {
            entry.what = std::move(*value);
        } else if (key == "source") {
            entry.source = std::move(*value);
        } else if (key == "began") {
            entry.began = std::move(*value);
        }
        // Keys of a later version are stepped over.
    }
    // `first` is still set when the text was empty.
    if (first || !seen.contains("what") || !seen.contains("state") || entry.what.empty()) {
        return std::nullopt;
    }
    return entry;
}

// A restore reads "restore from <source>, begun <time>"; any other action has its source straight
// after it.
std::string describeJournalEntry(const JournalEntry& entry) {
    std::string text = entry.what;
    if (!entry.source.empty()) {
        text += (entry.what == "restore" ? " from " : " ") + entry.source;
    }
    if (!entry.began.empty()) {
        text += ", begun " + entry.began;
    }
    return text;
}

// Only builds the two paths and touches no file. Replacing characters such as '/' and '.' with '_'
// keeps the name a single component inside the folder.
WriteJournal::WriteJournal(std::filesystem::path folder, std::string_view keyboard) {
    std::string name;
    for (const char c : keyboard) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    if (name.empty()) {
        name = "keyboard";
    }
    entry_ = folder / (name + ".journal");
    copy_ = folder / (name + ".fwc");
}

namespace {

// Sixteen hex digits with leading zeros. The same text gives the same name in every run, which is
// how a later run finds the journal again.
std::string hashOf(std::string_view text) {
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(platform::fnv1a64(
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))));
    return hash;
}

}  // namespace

WriteJournal WriteJournal::forThisKeyboard(std::string_view keyboardName) {
    const std::filesystem::path folder = platform::stateHome() / "tavrinex" / "journal";
    const char* backend = std::getenv("HIDSERV_BACKEND");
    // Anything but exactly "virtual" counts as USB, an unset variable included.
    if (backend == nullptr || std::string_view(backend) != "virtual") {
        // Without a name (no keyboard yet, an older library) every keyboard
        // on USB shares one journal.
        return keyboardName.empty() ? WriteJournal(folder, "usb")
                                    : WriteJournal(folder, "usb-" + hashOf(keyboardName));
    }
    const char* state = std::getenv("HIDSERV_VIRTUAL_STATE");
    if (state == nullptr || state[0] == '\0') {
        return WriteJournal(folder, "virtual");
    }
    return WriteJournal(folder, "virtual-" + hashOf(state));
}

// Replaces both files of this keyboard, even those of an unfinished write, so read unfinished()
// and copy() before calling it. A start time already in the entry is kept.
JournalWrite WriteJournal::begin(JournalEntry entry, std::span<const std::uint8_t> image) {
    if (entry.began.empty()) {
        entry.began = now();
    }
    entry.ended = false;
    // The copy first: an entry that says "begun" always has its copy.
    if (const int error = platform::replaceFileAtomically(
            copy_, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
            privateFile());
        error != 0) {
        platform::diagnose("journal: cannot write " + copy_.string() + ": " + std::strerror(error));
        return JournalWrite::Failed;
    }
    if (const int error =
            platform::replaceFileAtomically(entry_, formatJournalEntry(entry), privateFile());
        error != 0) {
        platform::diagnose("journal: cannot write " + entry_.string() + ": " +
                           std::strerror(error));
        return JournalWrite::Failed;
    }
    return JournalWrite::Written;
}

// Works from the entry on disk, not from what begin() was given. A missing or unreadable entry
// counts as success and leaves the copy alone.
JournalWrite WriteJournal::end() {
    const std::optional<std::string> text = platform::readWholeFile(entry_);
    std::optional<JournalEntry> entry = text ? parseJournalEntry(*text) : std::nullopt;
    if (!entry) {
        return JournalWrite::Written;  // nothing began that could be ended
    }
    entry->ended = true;
    // The entry is marked before the copy goes. A stop between the two leaves a spare copy beside
    // an ended entry; the other order could leave a begun entry without its copy.
    if (const int error =
            platform::replaceFileAtomically(entry_, formatJournalEntry(*entry), privateFile());
        error != 0) {
        platform::diagnose("journal: cannot write " + entry_.string() + ": " +
                           std::strerror(error));
        return JournalWrite::Failed;
    }
    std::error_code ignored;
    // A failed removal does no harm: the entry already says ended, and the next begin() replaces
    // the copy.
    std::filesystem::remove(copy_, ignored);
    return JournalWrite::Written;
}

// No file and an ended entry both give nothing silently; only a file that does not parse is also
// reported.
std::optional<JournalEntry> WriteJournal::unfinished() const {
    const std::optional<std::string> text = platform::readWholeFile(entry_);
    if (!text) {
        return std::nullopt;
    }
    std::optional<JournalEntry> entry = parseJournalEntry(*text);
    if (!entry) {
        platform::diagnose("journal: " + entry_.string() + " is no journal entry; ignored");
        return std::nullopt;
    }
    if (entry->ended) {
        return std::nullopt;
    }
    return entry;
}

// Does not look at the entry, so a copy that outlived end() is returned too; ask unfinished()
// first.
std::optional<std::string> WriteJournal::copy() const {
    return platform::readWholeFile(copy_);
}

}  // namespace tavrinex::app
