#pragma once
// One widget that draws the window's key buttons from a back buffer while the lighting preview
// runs.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/controls/png_button.h"

namespace tavrinex::ui {

// While it draws, the layer lies over the key buttons (stacked just above
// the topmost one), takes no mouse input, so that the buttons under it keep
// their clicks, hover, presses and tooltips, and shows every key as the key
// would draw itself, from a back buffer it keeps: a frame of the preview
// redraws in it only the keys whose look changed, and the window then
// paints one widget with one painter instead of a hundred buttons. Keys
// whose colour changed are lit by tinting their face's cap straight into
// the buffer from a copy of the face the layer keeps; any other key (a
// caption, the focus mark, a shade, a key overlapping another) is drawn by
// the button's own drawing code onto the buffer.
//
// Tinted caps are not kept for colours that come round again: measured on
// effect 11, a cache of them (24 MB for 83 of 106 keys a frame) cut the
// instructions per frame by a third but raised the CPU share (copying a cap
// from memory the processor's caches no longer hold costs more than tinting
// it from the face, which they do hold).
//
// The buttons' own requests to be drawn (hover, a press, a new colour, a
// caption) never reach the screen while the layer covers them, so the
// layer compares every key's look with the one it drew whenever the window
// is about to paint, and before painting itself.
class KeyboardLayer : public QWidget {
    Q_OBJECT

  public:
    // Draws `keys`, children of `window`, once setDrawing(true).
    KeyboardLayer(QWidget& window, const std::vector<CPngButton*>& keys);
    ~KeyboardLayer() override;

    // Starts drawing the keys, or gives their drawing back to them (and
    // lets go of the buffers). Returns whether the layer draws: it does not
    // where it could not show the keys exactly as they show themselves (a
    // scaled screen, or another control under it within its rectangle).
    bool setDrawing(bool on);
    bool isDrawing() const { return drawing_; }
    // Draws the keys whose look changed (a preview frame) and asks for
    // their rectangles to be shown.
    void refresh();

    // What the layer did, for tests and measurements.
    struct Counts {
        std::uint64_t keyDraws = 0;    // keys drawn into the buffer
        std::uint64_t plainDraws = 0;  // of them, faces copied and lit by the layer
        std::uint64_t tints = 0;       // caps tinted
        std::uint64_t frames = 0;      // preview frames (refresh)
    };
    const Counts& counts() const { return counts_; }
    // The buffer the keys are drawn in (the layer's rectangle).
    const QImage& backBuffer() const { return buffer_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // What a key's face was cut from.
    struct FaceSource {
        CPngButton::ImageState state = CPngButton::ImageState::Normal;
        const QPixmap* image = nullptr;
        qint64 imageKey = 0;
        QPoint source;
        QSize size;
        bool operator==(const FaceSource&) const = default;
    };
    struct Key {
        QPointer<CPngButton> button;
        QRect rect;             // in the layer
        bool overlaps = false;  // shares pixels with another key
        bool drawn = false;
        CPngButton::Look look;  // as last drawn
        // The look with the light's colour left out, and whether the
        // button's face is plain in it.
        CPngButton::Look shape;
        bool shapeKnown = false;
        bool plain = false;
        QImage face;  // the plain face without light
        FaceSource faceOf;
        std::uint32_t faceNumber = 0;
        // What the buffer holds of the plain face under the key: which
        // face (0: none, the key was drawn otherwise) and whether lit.
        std::uint32_t faceInBuffer = 0;
        bool litInBuffer = false;
    };

    bool build();
    bool placeInStack();
    // Draws the stale keys within `area`; the rectangle they cover.
    QRect refreshArea(const QRect& area);
    void drawKey(Key& key, const CPngButton::Look& look);
    void drawPlain(Key& key, const CPngButton::Look& look);
    void drawOwnWay(Key& key);
    void showChanged(const QRect& changed);

    QWidget& window_;
    std::vector<Key> keys_;  // in stacking order, bottom first
    bool drawing_ = false;
    bool built_ = false;
    QImage beneath_;  // the window's own face under the layer
    QImage buffer_;
    std::uint32_t faces_ = 0;  // the last face number given
    Counts counts_;
};

}  // namespace tavrinex::ui
