#pragma once
// The write journal: what the last write of the whole configuration to a
// keyboard was, and whether it ended. A write that is cut off (the keyboard
// pulled out, an error answer, the program killed) leaves the keyboard with
// part of the new configuration over the old one; the journal lets the next
// start or command say so, name the write and send it again.
//
// One journal per keyboard, in $XDG_STATE_HOME/tavrinex/journal/: a small
// text entry (<keyboard>.journal) and a copy of the configuration being
// written, as a profile file (<keyboard>.fwc). Both are written atomically
// with mode 0600 (a restored file's name and the macros are the user's own).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinex::app {

struct JournalEntry {
    std::string what;           // "restore", "apply", "key", …: the kind of write
    std::string source;         // the file restored from, or the change in words
    std::vector<int> profiles;  // the key tables written, each 0-2
    std::string began;          // local time, "2024-05-01 14:03:22"
    bool ended = false;
};

enum class JournalWrite { Written, Failed };

class WriteJournal {
  public:
    // `folder` holds the journals; `keyboard` names the keyboard's own
    // (letters, digits, '-' and '_' only; anything else becomes '_').
    WriteJournal(std::filesystem::path folder, std::string_view keyboard);

    // The journal of the keyboard the HID service library is told to use:
    // the USB keyboard `keyboardName` names (as the library tells one from
    // another; empty: every USB keyboard shares one journal), or the
    // virtual keyboard of HIDSERV_VIRTUAL_STATE (each memory file its own
    // keyboard).
    static WriteJournal forThisKeyboard(std::string_view keyboardName = {});

    // Records a write about to begin, with the profile file form of what it
    // sends (`began` is filled in when empty).
    [[nodiscard]] JournalWrite begin(JournalEntry entry, std::span<const std::uint8_t> image);
    // The write began by `begin` ended as a whole: the entry says so and the
    // copy goes.
    [[nodiscard]] JournalWrite end();

    // The entry of a write that began and never ended; nothing when there is
    // none, or when the entry cannot be read as one (it is then ignored).
    [[nodiscard]] std::optional<JournalEntry> unfinished() const;
    // The copy of what that write sent, or nothing when it is gone.
    [[nodiscard]] std::optional<std::string> copy() const;

    const std::filesystem::path& entryFile() const { return entry_; }
    const std::filesystem::path& copyFile() const { return copy_; }

  private:
    std::filesystem::path entry_;
    std::filesystem::path copy_;
};

// The entry's text form and its reading. Reading takes only what the
// format allows: the first line, known keys once each, values without
// control characters (they are written %XX-escaped), profiles 0-2.
[[nodiscard]] std::string formatJournalEntry(const JournalEntry& entry);
[[nodiscard]] std::optional<JournalEntry> parseJournalEntry(std::string_view text);

// The write in words for messages: "restore from /home/a/B.fwc, begun
// 2024-05-01 14:03:22".
[[nodiscard]] std::string describeJournalEntry(const JournalEntry& entry);

}  // namespace tavrinex::app
