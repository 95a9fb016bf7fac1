/*
 * Holds an INI file as a list of lines, each with its original text and what classify read from
 * it. Lookups work on the parsed names and values, while serialize writes the texts, so comments,
 * odd lines and spacing survive an edit elsewhere in the file. Edits pass their new lines through
 * classify too, which keeps text and parsed fields in step. Encoding, line ending and final
 * newline are noted by parse and used again by serialize. When a section name occurs twice,
 * lookups and edits use the first.
 */
#include "platform/ini_document.h"

#include <algorithm>

#include "platform/utf.h"

namespace tavrinex::platform {

namespace {

constexpr std::size_t npos = std::string::npos;

std::string_view trim(std::string_view text) {
    constexpr std::string_view kBlank = " \t\v\f";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

// Folds ASCII letters only; bytes of other UTF-8 characters must match exactly.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string decode(std::string_view bytes, IniDocument::Encoding& encoding) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        encoding = IniDocument::Encoding::Utf16LeBom;
        std::u16string wide;
        wide.reserve(bytes.size() / 2);
        // Units are stored low byte first, so the bytes 41 00 give U+0041. An odd byte at the end
        // has no partner and is dropped.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        return utf16ToUtf8(wide);
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        encoding = IniDocument::Encoding::Utf8Bom;
        return std::string(bytes.substr(3));
    }
    encoding = IniDocument::Encoding::Utf8;
    return std::string(bytes);
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != npos;
}

}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Blank lines, comments starting with ';', lines without '=' and lines with an empty key keep the
// default kind and are carried along as text. A '#' has no special meaning: "#a=b" is an entry
// named "#a".
IniDocument::Line IniDocument::classify(std::string text) {
    Line line;
    // Moved in before `body` is taken, since the view must point into the string that stays.
    line.text = std::move(text);
    std::string_view body = trim(line.text);
    if (body.empty() || body.front() == ';') {
        return line;
    }
    if (body.front() == '[') {
        std::size_t close = body.find(']');
        line.kind = Kind::Section;
        // In "[ A ] x" the bracket is at index 4, so three characters from index 1 are taken and
        // trimmed to "A"; what follows it stays only in the text. Without a closing bracket the
        // rest of the line is the name.
        line.name = std::string(trim(body.substr(1, close == npos ? npos : close - 1)));
        return line;
    }
    std::size_t equals = body.find('=');
    if (equals == npos) {
        return line;
    }
    std::string_view key = trim(body.substr(0, equals));
    if (key.empty()) {
        return line;
    }
    line.kind = Kind::Entry;
    line.name = std::string(key);
    // Only the first '=' separates, so "a=b=c" has the value "b=c".
    line.value = std::string(trim(body.substr(equals + 1)));
    return line;
}

IniDocument IniDocument::parse(std::string_view bytes) {
    IniDocument doc;
    std::string text = decode(bytes, doc.encoding_);
    // One CRLF anywhere makes it the ending of every line when the document is written, so mixed
    // endings become uniform.
    if (text.find("\r\n") != npos) {
        doc.newline_ = "\r\n";
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == npos ? text.size() : end + 1;
        std::size_t stop = end == npos ? text.size() : end;
        // Cuts the '\r' of a CRLF pair: for "a=1\r\nb=2" the first '\n' is at 4, stop moves to 3
        // and the line is "a=1".
        if (stop > start && text[stop - 1] == '\r') {
            --stop;
        }
        doc.lines_.push_back(classify(text.substr(start, stop - start)));
        start = next;
    }
    // An empty file counts as ending in a newline, so lines added to it are written with one.
    doc.finalNewline_ = text.empty() || text.back() == '\n';
    return doc;
}

std::string IniDocument::serialize() const {
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        text += lines_[i].text;
        if (i + 1 < lines_.size() || finalNewline_) {
            text += newline_;
        }
    }
    switch (encoding_) {
        case Encoding::Utf8:
            return text;
        case Encoding::Utf8Bom:
            return "\xEF\xBB\xBF" + text;
        case Encoding::Utf16LeBom: {
            std::u16string wide = utf8ToUtf16(text);
            std::string bytes = "\xFF\xFE";
            bytes.reserve(2 + wide.size() * 2);
            for (char16_t unit : wide) {
                // Low byte first, matching the mark: U+20AC is written as AC 20.
                bytes += static_cast<char>(unit & 0xFF);
                bytes += static_cast<char>(unit >> 8);
            }
            return bytes;
        }
    }
    return text;
}

// Stored names are trimmed but `section` is not, so a padded name finds nothing unless the caller
// trims it.
std::size_t IniDocument::findSection(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Kind::Section && equalsIgnoreCase(lines_[i].name, section)) {
            return i;
        }
    }
    return npos;
}

// Gives the index one past the section's last line. `header` must be a real index: npos + 1 would
// wrap to 0, which is why callers test for npos first.
std::size_t IniDocument::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) {
        ++i;
    }
    return i;
}

// The first of several equal keys wins. An entry with nothing after '=' gives an empty string, not
// an empty optional, and entries above the first header belong to no section and are not found.
std::optional<std::string> IniDocument::value(std::string_view section,
                                              std::string_view key) const {
    const std::size_t header = findSection(section);
    if (header == npos) {
        return std::nullopt;
    }
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry && equalsIgnoreCase(lines_[i].name, key)) {
            return lines_[i].value;
        }
    }
    return std::nullopt;
}

bool IniDocument::hasSection(std::string_view section) const {
    return findSection(section) != npos;
}

std::vector<std::string> IniDocument::sectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind == Kind::Section) {
            names.push_back(line.name);
        }
    }
    return names;
}

// Repeated keys are all listed in file order, though value would return just the first.
std::vector<std::pair<std::string, std::string>> IniDocument::entries(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> result;
    const std::size_t header = findSection(section);
    if (header == npos) {
        return result;
    }
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry) {
            result.emplace_back(lines_[i].name, lines_[i].value);
        }
    }
    return result;
}

bool IniDocument::validSectionName(std::string_view section) {
    section = trim(section);
    // A ']' would end the name early when read back, "a]b" becoming "a", and a line break would
    // split the header.
    return !section.empty() && !hasLineBreak(section) && section.find(']') == npos;
}

// Expects a name that validSectionName accepted and that is not present yet. A blank line is put
// in front unless the document is empty or already ends in one.
void IniDocument::appendSection(std::string_view section) {
    if (!lines_.empty() && !trim(lines_.back().text).empty()) {
        lines_.push_back(classify(""));
    }
    std::string header = "[";
    header += trim(section);
    header += ']';
    lines_.push_back(classify(std::move(header)));
    finalNewline_ = true;
}

// An existing section also gives true and leaves the document unchanged; false means only an
// unusable name.
bool IniDocument::addSection(std::string_view section) {
    if (!validSectionName(section)) {
        return false;
    }
    if (findSection(trim(section)) == npos) {
        appendSection(section);
    }
    return true;
}

bool IniDocument::set(std::string_view section, std::string_view key, std::string_view value) {
    section = trim(section);
    key = trim(key);
    // These keys would not read back as the same entry: '=' would cut the key short, a leading '['
    // would make a header and a leading ';' a comment.
    if (!validSectionName(section) || key.empty() || hasLineBreak(key) || key.find('=') != npos ||
        key.front() == '[' || key.front() == ';') {
        return false;
    }
    std::string cleanValue(trim(value));
    // A line break in the value would start a new line in the file, so each such character becomes
    // a space: "a\r\nb" turns into "a", two spaces, "b".
    std::replace_if(
        cleanValue.begin(), cleanValue.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    std::size_t header = findSection(section);
    if (header == npos) {
        appendSection(section);
        lines_.push_back(classify(std::string(key) + "=" + cleanValue));
        return true;
    }
    const std::size_t end = sectionEnd(header);
    std::size_t lastContent = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry && equalsIgnoreCase(lines_[i].name, key)) {
            // Keeps the file's spelling of the key but not the spacing around '=': setting KEY to
            // 2 turns "Key = 1" into "Key=2".
            lines_[i] = classify(lines_[i].name + "=" + cleanValue);
            return true;
        }
        if (!trim(lines_[i].text).empty()) {
            lastContent = i;
        }
    }
    // Goes after the last line that is not blank, so the blank lines before the next section stay
    // there. For "[A]", "x=1", "", "[B]" lastContent is 1 and the new entry lands at index 2. An
    // empty section gets it right below its header.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                  classify(std::string(key) + "=" + cleanValue));
    // True when the inserted line is now the last one; it is then written with a line ending even
    // if the file had none.
    if (lastContent + 2 == lines_.size()) {
        finalNewline_ = true;
    }
    return true;
}

bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    const std::size_t header = findSection(section);
    if (header == npos) {
        return false;
    }
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Kind::Entry && equalsIgnoreCase(lines_[i].name, key)) {
            // Removes just the first match, so a repeated key further down becomes the one value
            // returns.
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

bool IniDocument::removeSection(std::string_view section) {
    const std::size_t header = findSection(section);
    if (header == npos) {
        return false;
    }
    // Everything up to the next header goes, comments and blank lines included. A second section
    // of the same name stays and is found from then on.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
    return true;
}

}  // namespace tavrinex::platform
