/*
 * Turns the text values of a layout file into positions, sizes and picture names. Each lookup runs
 * through read(), which fetches a string from the INI reader. The position lookups pass that
 * string to parseLayoutValue(), where readNumber() takes one field at a time and moves a shared
 * cursor along.
 */
#include "ui/controls/layout_file.h"

#include <algorithm>
#include <optional>

namespace tavrinex::ui {

namespace {

constexpr std::string_view kScreen = "SCREEN";
constexpr std::string_view kButtonInfo = "BUTTONINFO";
constexpr std::string_view kButtonInfo2 = "BUTTONINFO2";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One "%d" conversion at `pos`: blanks, an optional sign, decimal digits.
// Advances `pos` past the number; nothing when no number starts there. The
// value saturates at ±kLayoutLimit, so a long run of digits cannot overflow.
std::optional<int> readNumber(std::string_view text, std::size_t& pos) {
    // Works on a copy, so a failed field such as "-" leaves the caller's pos where it was.
    std::size_t at = pos;
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const std::size_t digits = at;
    int value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Before this step value is at most 16777215, so the sum is at most 167772159 and fits an
        // int.
        value = std::min(kLayoutLimit, value * 10 + (text[at] - '0'));
        ++at;
    }
    if (at == digits) {
        return std::nullopt;
    }
    pos = at;
    return negative ? -value : value;
}

}  // namespace

LayoutValue parseLayoutValue(std::string_view text) {
    LayoutValue result;
    int* const fields[] = {&result.x, &result.y, &result.width, &result.height};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0) {
            // pos stands right after the last digit, so "10 ,20" stops here with x = 10 and the
            // other fields at 1.
            if (pos >= text.size() || text[pos] != ',') {
                break;
            }
            ++pos;
        }
        const std::optional<int> number = readNumber(text, pos);
        if (!number) {
            break;
        }
        *fields[i] = *number;
    }
    // Only sizes are raised to 0: "-5,3,-20,8" gives x = -5, y = 3, width 0, height 8.
    result.width = std::max(result.width, 0);
    result.height = std::max(result.height, 0);
    return result;
}

std::string arrowFrameKey(std::string_view stem, int frame) {
    std::string key(stem);
    key.append(std::to_string(frame));
    return key;
}

LayoutFile::LayoutFile(const std::filesystem::path& file) {
    reader_.SetPath(file);
}

std::string LayoutFile::read(std::string_view section, std::string_view key,
                             std::string_view defaultValue) const {
    // An absent result becomes "", which parseLayoutValue() reads as 1,1,1,1.
    return reader_.GetString(section, key, defaultValue).value_or(std::string());
}

std::string LayoutFile::screen(std::string_view key, std::string_view defaultValue) const {
    return read(kScreen, key, defaultValue);
}

std::string LayoutFile::mainPicture() const {
    return screen("Main");
}

std::string LayoutFile::maskPicture() const {
    // A "Mask" key that is present but empty gives "", not the main picture.
    return screen("Mask", mainPicture());
}

LayoutValue LayoutFile::buttonInfo(std::string_view key) const {
    return parseLayoutValue(read(kButtonInfo, key, kLayoutDefaultValue));
}

QPoint LayoutFile::buttonInfo2(std::string_view key) const {
    return parseLayoutValue(read(kButtonInfo2, key, kLayoutDefaultValue)).position();
}

QPoint LayoutFile::arrowFrame(std::string_view stem, int frame) const {
    return buttonInfo2(arrowFrameKey(stem, frame));
}

}  // namespace tavrinex::ui
