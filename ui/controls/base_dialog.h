#pragma once
// The skinned dialog every window is built on: mask, face, controls by id.

#include <QDialog>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRegion>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "platform/mask_rectangles.h"
#include "ui/controls/layout_file.h"
#include "ui/controls/skin_scale_watch.h"
#include "ui/controls/window_drag.h"

namespace tavrinex::ui {

// The window shape cut out of a mask picture: exactly its pixels whose colour
// is not pure white (0xFFFFFF; alpha is not looked at). Built from the
// maximal runs of each row, with runs repeated on the following rows merged
// into one taller rectangle.
QRegion regionFromMask(const QImage& mask);
// The region of rectangles in that banded form.
QRegion regionFromRects(const std::vector<platform::MaskRect>& rects);

// A borderless skinned dialog: its face is the [SCREEN] "Main" picture of its
// layout file, its outline the non-white pixels of the [SCREEN] "Mask"
// picture (default: the "Main" picture), both in the layout file's folder;
// it takes the background's size and moves with a left-button drag that
// starts on its background (never with a press on one of its controls, and
// never without the pointer moving while the button is held). It keeps its controls by resource
// number.
//
// The skin is loaded by onInitDialog(), which runs just before the dialog is
// first shown (or earlier through initDialog()), and again before it is shown
// after it was closed with done(). Windows override onInitDialog() to build
// their controls, calling this class's version first.
class CBaseDialog : public QDialog {
    Q_OBJECT

  public:
    // A background or mask picture that cannot be loaded ends the process
    // with this code (a failure: a split or broken install), after one line
    // on stderr naming the file.
    static constexpr int kSkinFailureExitCode = 1;
    using ExitFunction = std::function<void(int code)>;
    // Replaces how the process is ended (tests); an empty function restores
    // std::exit. Returns the previous one.
    static ExitFunction setExitFunction(ExitFunction exit);
    // Ends the process through the exit function (std::exit by default).
    static void endProcess(int code);

    CBaseDialog(int dialogId, const std::filesystem::path& layoutFile, QWidget* parent = nullptr);
    ~CBaseDialog() override;

    int dialogId() const { return dialogId_; }
    const LayoutFile& layout() const { return layout_; }
    const std::filesystem::path& layoutFilePath() const { return layoutFile_; }
    const std::filesystem::path& skinFolder() const { return skinFolder_; }

    // Keeps `control` under resource number `id` (replacing an earlier one);
    // a control without a parent becomes this dialog's child.
    void registerControl(int id, QWidget* control);
    // The control of that number, or null (none registered, or destroyed).
    QWidget* control(int id) const;
    template <class T>
    T* controlAs(int id) const {
        return dynamic_cast<T*>(control(id));
    }

    // Runs onInitDialog() now unless it ran since construction or the last
    // close. Returns its result.
    bool initDialog();
    bool isLoading() const { return loading_; }
    // Decoded when first needed (shown, painted or asked for): a dialog
    // built but never shown reads only the picture's size.
    const QPixmap& background() const;
    const QImage& maskPicture() const { return mask_; }
    // The scale of the skin pictures for the screen the dialog is on: 1, or
    // 2 above a device pixel ratio of 1 (skin_scale.h). The face and the
    // pictures of the controls are read at it; the layout stays in 1× units.
    int skinScale() const { return scaleWatch_->scale(); }

    void setVisible(bool visible) override;
    // Releases the background and mask pictures, then closes.
    void done(int result) override;

  protected:
    // Loads the skin: background, size, window shape. Returns false only
    // when a picture failed and the exit function came back (tests).
    virtual bool onInitDialog();
    // The dialog came to a screen whose pictures have another scale: the
    // face is read again at `scale` when next drawn. Windows that show more
    // pictures read theirs again too, after calling this.
    virtual void skinScaleChanged(int scale);
    // Works the skin scale out now, before a window reads its pictures to
    // show (it may be shown on another screen than the one it was made on).
    void checkSkinScale() { scaleWatch_->check(); }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    bool loadSkin();
    // The window's shape from the rectangles stored beside the mask, when
    // they were written for this very mask.
    bool readStoredShape(const std::filesystem::path& maskFile, QRegion& region);
    bool failSkin(const std::filesystem::path& file, const char* key);

    int dialogId_;
    std::filesystem::path layoutFile_;
    std::filesystem::path skinFolder_;
    LayoutFile layout_;
    mutable QPixmap background_;
    mutable std::filesystem::path backgroundFile_;  // not decoded yet while set
    std::filesystem::path faceFile_;                // the face's picture, read at each scale
    QImage mask_;
    bool loading_ = false;
    bool initialised_ = false;
    bool initialising_ = false;
    WindowDrag drag_;
    std::map<int, QPointer<QWidget>> controls_;
    std::unique_ptr<SkinScaleWatch> scaleWatch_;
};

}  // namespace tavrinex::ui
