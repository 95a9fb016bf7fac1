#pragma once
// An INI file held line by line, changed in place without disturbing the rest.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrinex::platform {

// An INI file held line by line, so that a change keeps every other line —
// comments, blank lines, order, unknown entries — exactly as it was.
// Sections and keys compare without regard to ASCII case; the first section
// and the first key of a name win, as with the Windows private-profile
// functions. Values are returned with surrounding white space removed and
// otherwise untouched.
class IniDocument {
  public:
    enum class Encoding { Utf8, Utf8Bom, Utf16LeBom };

    // Decodes a file's bytes: UTF-8 with or without a byte-order mark, or
    // UTF-16LE with its byte-order mark.
    static IniDocument parse(std::string_view bytes);

    // The file's bytes, in the encoding and line endings it was read with
    // (new files: UTF-8 and "\n").
    std::string serialize() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;
    std::vector<std::string> sectionNames() const;
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    // Sets a value, creating the section (at the end) and the key (after the
    // section's last entry) when needed. Refuses (false) a section or key
    // that could not be read back as the same name: empty, holding a line
    // break, a section holding ']' or a key holding '='. Line breaks in a
    // value become spaces, so a value can never add lines to the file.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // Adds an empty section at the end unless one of that name exists.
    // Refuses the same names as set().
    bool addSection(std::string_view section);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    Encoding encoding() const { return encoding_; }

  private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        std::string text;
        Kind kind = Kind::Other;
        std::string name;   // section or key, trimmed
        std::string value;  // entries only, trimmed
    };

    static Line classify(std::string text);
    static bool validSectionName(std::string_view section);
    void appendSection(std::string_view section);
    // Index of the first matching section header, or npos.
    std::size_t findSection(std::string_view section) const;
    // One past the last line that belongs to the section starting at `header`.
    std::size_t sectionEnd(std::size_t header) const;

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Utf8;
    std::string newline_ = "\n";
    bool finalNewline_ = true;
};

// Compares two texts without regard to ASCII case.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace tavrinex::platform
