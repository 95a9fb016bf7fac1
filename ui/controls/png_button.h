#pragma once
// The image button every window is built from: five state pictures, a caption.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "lighting/colour.h"
#include "ui/controls/key_face.h"

namespace tavrinex::ui {

// A picture that skins many controls at once (one full-window picture per
// visual state). Buttons hold it by shared pointer and never copy its pixels;
// a null pointer or a null pixmap is a missing picture, which draws nothing.
using SkinImage = std::shared_ptr<const QPixmap>;

// The caption colours every image button of the program shares: normal,
// hover, pressed, disabled, checked.
inline constexpr lighting::Colour kCaptionNormal = lighting::makeColour(255, 255, 255);
inline constexpr lighting::Colour kCaptionOver = lighting::makeColour(255, 130, 0);
inline constexpr lighting::Colour kCaptionDown = lighting::makeColour(255, 155, 4);
inline constexpr lighting::Colour kCaptionDisabled = lighting::makeColour(127, 127, 127);
inline constexpr lighting::Colour kCaptionChecked = lighting::makeColour(255, 255, 255);

// The Qt text flags a caption is drawn with: its alignment, on one line,
// '&' marking a mnemonic.
int captionTextFlags(Qt::Alignment alignment);

// Where the caption's rectangle goes when the heavy flag is set and the text
// is turned by `escapement` tenths of a degree: with θ the angle and (cx, cy)
// the unturned text extent, left moves right by (width − cos θ·cx)/2 −
// sin θ·cy/2 when cos θ·cx < width, and bottom moves up by (height −
// sin θ·cx)/2 − cy·cos θ/2 when sin θ·cx < height, each term truncated.
QRect shiftRectForTurnedText(const QRect& client, QSize extent, int escapement);

// The top-left corner of the text's line box inside `rect` (unturned extent
// `extent`) for the given alignment. A turned caption turns about it.
QPoint textLineOrigin(const QRect& rect, QSize extent, Qt::Alignment alignment);

// An owner-drawn image button. It shows the client-sized rectangle whose top
// left corner is (source x − 1, source y − 1) of the picture of its current
// state, optionally with a caption, and tracks hover and press itself. A
// double click counts as a second click.
class CPngButton : public QAbstractButton {
    Q_OBJECT

  public:
    // Which picture the last drawing chose.
    enum class ImageState { Normal, Over, Down, Disabled, Checked, PairUnchecked, PairChecked };

    // Called after each drawing with the button and whether it showed its
    // normal picture (a disabled button skinned with its normal picture
    // counts as showing it).
    using DrawCallback = std::function<void(CPngButton* button, bool showsNormalImage)>;

    // Caption defaults: 8 pt "Tahoma Unicode MS", centred on one line.
    static constexpr int kDefaultPointSize = 8;
    static constexpr Qt::Alignment kDefaultAlignment = Qt::AlignCenter;
    static constexpr int kHeavyWeight = 956;
    static constexpr int kNormalWeight = 400;
    static constexpr int kTooltipDelayMs = 300;
    // Longest caption drawn, in UTF-16 code units.
    static constexpr int kMaxCaptionLength = 259;
    // The alpha of the light's tint over the keycap.
    static constexpr int kLightAlpha = 110;

    explicit CPngButton(QWidget* parent = nullptr);
    ~CPngButton() override;

    void setImagesAndSource(int sourceX, int sourceY, SkinImage normal, SkinImage over,
                            SkinImage down, SkinImage disabled, SkinImage checked);
    void setStateImages(SkinImage normal, SkinImage over, SkinImage down, SkinImage disabled,
                        SkinImage checked);
    // A pair of pictures that, while in use, replaces all state pictures but
    // the disabled one: hover and press no longer change the picture.
    void setCheckImages(SkinImage unchecked, SkinImage checked, bool usePair, bool pairChecked);
    // Sets the checked look; draws only when `repaint` is set. (Hides
    // QAbstractButton::setChecked: the checked look is the window's to set,
    // a click never toggles it.)
    void setChecked(bool checked, bool repaint);
    bool isChecked() const { return checked_; }
    // While on, the button draws a 2-pixel outline in `colour` instead of its
    // picture.
    void setColourFrame(const QColor& colour, bool on);
    // While disabled, the button draws its picture under this shade (with
    // its alpha), so that a button whose disabled picture is its normal one
    // still looks out of use. No shade: the picture alone.
    void setDisabledShade(std::optional<QColor> shade);
    // The light colour of the button's key, drawn over the state picture as
    // a tint of the keycap and a bar along its bottom edge, so that the key's
    // legend stays readable. No colour, or black, shows no light. Returns
    // whether the shown colour changed; only then does the button ask to be
    // drawn, unless `draw` is false: a caller that changes many buttons at
    // once then asks their parent to draw the area they cover, which costs
    // far less than one request per button.
    bool setColourDisplay(std::optional<QColor> colour, bool draw = true);
    std::optional<QColor> colourDisplay() const { return lightColour_; }
    void setTextStyle(bool showText, int pointSize, const QString& faceName,
                      lighting::Colour normal, lighting::Colour over, lighting::Colour down,
                      lighting::Colour disabled, lighting::Colour checked, Qt::Alignment alignment);
    // Turns the caption by `escapement` tenths of a degree (counter-clockwise);
    // `heavy` draws it bold and centres the turned text.
    void setTextRotation(int escapement, bool heavy);
    // An empty text changes nothing. `active` shows or silences the tooltip.
    void setTooltip(const QString& text, bool active);
    // Removes the tooltip; the next hover brings it back with the last text.
    void clearTooltip();
    void setDrawCallback(DrawCallback callback);
    // The label of what the button's key does instead of its legend, drawn
    // over the picture and the caption; none shows the picture as it is.
    void setKeyFace(std::optional<KeyFace> face);
    const std::optional<KeyFace>& keyFace() const { return keyFace_; }
    // Draws at once (or soon, when asked from inside another drawing).
    void redraw();

    QPoint sourcePoint() const { return source_; }
    bool isHovering() const { return hovering_; }
    bool showsText() const { return showText_; }
    QString tooltipText() const { return tooltipText_; }
    bool isTooltipActive() const { return tooltipActive_ && tooltipShown_; }
    int escapement() const { return escapement_; }
    bool isHeavy() const { return heavy_; }
    Qt::Alignment textAlignment() const { return alignment_; }
    // The caption's font as drawn (face, pixel height, weight).
    QFont captionFont() const;
    // The picture and state chosen by the last drawing.
    const SkinImage& currentImage() const { return current_; }
    ImageState currentState() const { return currentState_; }
    // The picture and state the next drawing will choose.
    ImageState chooseState() const;

    // --- While a keyboard layer draws the button (the lighting preview) ---
    // Everything the button's drawing depends on: two equal looks draw the
    // same pixels (a picture filled in later changes its key).
    struct Look {
        QRect geometry;
        bool hidden = false;
        ImageState state = ImageState::Normal;
        const QPixmap* image = nullptr;
        qint64 imageKey = 0;
        QPoint source;
        std::optional<QRgb> frame;
        std::optional<QRgb> light;
        std::optional<QRgb> shade;  // only while it is drawn
        QString caption;            // as drawn; empty without a caption
        lighting::Colour captionColour = 0;
        QString faceName;
        int pointSize = 0;
        int alignment = 0;
        int escapement = 0;
        bool heavy = false;
        int dpi = 0;
        bool focusMark = false;
        std::optional<KeyFace> keyFace;  // the label over the picture
        QFont font;                      // the label's, while there is one

        bool operator==(const Look&) const = default;
    };
    Look look() const;
    // Draws the button as its own drawing does onto `painter`, whose origin
    // is the button's top-left corner (a layer's painter), and records the
    // chosen picture and state. It calls no draw callback.
    void drawFace(QPainter& painter);
    // Whether the button draws only its picture's rectangle, opaque and
    // whole, and on it the light's tint (lightCap) and bar (lightBar): a
    // face that a layer may copy and tint itself (plainFace).
    bool hasPlainFace() const;
    // The face without the light in `format`, as the button cuts it from
    // its picture; a null image when the face is not plain.
    QImage plainFace(QImage::Format format) const;
    // The rectangle the light tints, or an empty one on a button too small.
    QRect lightCap() const;
    // The rectangle of `image` (in its own pixels) the button shows.
    QRect sourceRect(const QPixmap& image) const;
    // The bar of the exact colour along the cap's bottom edge.
    QRect lightBar() const;
    // Records the chosen picture and state, as a drawing does, for a face a
    // layer drew itself.
    void recordPlainDrawing();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    struct Images {
        SkinImage normal, over, down, disabled, checked;
    };

    const SkinImage& imageFor(ImageState state) const;
    lighting::Colour colourFor(ImageState state) const;
    void clearMouseStates();
    void startHover();
    void drawCaption(QPainter& painter, lighting::Colour colour);
    void drawFocusMark(QPainter& painter) const;
    // Draws the face of a lit key already tinted, from a copy of its face
    // kept until its picture or size changes; false (nothing drawn) where
    // the face is not one the tint can be made on beforehand.
    bool drawLitFace(QPainter& painter, const SkinImage& image);
    // The light over the drawn face: the tint unless `tintCap` is false
    // (the face came tinted), then the bar.
    void drawLight(QPainter& painter, bool tintCap) const;
    void showTooltipNow();

    Images images_;
    QPoint source_{1, 1};
    SkinImage pairUnchecked_, pairChecked_;
    bool usePair_ = false;
    bool pairCheckedValue_ = false;
    bool checked_ = false;
    bool hovering_ = false;
    bool tracking_ = false;
    QColor frameColour_;
    bool frameOn_ = false;
    std::optional<QColor> lightColour_;
    std::optional<QColor> disabledShade_;
    bool showText_ = false;
    int pointSize_ = kDefaultPointSize;
    QString faceName_ = QStringLiteral("Tahoma Unicode MS");
    lighting::Colour colours_[5] = {0, 0, 0, 0, 0};
    Qt::Alignment alignment_ = kDefaultAlignment;
    int escapement_ = 0;
    bool heavy_ = false;
    QString tooltipText_;
    bool tooltipActive_ = false;
    bool tooltipShown_ = false;  // the tooltip "control" exists
    QTimer tooltipTimer_;
    DrawCallback drawCallback_;
    std::optional<KeyFace> keyFace_;
    SkinImage current_;
    // The untinted face of the lit key and the picture, and rectangle of
    // it, it was cut from; the tinted copy drawn and its tint.
    QImage faceImage_;
    SkinImage faceOf_;
    qint64 faceKey_ = 0;  // the cache key of the picture faceImage_ was cut from
    QRect faceSource_;
    QImage litFace_;
    QRgb litTint_ = 0;
    ImageState currentState_ = ImageState::Normal;
    // A redraw asked during a drawing and not yet done by a later drawing;
    // whether the check after the pass is queued.
    bool redrawPending_ = false;
    bool redrawQueued_ = false;
};

}  // namespace tavrinex::ui
