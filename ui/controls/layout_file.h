#pragma once
// Reads a window's layout file: positions, sizes and colours of its controls.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <filesystem>
#include <string>
#include <string_view>

#include "app/cini_file.h"

namespace tavrinex::ui {

// One position value of a layout file: "x,y,width,height" in client pixels.
struct LayoutValue {
    int x = 1;
    int y = 1;
    int width = 1;
    int height = 1;

    QPoint position() const { return {x, y}; }
    QSize size() const { return {width, height}; }
    QRect rect() const { return {x, y, width, height}; }
    // A control placed at (1, 1) is one the skin does not use: it is disabled.
    bool isUnused() const { return x == 1 && y == 1; }

    friend bool operator==(const LayoutValue&, const LayoutValue&) = default;
};

// The largest magnitude a layout number reads as.
inline constexpr int kLayoutLimit = 16777215;

// The text a missing key reads as: a 1×1 control at (1, 1).
inline constexpr std::string_view kLayoutDefaultValue = "1,1,1,1,x";

// Reads "%d,%d,%d,%d" the way sscanf does: each number may follow blanks and
// carry a sign, each comma must follow its number at once, and reading stops
// at the first field that does not match. The fields read replace those of
// the default value (1,1,1,1); the fields from the first mismatch on keep the
// default's, so "120,40" reads 120,40,1,1 and "" or "abc" read 1,1,1,1.
// Numbers are limited to ±kLayoutLimit (the largest widget size), so every
// rectangle built from them stays far inside the range of int; a negative
// width or height reads as 0.
LayoutValue parseLayoutValue(std::string_view text);

// Arrow frame keys are built from one of these stems and the frame number
// (1 or 2), e.g. "UP_ARROW_LEFT1".
inline constexpr std::string_view kUpArrowLeft = "UP_ARROW_LEFT";
inline constexpr std::string_view kDownArrowLeft = "DOWN_ARROW_LEFT";
inline constexpr std::string_view kUpArrowRight = "UP_ARROW_RIGHT";
inline constexpr std::string_view kDownArrowRight = "DOWN_ARROW_RIGHT";
std::string arrowFrameKey(std::string_view stem, int frame);

// A window's layout file: where its background and mask pictures are
// ([SCREEN]), where each control sits ([BUTTONINFO]) and where the arrow
// animation frames lie inside the arrow picture ([BUTTONINFO2]). The pictures
// it names lie in the layout file's own folder.
class LayoutFile {
  public:
    LayoutFile() = default;
    explicit LayoutFile(const std::filesystem::path& file);

    void setPath(const std::filesystem::path& file) { reader_.SetPath(file); }
    const std::filesystem::path& path() const { return reader_.GetPath(); }
    std::filesystem::path skinFolder() const { return path().parent_path(); }

    // A [SCREEN] value; `defaultValue` when the key is missing, "" when the
    // key is present and empty.
    std::string screen(std::string_view key, std::string_view defaultValue = {}) const;
    // [SCREEN] "Main": file name of the background picture (default empty).
    std::string mainPicture() const;
    // [SCREEN] "Mask": file name of the mask picture (default "Main").
    std::string maskPicture() const;

    // A [BUTTONINFO] position; a missing key reads kLayoutDefaultValue.
    LayoutValue buttonInfo(std::string_view key) const;
    // The x and y of a [BUTTONINFO2] value (same form; missing → (1, 1)).
    QPoint buttonInfo2(std::string_view key) const;
    // [BUTTONINFO2] of arrowFrameKey(stem, frame).
    QPoint arrowFrame(std::string_view stem, int frame) const;

  private:
    std::string read(std::string_view section, std::string_view key,
                     std::string_view defaultValue) const;

    CIniFile reader_;
};

}  // namespace tavrinex::ui
