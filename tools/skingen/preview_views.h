#pragma once
// The scenes the previews show: which controls of a window are visible, in
// which state, with which pictures and texts (the lighting panel for several
// effects, the editor's pages, the profile manager).

#include <QColor>
#include <QImage>
#include <QString>

#include <map>
#include <optional>
#include <vector>

#include "skin_model.h"

namespace tavrinex::skingen {

// Captions and labels from a language file: "TEXT/KEY", "LIGHT/KEY",
// "MODE/N"; "=literal" as is. Without a file the key stands in.
class Texts {
  public:
    explicit Texts(QString file) : file_(std::move(file)) {}
    QString get(const QString& ref) const;

  private:
    QString file_;
};

// How a preview shows one control; controls that draw themselves show only
// when listed.
struct ItemView {
    std::optional<Look> look;
    std::optional<ImageSet> set;
    bool hidden = false;
    QString bitmap;  // pictures and sliders
    QString text;    // combos, edits, labels, captions: overrides the language text
    bool noCaption = false;
    QColor colour;         // colour buttons
    bool checked = false;  // check boxes; a combo box shown disabled
};

struct View {
    QString file;
    const WindowSkin* skin = nullptr;
    ImageSet set = ImageSet::Main;
    std::map<QString, ItemView> items;
    bool pageOne = false;  // the page switch's arrows
};

std::vector<View> previewViews(const WindowSkin& main, const WindowSkin& composite,
                               const WindowSkin& profile, const Texts& texts);

// Sample rows in the lists of a view (macro events, profile rows).
void drawListContents(QImage& image, const View& view);

}  // namespace tavrinex::skingen
