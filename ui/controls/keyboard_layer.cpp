#include "ui/controls/keyboard_layer.h"

#include <QBackingStore>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstring>

#include "ui/controls/screen_tint.h"

namespace tavrinex::ui {

namespace {

// Copies `from` (a rectangle of `source`) to `to` in `target`; both 32-bit
// images of one format, the rectangles inside them.
void copyPixels(const QImage& source, const QRect& from, QImage& target, QPoint to) {
    const qsizetype lineBytes = static_cast<qsizetype>(from.width()) * 4;
    const uchar* in = source.constBits() + from.top() * source.bytesPerLine() + from.left() * 4;
    uchar* out = target.bits() + to.y() * target.bytesPerLine() + to.x() * 4;
    for (int y = 0; y < from.height(); ++y) {
        std::memcpy(out, in, static_cast<std::size_t>(lineBytes));
        in += source.bytesPerLine();
        out += target.bytesPerLine();
    }
}

// Fills `rect` of `image` with the opaque `colour`, as QPainter::fillRect
// fills a 32-bit image.
void fillPixels(QImage& image, const QRect& rect, QRgb colour) {
    const QRgb pixel = 0xFF000000u | colour;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line + rect.left(), line + rect.left() + rect.width(), pixel);
    }
}

// The format the window's buffer has on screen: the keys are drawn in it
// as they would be drawn there (text and blends alike).
QImage::Format screenFormat(QWidget& window) {
    if (QBackingStore* store = window.backingStore()) {
        if (QPaintDevice* device = store->paintDevice();
            device != nullptr && device->devType() == QInternal::Image) {
            const QImage::Format format = static_cast<QImage*>(device)->format();
            if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied) {
                return format;
            }
        }
    }
    return QImage::Format_RGB32;
}

}  // namespace

KeyboardLayer::KeyboardLayer(QWidget& window, const std::vector<CPngButton*>& keys)
    : QWidget(&window), window_(window) {
    // Painted whole from the buffer; the buttons under it take the mouse.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    for (CPngButton* key : keys) {
        if (key != nullptr && key->parentWidget() == &window) {
            Key entry;
            entry.button = key;
            keys_.push_back(std::move(entry));
        }
    }
}

KeyboardLayer::~KeyboardLayer() {
    window_.removeEventFilter(this);
}

bool KeyboardLayer::setDrawing(bool on) {
    if (on == drawing_) {
        return drawing_;
    }
    if (!on) {
        drawing_ = false;
        window_.removeEventFilter(this);
        hide();  // the keys draw themselves again
        built_ = false;
        beneath_ = QImage();
        buffer_ = QImage();
        for (Key& key : keys_) {
            key.drawn = false;
            key.face = QImage();
            key.faceInBuffer = 0;
        }
        return false;
    }
    if (!build()) {
        return false;
    }
    drawing_ = true;
    window_.installEventFilter(this);
    show();
    return true;
}

bool KeyboardLayer::placeInStack() {
    // Just above the topmost key, so that every control stacked above the
    // keys stays above them.
    const QObjectList& siblings = window_.children();
    qsizetype top = -1;
    for (const Key& key : keys_) {
        top = std::max(top, siblings.indexOf(key.button.data()));
    }
    QWidget* above = nullptr;
    for (qsizetype i = top + 1; i < siblings.size() && above == nullptr; ++i) {
        auto* widget = qobject_cast<QWidget*>(siblings[i]);
        if (widget != nullptr && widget != this && !widget->isWindow()) {
            above = widget;
        }
    }
    if (above != nullptr) {
        stackUnder(above);
    } else {
        raise();
    }
    // A control other than a key under the layer and within its rectangle
    // would vanish behind it: then the keys keep drawing themselves.
    for (QObject* object : window_.children()) {
        if (object == this) {
            break;
        }
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr || widget->isWindow() || widget->isHidden() ||
            !widget->geometry().intersects(geometry())) {
            continue;
        }
        const bool isKey = std::any_of(keys_.begin(), keys_.end(),
                                       [widget](const Key& key) { return key.button == widget; });
        if (!isKey) {
            return false;
        }
    }
    return true;
}

bool KeyboardLayer::build() {
    built_ = false;
    if (window_.devicePixelRatioF() != 1.0) {
        return false;  // the buffer is drawn at the window's own resolution
    }
    QRect area;
    for (const Key& key : keys_) {
        if (key.button && !key.button->isHidden()) {
            area |= key.button->geometry();
        }
    }
    if (area.isEmpty()) {
        return false;
    }
    setGeometry(area);
    if (!placeInStack()) {
        return false;
    }
    // Stacking order, bottom first: the order the window paints them in.
    const QObjectList& siblings = window_.children();
    std::stable_sort(keys_.begin(), keys_.end(), [&siblings](const Key& a, const Key& b) {
        return siblings.indexOf(a.button.data()) < siblings.indexOf(b.button.data());
    });
    for (Key& key : keys_) {
        key.rect = key.button ? key.button->geometry().translated(-area.topLeft()) : QRect();
        key.drawn = false;
        key.shapeKnown = false;
        key.faceInBuffer = 0;
        key.overlaps = false;
    }
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        for (std::size_t j = i + 1; j < keys_.size(); ++j) {
            if (keys_[i].rect.intersects(keys_[j].rect)) {
                keys_[i].overlaps = keys_[j].overlaps = true;
            }
        }
    }
    // What the window paints under the keys: its own face, without them.
    beneath_ = QImage(area.size(), screenFormat(window_));
    beneath_.setDotsPerMeterX(qRound(window_.logicalDpiX() / 0.0254));
    beneath_.setDotsPerMeterY(qRound(window_.logicalDpiY() / 0.0254));
    beneath_.fill(Qt::black);
    window_.render(&beneath_, QPoint(), QRegion(area), QWidget::DrawWindowBackground);
    buffer_ = beneath_.copy();
    built_ = true;
    refreshArea(rect());
    return true;
}

void KeyboardLayer::refresh() {
    if (!drawing_) {
        return;
    }
    ++counts_.frames;
    showChanged(refreshArea(rect()));
}

QRect KeyboardLayer::refreshArea(const QRect& area) {
    QRect changed;
    if (!built_) {
        return changed;
    }
    for (Key& key : keys_) {
        if (!key.button || !key.rect.intersects(area)) {
            continue;
        }
        const CPngButton::Look look = key.button->look();
        if (key.drawn && look == key.look) {
            continue;
        }
        if (look.geometry != key.look.geometry && key.drawn) {
            // A key moved: the layer's rectangle and stacking are made anew.
            if (!build()) {
                setDrawing(false);
                return {};
            }
            return rect();
        }
        drawKey(key, look);
        changed |= key.rect;
    }
    return changed;
}

void KeyboardLayer::drawKey(Key& key, const CPngButton::Look& look) {
    ++counts_.keyDraws;
    // Whether the face is plain does not depend on the light's colour:
    // asked again only when anything else of the look changed.
    CPngButton::Look shape = look;
    if (shape.light) {
        shape.light = 0;
    }
    if (!key.shapeKnown || !(shape == key.shape)) {
        key.shape = shape;
        key.shapeKnown = true;
        key.plain = !key.overlaps && !look.hidden && key.button->hasPlainFace();
    }
    if (key.plain) {
        drawPlain(key, look);
    } else {
        drawOwnWay(key);
    }
    key.look = look;
    key.drawn = true;
}

void KeyboardLayer::drawPlain(Key& key, const CPngButton::Look& look) {
    ++counts_.plainDraws;
    CPngButton& button = *key.button;
    const FaceSource source{look.state, look.image, look.imageKey, look.source,
                            look.geometry.size()};
    if (key.face.isNull() || !(key.faceOf == source)) {
        key.face = button.plainFace(buffer_.format());
        key.faceOf = source;
        key.faceNumber = ++faces_;
    }
    if (key.faceInBuffer != key.faceNumber) {
        copyPixels(key.face, key.face.rect(), buffer_, key.rect.topLeft());
        key.faceInBuffer = key.faceNumber;
        key.litInBuffer = false;
    }
    const QRect cap = button.lightCap();
    if (look.light) {
        // The tint and the bar the button draws over its face.
        QColor tint = QColor::fromRgb(*look.light);
        tint.setAlpha(CPngButton::kLightAlpha);
        const QRect capInBuffer = cap.translated(key.rect.topLeft());
        const qsizetype faceLine = key.face.bytesPerLine();
        const qsizetype bufferLine = buffer_.bytesPerLine();
        screenTintPixels(key.face.constBits() + cap.top() * faceLine + cap.left() * 4, faceLine,
                         buffer_.bits() + capInBuffer.top() * bufferLine + capInBuffer.left() * 4,
                         bufferLine, cap.size(), tint.rgba());
        ++counts_.tints;
        fillPixels(buffer_, button.lightBar().translated(key.rect.topLeft()), *look.light);
        key.litInBuffer = true;
    } else if (key.litInBuffer) {
        copyPixels(key.face, cap, buffer_, cap.translated(key.rect.topLeft()).topLeft());
        key.litInBuffer = false;
    }
    button.recordPlainDrawing();
}

void KeyboardLayer::drawOwnWay(Key& key) {
    // The window's face, then every key that reaches into the rectangle in
    // stacking order, each drawn by its own drawing code, as the window
    // paints them.
    const QRect area = key.rect;
    copyPixels(beneath_, area, buffer_, area.topLeft());
    QPainter painter(&buffer_);
    for (Key& other : keys_) {
        if (!other.button || other.button->isHidden() || !other.rect.intersects(area)) {
            continue;
        }
        CPngButton& button = *other.button;
        painter.save();
        painter.setClipRect(area & other.rect);
        painter.translate(other.rect.topLeft());
        // As a painter on the button starts.
        painter.setPen(QPen(button.palette().brush(button.foregroundRole()), 1));
        painter.setBackground(button.palette().brush(button.backgroundRole()));
        painter.setFont(button.font());
        painter.setLayoutDirection(button.layoutDirection());
        button.drawFace(painter);
        painter.restore();
        other.faceInBuffer = 0;
    }
}

void KeyboardLayer::showChanged(const QRect& changed) {
    if (!changed.isEmpty()) {
        update(changed);
    }
}

void KeyboardLayer::paintEvent(QPaintEvent* event) {
    if (!built_) {
        return;
    }
    // Keys that changed since the window last looked (a grab, an expose)
    // are drawn first; what lies outside this paint is shown after it.
    const QRect stale = refreshArea(event->rect());
    if (!event->region().contains(stale)) {
        showChanged(stale);
    }
    // The buffer holds opaque pixels in the screen's format: copied as
    // they are, not blended.
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& rect : event->region()) {
        painter.drawImage(rect.topLeft(), buffer_, rect);
    }
}

bool KeyboardLayer::eventFilter(QObject* watched, QEvent* event) {
    // The window is about to paint: a key that asked to be drawn is drawn
    // in the buffer first, and its rectangle painted in the same pass.
    if (watched == &window_ && event->type() == QEvent::UpdateRequest && drawing_) {
        showChanged(refreshArea(rect()));
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavrinex::ui
