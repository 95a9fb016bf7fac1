#pragma once
// The main window's state pictures: the set its language and screen call for.

#include <QObject>
#include <QPixmap>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "ui/controls/key_legends.h"
#include "ui/main/main_skin_images.h"

namespace tavrinex::ui {

// Owns what the window's state pictures show (MainSkinImages): the four
// looks of the keyboard panel with the key legends of the window's language
// and the arrow frames, each at the skin scale of the window's screen. The
// buttons hold the pictures; a new set is read into the same pictures, so
// every button shows it at its next drawing. Nothing is read until the
// window first shows (a start in the tray reads no picture), and only the
// chosen set: at scale 1 nothing of the 2× pictures.
class MainSkinFaces {
  public:
    // `images` is pointed at empty pictures; `owner` (the window) receives
    // the pressed look, which is read after the window shows.
    MainSkinFaces(MainSkinImages& images, QObject& owner);
    // Waits for the pressed look.
    ~MainSkinFaces();
    MainSkinFaces(const MainSkinFaces&) = delete;
    MainSkinFaces& operator=(const MainSkinFaces&) = delete;

    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
    // The set to show. Whether the pictures hold another set than this one
    // since they were read (they must be read again to show it).
    bool choose(KeyLegends legends, int scale);
    KeyLegends legends() const { return legends_; }
    int scale() const { return scale_; }
    // Whether any set was read (the window has shown).
    bool wasRead() const { return readLegends_.has_value(); }
    // Whether the pictures hold the chosen set.
    bool current() const;

    // Reads the chosen set into the pictures unless they hold it. The normal
    // look is read here while `alongside` runs (the window's face) and the
    // hovered and disabled looks and the arrows are read on helper threads,
    // so that the window never shows without its faces; the pressed look is
    // needed only once a button is pressed and comes after this returns.
    void read(const std::function<void()>& alongside);
    // Waits until the pressed look is in (tests, the window going).
    void finish();

  private:
    struct Face {
        const char* file;
        bool carriesLegends;  // one picture per legend set
        std::shared_ptr<QPixmap> pixmap;
    };

    // What one read reads: safe to use on a helper thread while the window
    // chooses another set.
    struct Choice {
        std::filesystem::path folder;
        KeyLegends legends;
        int scale;
    };
    // The picture of `face` in `choice`: the legend set's picture, or the
    // US picture when the skin has no such set.
    static QImage readFace(const Face& face, const Choice& choice);

    MainSkinImages& images_;
    QObject& owner_;
    std::filesystem::path folder_;
    std::vector<Face> faces_;
    KeyLegends legends_ = KeyLegends::Us;
    int scale_ = 1;
    std::optional<KeyLegends> readLegends_;  // what the pictures hold
    int readScale_ = 0;
    // Each read counts; a pressed look read for an older one is dropped.
    int generation_ = 0;
    std::future<void> later_;
};

}  // namespace tavrinex::ui
