#pragma once
// Which scale of the skin's pictures a screen gets, and the 2× picture's name.

#include <QString>

#include <filesystem>

namespace tavrinex::ui {

// The skin's pictures come in two scales: 1× (one picture pixel per layout
// pixel) and 2×, named as Qt names its high-resolution pictures: "face.jpg"
// at 2× is "face@2x.jpg". The layout files stay in 1× units.
inline constexpr int kHighSkinScale = 2;

// The scale whose pictures suit a screen of `devicePixelRatio`: 1 up to a
// ratio of 1, 2 above it. A fractional ratio (1.25, 1.5) gets the 2×
// pictures drawn smaller, which stays sharp, rather than the 1× pictures
// drawn larger, which blurs.
[[nodiscard]] int skinScaleFor(qreal devicePixelRatio);

// The name of the picture `name` at `scale`: the name itself at 1, the
// "@2x" name at 2 ("main_normal.jpg" → "main_normal@2x.jpg").
[[nodiscard]] QString scaledSkinName(const QString& name, int scale);
[[nodiscard]] std::filesystem::path scaledSkinFile(const std::filesystem::path& file, int scale);

}  // namespace tavrinex::ui
