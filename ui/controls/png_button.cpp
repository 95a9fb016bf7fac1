#include "ui/controls/png_button.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ui/controls/screen_tint.h"
#include "ui/controls/skin_colour_button.h"

namespace tavrinex::ui {

namespace {

// Source points are kept well inside the range of int, so that the source
// rectangle of any button size can be formed without overflow.
constexpr int kSourceLimit = 1 << 24;
// Caption heights beyond this many pixels are drawn at this height.
constexpr int kMaxCaptionPixels = 1000;

// How many image buttons are drawing right now (on the window thread): a
// redraw asked from inside a drawing (a draw callback) is queued instead.
int paintDepth = 0;

int truncateToInt(double value) {
    if (!(value == value)) {  // NaN
        return 0;
    }
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, lo, hi));
}

enum ColourIndex { kNormal, kOver, kDown, kDisabled, kChecked };

}  // namespace

int captionTextFlags(Qt::Alignment alignment) {
    return static_cast<int>(alignment) | Qt::TextSingleLine | Qt::TextShowMnemonic;
}

QRect shiftRectForTurnedText(const QRect& client, QSize extent, int escapement) {
    const double theta = escapement / 10.0 * 3.1415927 / 180.0;
    const double cosTheta = std::cos(theta);
    const double sinTheta = std::sin(theta);
    const double cx = extent.width();
    const double cy = extent.height();
    const int width = client.width();
    const int height = client.height();
    int left = client.left();
    int bottom = client.top() + height;
    const int right = client.left() + width;
    if (cosTheta * cx < width) {
        left += truncateToInt((width - cosTheta * cx) / 2) - truncateToInt(sinTheta * cy / 2);
    }
    if (sinTheta * cx < height) {
        bottom =
            bottom - truncateToInt((height - sinTheta * cx) / 2) + truncateToInt(cy * cosTheta / 2);
    }
    return QRect(left, client.top(), right - left, bottom - client.top());
}

QPoint textLineOrigin(const QRect& rect, QSize extent, Qt::Alignment alignment) {
    int x = rect.left();
    if (alignment & Qt::AlignHCenter) {
        x = rect.left() + (rect.width() - extent.width()) / 2;
    } else if (alignment & Qt::AlignRight) {
        x = rect.left() + rect.width() - extent.width();
    }
    int y = rect.top();
    if (alignment & Qt::AlignBottom) {
        y = rect.top() + rect.height() - extent.height();
    } else if (alignment & Qt::AlignVCenter) {
        y = rect.top() + (rect.height() - extent.height()) / 2;
    }
    return {x, y};
}

CPngButton::CPngButton(QWidget* parent) : QAbstractButton(parent) {
    setMouseTracking(true);
    // Tab reaches every image button (Space presses it); a click does not
    // take the focus from the field the person types in.
    setFocusPolicy(Qt::TabFocus);
    tooltipTimer_.setSingleShot(true);
    tooltipTimer_.setInterval(kTooltipDelayMs);
    connect(&tooltipTimer_, &QTimer::timeout, this, &CPngButton::showTooltipNow);
}

CPngButton::~CPngButton() = default;

void CPngButton::clearMouseStates() {
    setDown(false);
    hovering_ = false;
    tracking_ = false;
    tooltipTimer_.stop();
}

void CPngButton::setImagesAndSource(int sourceX, int sourceY, SkinImage normal, SkinImage over,
                                    SkinImage down, SkinImage disabled, SkinImage checked) {
    source_ = QPoint(std::clamp(sourceX, -kSourceLimit, kSourceLimit),
                     std::clamp(sourceY, -kSourceLimit, kSourceLimit));
    setStateImages(std::move(normal), std::move(over), std::move(down), std::move(disabled),
                   std::move(checked));
}

void CPngButton::setStateImages(SkinImage normal, SkinImage over, SkinImage down,
                                SkinImage disabled, SkinImage checked) {
    images_ = Images{std::move(normal), std::move(over), std::move(down), std::move(disabled),
                     std::move(checked)};
    clearMouseStates();
    redraw();
}

void CPngButton::setCheckImages(SkinImage unchecked, SkinImage checked, bool usePair,
                                bool pairChecked) {
    pairUnchecked_ = std::move(unchecked);
    pairChecked_ = std::move(checked);
    usePair_ = usePair;
    pairCheckedValue_ = pairChecked;
    clearMouseStates();
    redraw();
}

void CPngButton::setChecked(bool checked, bool repaint) {
    checked_ = checked;
    if (repaint) {
        redraw();
    }
}

void CPngButton::setColourFrame(const QColor& colour, bool on) {
    frameColour_ = colour;
    frameOn_ = on;
    redraw();
}

bool CPngButton::setColourDisplay(std::optional<QColor> colour, bool draw) {
    if (colour && (!colour->isValid() || (colour->toRgb().rgb() & 0xFFFFFF) == 0)) {
        colour.reset();  // black is a key without light
    }
    if (colour) {
        colour = QColor(colour->toRgb().rgb());  // opaque, in one colour model
    }
    if (colour == lightColour_) {
        return false;
    }
    lightColour_ = colour;
    if (draw) {
        update();
    }
    return true;
}

void CPngButton::setTextStyle(bool showText, int pointSize, const QString& faceName,
                              lighting::Colour normal, lighting::Colour over, lighting::Colour down,
                              lighting::Colour disabled, lighting::Colour checked,
                              Qt::Alignment alignment) {
    showText_ = showText;
    pointSize_ = pointSize;
    faceName_ = faceName;
    colours_[kNormal] = normal;
    colours_[kOver] = over;
    colours_[kDown] = down;
    colours_[kDisabled] = disabled;
    colours_[kChecked] = checked;
    alignment_ = alignment;
    update();
}

void CPngButton::setTextRotation(int escapement, bool heavy) {
    escapement_ = escapement;
    heavy_ = heavy;
    update();
}

void CPngButton::setTooltip(const QString& text, bool active) {
    if (text.isEmpty()) {
        return;
    }
    tooltipShown_ = true;
    tooltipText_ = text;
    tooltipActive_ = active;
    // Kept as the widget's tooltip too, for accessibility; showing it is
    // done here (see event()), with this button's own delay.
    setToolTip(active ? text : QString());
    if (!active) {
        tooltipTimer_.stop();
    }
}

void CPngButton::clearTooltip() {
    tooltipShown_ = false;
    tooltipTimer_.stop();
    setToolTip(QString());
    if (QToolTip::isVisible() && QToolTip::text() == tooltipText_) {
        QToolTip::hideText();
    }
}

void CPngButton::setDrawCallback(DrawCallback callback) {
    drawCallback_ = std::move(callback);
}

void CPngButton::setKeyFace(std::optional<KeyFace> face) {
    if (face != keyFace_) {
        keyFace_ = std::move(face);
        update();
    }
}

void CPngButton::redraw() {
    if (paintDepth == 0) {
        repaint();
        return;
    }
    // Asked from inside a drawing (a neighbour that must stay on top of the
    // button just drawn): when the same pass draws this button after this
    // point, it is on top already, and a second pass would only draw the
    // same pixels again (for the lighting preview, every frame). Otherwise
    // it is drawn once the pass is over.
    redrawPending_ = true;
    if (redrawQueued_) {
        return;
    }
    redrawQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            redrawQueued_ = false;
            if (redrawPending_) {
                redrawPending_ = false;
                update();
            }
        },
        Qt::QueuedConnection);
}

QFont CPngButton::captionFont() const {
    QFont font(faceName_);
    font.setStyleHint(QFont::SansSerif);
    int points = pointSize_ == 0 ? kDefaultPointSize : std::abs(std::max(pointSize_, -100000));
    points = std::min(points, 100000);
    const int pixels = std::clamp(points * logicalDpiY() / 72, 1, kMaxCaptionPixels);
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(heavy_ ? kHeavyWeight : kNormalWeight));
    return font;
}

void CPngButton::setDisabledShade(std::optional<QColor> shade) {
    if (disabledShade_ != shade) {
        disabledShade_ = shade;
        update();
    }
}

CPngButton::ImageState CPngButton::chooseState() const {
    if (!isEnabled()) {
        return ImageState::Disabled;
    }
    if (usePair_) {
        return pairCheckedValue_ ? ImageState::PairChecked : ImageState::PairUnchecked;
    }
    if (isDown()) {
        return ImageState::Down;
    }
    if (hovering_) {
        return ImageState::Over;
    }
    if (checked_) {
        return ImageState::Checked;
    }
    return ImageState::Normal;
}

const SkinImage& CPngButton::imageFor(ImageState state) const {
    switch (state) {
        case ImageState::Over:
            return images_.over;
        case ImageState::Down:
            return images_.down;
        case ImageState::Disabled:
            return images_.disabled;
        case ImageState::Checked:
            return images_.checked;
        case ImageState::PairUnchecked:
            return pairUnchecked_;
        case ImageState::PairChecked:
            return pairChecked_;
        case ImageState::Normal:
            break;
    }
    return images_.normal;
}

lighting::Colour CPngButton::colourFor(ImageState state) const {
    switch (state) {
        case ImageState::Over:
            return colours_[kOver];
        case ImageState::Down:
            return colours_[kDown];
        case ImageState::Disabled:
            return colours_[kDisabled];
        case ImageState::Checked:
            return colours_[kChecked];
        case ImageState::Normal:
        case ImageState::PairUnchecked:
        case ImageState::PairChecked:
            break;
    }
    return colours_[kNormal];
}

void CPngButton::paintEvent(QPaintEvent* /*event*/) {
    redrawPending_ = false;
    ++paintDepth;
    {
        QPainter painter(this);
        drawFace(painter);
    }
    if (drawCallback_) {
        drawCallback_(this, current_ == images_.normal);
    }
    --paintDepth;
}

void CPngButton::drawFace(QPainter& painter) {
    const ImageState state = chooseState();
    const SkinImage image = imageFor(state);
    if (frameOn_) {
        QPen pen(frameColour_, 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(1, 1, width() - 2, height() - 2));
        drawLight(painter, true);
    } else if (image && !image->isNull()) {
        if (!drawLitFace(painter, image)) {
            // QPainter clips the source rectangle to the picture, so a
            // button that reaches past the picture's edge draws only what
            // is there. A picture of another resolution than the screen
            // (2× pictures on a screen of ratio 1.5) is scaled smoothly.
            if (image->devicePixelRatio() != devicePixelRatioF()) {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
            }
            painter.drawPixmap(QPoint(0, 0), *image, sourceRect(*image));
            drawLight(painter, true);
        } else {
            drawLight(painter, false);
        }
    } else {
        drawLight(painter, true);
    }
    current_ = image;
    currentState_ = state;
    if (state == ImageState::Disabled && disabledShade_) {
        painter.fillRect(rect(), *disabledShade_);
    }
    if (showText_) {
        drawCaption(painter, colourFor(state));
    }
    if (keyFace_) {
        drawKeyFace(painter, rect(), *keyFace_, font(), isEnabled());
    }
    drawFocusMark(painter);
}

void CPngButton::drawCaption(QPainter& painter, lighting::Colour colour) {
    const QString caption = text().left(kMaxCaptionLength);
    if (caption.isEmpty()) {
        return;
    }
    const QFont font = captionFont();
    painter.setFont(font);
    painter.setPen(toQColor(colour));
    const int flags = captionTextFlags(alignment_);
    QRect box = rect();
    if (escapement_ == 0 && !heavy_) {
        painter.drawText(box, flags, caption);
        return;
    }
    const QFontMetrics metrics(font, this);
    const int lineFlags = flags & (Qt::TextShowMnemonic | Qt::TextSingleLine);
    const QSize extent(metrics.size(lineFlags | Qt::TextSingleLine, caption).width(),
                       metrics.height());
    if (heavy_) {
        box = shiftRectForTurnedText(box, extent, escapement_);
    }
    if (escapement_ == 0) {
        painter.drawText(box, flags, caption);
        return;
    }
    // A turned font turns the line about its top-left corner, which sits
    // where the unturned line would start.
    painter.save();
    painter.translate(textLineOrigin(box, extent, alignment_));
    painter.rotate(-escapement_ / 10.0);
    painter.drawText(QRect(QPoint(0, 0), extent),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | lineFlags, caption);
    painter.restore();
}

void CPngButton::drawFocusMark(QPainter& painter) const {
    if (!hasFocus()) {
        return;
    }
    // A thin dotted outline in the accent colour, inside the button, so
    // that it shows on every face and is never cut off by a neighbour.
    QPen pen(QColor(0xff, 0x8a, 0x1f), 1, Qt::DotLine);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
    painter.restore();
}

QRect CPngButton::lightCap() const {
    const QRect cap = rect().adjusted(3, 3, -3, -3);
    if (cap.width() < 4 || cap.height() < 4) {
        return {};
    }
    return cap;
}

QRect CPngButton::sourceRect(const QPixmap& image) const {
    // The source point and the size are in layout pixels; a 2× picture has
    // two of its pixels to each of them.
    const qreal ratio = image.devicePixelRatio();
    return QRectF(QPointF(source_.x() - 1, source_.y() - 1) * ratio, QSizeF(size()) * ratio)
        .toRect();
}

bool CPngButton::drawLitFace(QPainter& painter, const SkinImage& image) {
    const QRect cap = lightCap();
    const QRect source = sourceRect(*image);
    const qreal ratio = image->devicePixelRatio();
    // Only a face the picture covers completely and opaquely, drawn at its
    // own resolution (a whole number of screen pixels to a layout pixel), is
    // the same when tinted here as on the screen.
    if (!lightColour_ || cap.isEmpty() || image->hasAlphaChannel() ||
        ratio != devicePixelRatioF() || ratio != std::floor(ratio) ||
        !image->rect().contains(source)) {
        faceImage_ = {};
        faceOf_.reset();
        litFace_ = QImage();
        return false;
    }
    // A picture read again in place (another scale, another legend set) is
    // another face, though its holder is the same.
    if (faceOf_ != image || faceKey_ != image->cacheKey() || faceImage_.size() != source.size() ||
        faceSource_ != source) {
        faceImage_ = QImage(source.size(), QImage::Format_RGB32);
        faceImage_.setDevicePixelRatio(ratio);
        QPainter facePainter(&faceImage_);
        facePainter.drawPixmap(QPoint(0, 0), *image, source);
        facePainter.end();
        faceOf_ = image;
        faceKey_ = image->cacheKey();
        faceSource_ = source;
        litFace_ = QImage();
    }
    // A key redrawn in the colour it already shows (its neighbour changed)
    // draws the tinted face it kept.
    QColor tint = *lightColour_;
    tint.setAlpha(kLightAlpha);
    if (litFace_.isNull() || litTint_ != tint.rgba()) {
        const QRect pixelCap =
            QRectF(QPointF(cap.topLeft()) * ratio, QSizeF(cap.size()) * ratio).toRect();
        if (litFace_.size() != faceImage_.size()) {
            litFace_ = QImage(faceImage_.size(), faceImage_.format());
            litFace_.setDevicePixelRatio(ratio);
            screenTinted(faceImage_, litFace_, pixelCap, tint.rgba());
        } else {
            // Outside the cap the kept copy already holds the face.
            screenTintArea(faceImage_, litFace_, pixelCap, tint.rgba());
        }
        litTint_ = tint.rgba();
    }
    painter.drawImage(QPoint(0, 0), litFace_);
    return true;
}

void CPngButton::drawLight(QPainter& painter, bool tintCap) const {
    if (!lightColour_) {
        return;
    }
    // Plain rectangles without antialiasing: the lighting preview redraws
    // every key twenty times a second.
    const QRect cap = lightCap();
    if (cap.isEmpty()) {
        return;
    }
    if (tintCap) {
        const QPainter::CompositionMode mode = painter.compositionMode();
        // Screen lifts the dark keycap towards the colour and leaves the
        // light legend light.
        QColor tint = *lightColour_;
        tint.setAlpha(kLightAlpha);
        painter.setCompositionMode(QPainter::CompositionMode_Screen);
        painter.fillRect(cap, tint);
        painter.setCompositionMode(mode);
    }
    // The exact colour, in a bar along the bottom edge.
    painter.fillRect(lightBar(), *lightColour_);
}

bool CPngButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The tooltip is shown by showTooltipNow() after this button's own delay.
        event->accept();
        return true;
    }
    return QAbstractButton::event(event);
}

void CPngButton::startHover() {
    tracking_ = true;
    hovering_ = true;
    update();
    clearTooltip();
    setTooltip(tooltipText_, true);
    if (tooltipShown_ && tooltipActive_) {
        tooltipTimer_.start();
    }
}

void CPngButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (!tracking_) {
        startHover();
    }
}

void CPngButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovering_ = false;
    tracking_ = false;
    tooltipTimer_.stop();
    if (QToolTip::isVisible() && QToolTip::text() == tooltipText_) {
        QToolTip::hideText();
    }
    update();
}

void CPngButton::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking_ && rect().contains(event->position().toPoint())) {
        startHover();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CPngButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is an ordinary press: its release
    // clicks the button a second time.
    mousePressEvent(event);
}

void CPngButton::showTooltipNow() {
    if (hovering_ && tooltipShown_ && tooltipActive_ && !tooltipText_.isEmpty()) {
        QToolTip::showText(QCursor::pos(), tooltipText_, this, rect(), -1);
    }
}

// --- Drawn by a keyboard layer ---

QRect CPngButton::lightBar() const {
    const QRect cap = lightCap();
    if (cap.isEmpty()) {
        return {};
    }
    const int barHeight = std::clamp(cap.height() / 8, 2, 4);
    return QRect(cap.left() + 3, cap.bottom() - barHeight, cap.width() - 6, barHeight);
}

CPngButton::Look CPngButton::look() const {
    Look look;
    look.geometry = geometry();
    look.hidden = isHidden();
    look.state = chooseState();
    const SkinImage& image = imageFor(look.state);
    look.image = image.get();
    look.imageKey = image ? image->cacheKey() : 0;
    look.source = source_;
    if (frameOn_) {
        look.frame = frameColour_.rgba();
    }
    if (lightColour_) {
        look.light = lightColour_->rgb();
    }
    if (look.state == ImageState::Disabled && disabledShade_) {
        look.shade = disabledShade_->rgba();
    }
    if (showText_) {
        look.caption = text().left(kMaxCaptionLength);
    }
    if (!look.caption.isEmpty()) {
        look.captionColour = colourFor(look.state);
        look.faceName = faceName_;
        look.pointSize = pointSize_;
        look.alignment = static_cast<int>(alignment_);
        look.escapement = escapement_;
        look.heavy = heavy_;
        look.dpi = logicalDpiY();
    }
    look.keyFace = keyFace_;
    if (keyFace_) {
        look.font = font();
    }
    look.focusMark = hasFocus();
    return look;
}

bool CPngButton::hasPlainFace() const {
    const ImageState state = chooseState();
    const SkinImage& image = imageFor(state);
    if (frameOn_ || !image || image->isNull() || image->hasAlphaChannel() ||
        image->devicePixelRatio() != 1.0 || devicePixelRatioF() != 1.0 ||
        !image->rect().contains(sourceRect(*image))) {
        return false;
    }
    if (keyFace_) {
        return false;  // its label is drawn over the picture
    }
    if (state == ImageState::Disabled && disabledShade_) {
        return false;
    }
    if (showText_ && !text().left(kMaxCaptionLength).isEmpty()) {
        return false;
    }
    if (hasFocus()) {
        return false;
    }
    // A lit face has its tint and its bar (a button too small for them
    // draws as its own drawing does).
    return !lightColour_ || (!lightCap().isEmpty() && lightBar().isValid());
}

QImage CPngButton::plainFace(QImage::Format format) const {
    if (!hasPlainFace()) {
        return {};
    }
    // Cut as drawLitFace cuts the face it tints.
    QImage face(size(), format);
    QPainter painter(&face);
    const SkinImage& image = imageFor(chooseState());
    painter.drawPixmap(QPoint(0, 0), *image, sourceRect(*image));
    return face;
}

void CPngButton::recordPlainDrawing() {
    currentState_ = chooseState();
    current_ = imageFor(currentState_);
}

}  // namespace tavrinex::ui
