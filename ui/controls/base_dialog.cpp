#include "ui/controls/base_dialog.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/mask_rectangles.h"
#include "ui/controls/placement.h"
#include "ui/controls/skin_file.h"
#include "ui/controls/translucent_face.h"

namespace tavrinex::ui {

namespace {

// A local static is built on first use, so the function can be replaced even while other globals
// are still being constructed.
CBaseDialog::ExitFunction& exitFunction() {
    static CBaseDialog::ExitFunction function;
    return function;
}

// std::exit does not return, but a replacement may, so code after a call here must still leave the
// dialog in a usable state.
void endProcessNow(int code) {
    if (exitFunction()) {
        exitFunction()(code);
    } else {
        std::exit(code);
    }
}

}  // namespace

QRegion regionFromMask(const QImage& mask) {
    if (mask.isNull()) {
        return {};
    }
    // RGB32 gives one 32-bit word per pixel whatever format the file had, which the cast below
    // depends on.
    const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    // The last argument is the row stride in pixels, not bytes: a row of 400 bytes is passed as
    // 100.
    const std::vector<platform::MaskRect> found = platform::maskRectangles(
        std::span(reinterpret_cast<const std::uint32_t*>(pixels.constBits()),
                  static_cast<std::size_t>(pixels.sizeInBytes()) / sizeof(std::uint32_t)),
        pixels.width(), pixels.height(),
        static_cast<std::size_t>(pixels.bytesPerLine()) / sizeof(std::uint32_t));
    return regionFromRects(found);
}

QRegion regionFromRects(const std::vector<platform::MaskRect>& found) {
    // The rectangles are already in the banded form QRegion keeps: sorted by
    // top, then left; one height per top; never touching side by side.
    std::vector<QRect> rects;
    rects.reserve(found.size());
    for (const platform::MaskRect& r : found) {
        rects.emplace_back(r.x, r.y, r.width, r.height);
    }
    QRegion region;
    if (!rects.empty()) {
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    }
    return region;
}

void CBaseDialog::endProcess(int code) {
    endProcessNow(code);
}

CBaseDialog::ExitFunction CBaseDialog::setExitFunction(ExitFunction exit) {
    return std::exchange(exitFunction(), std::move(exit));
}

CBaseDialog::CBaseDialog(int dialogId, const std::filesystem::path& layoutFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      dialogId_(dialogId),
      layoutFile_(layoutFile),
      skinFolder_(layoutFile.parent_path()),
      layout_(layoutFile),
      drag_(QApplication::startDragDistance()),
      scaleWatch_(
          std::make_unique<SkinScaleWatch>(*this, [this](int scale) { skinScaleChanged(scale); })) {
    setSizeGripEnabled(false);
    useTranslucentFace(*this);
}

CBaseDialog::~CBaseDialog() = default;

void CBaseDialog::registerControl(int id, QWidget* control) {
    if (control != nullptr && control->parentWidget() == nullptr) {
        control->setParent(this);
    }
    // The map holds a QPointer, so a control destroyed elsewhere reads back as null instead of
    // dangling.
    controls_[id] = control;
}

QWidget* CBaseDialog::control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second.data();
}

bool CBaseDialog::initDialog() {
    // initialising_ covers a nested call: if onInitDialog() shows the dialog, setVisible() comes
    // back here and must not build the controls twice. That inner call returns true before the
    // real result is known.
    if (initialised_ || initialising_) {
        return true;
    }
    initialising_ = true;
    const bool result = onInitDialog();
    initialising_ = false;
    // Set even when the result is false, so a failed load is not repeated until done() has reset
    // it.
    initialised_ = true;
    return result;
}

void CBaseDialog::setVisible(bool visible) {
    if (visible) {
        // Both steps come before the window appears, so its size, shape and face are ready for the
        // first paint. Hiding skips them and keeps the skin loaded.
        initDialog();
        (void)background();
    }
    QDialog::setVisible(visible);
}

void CBaseDialog::done(int result) {
    background_ = QPixmap();
    backgroundFile_.clear();
    faceFile_.clear();
    mask_ = QImage();
    initialised_ = false;
    QDialog::done(result);
}

bool CBaseDialog::onInitDialog() {
    return loadSkin();
}

bool CBaseDialog::failSkin(const std::filesystem::path& file, const char* key) {
    std::fprintf(stderr, "tavrinex: cannot load the skin picture \"%s\" ([SCREEN] %s of %s)\n",
                 file.c_str(), key, layoutFile_.c_str());
    std::fflush(stderr);
    endProcessNow(kSkinFailureExitCode);
    // Reached only when the exit function returned; isLoading() must not stay true after the
    // failure.
    loading_ = false;
    return false;
}

bool CBaseDialog::loadSkin() {
    loading_ = true;
    layout_.setPath(layoutFile_);
    const std::string mainName = layout_.mainPicture();
    const std::string maskName = layout_.screen("Mask", mainName);

    const std::filesystem::path mainFile = skinFolder_ / mainName;
    const std::filesystem::path maskFile = skinFolder_ / maskName;
    QRegion region;
    QSize size;
    if (maskName != mainName && readStoredShape(maskFile, region)) {
        // The face is decoded when the dialog is first shown; its size is
        // in the picture's header.
        QFile device(QFile::decodeName(QByteArray::fromStdString(mainFile.native())));
        if (openSkinFile(device)) {
            size = QImageReader(&device).size();
        }
        if (!size.isValid()) {
            return failSkin(mainFile, "Main");
        }
        backgroundFile_ = mainFile;
        background_ = QPixmap();
    } else {
        const QImage main = loadSkinPicture(mainFile);
        if (main.isNull()) {
            return failSkin(mainFile, "Main");
        }
        const QImage mask = maskName == mainName ? main : loadSkinPicture(maskFile);
        if (mask.isNull()) {
            return failSkin(maskFile, "Mask");
        }
        backgroundFile_.clear();
        mask_ = mask;
        size = main.size();
        region = regionFromMask(mask_);
        background_ = QPixmap::fromImage(faceWithinShape(main, region));
        if (skinScale() > 1) {
            backgroundFile_ = mainFile;  // the 2× face, when there is one
        }
    }
    faceFile_ = mainFile;

    setFixedSize(size);
    if (region.isEmpty()) {
        // An all-white mask leaves nothing of the window. QWidget takes an
        // empty mask as "no mask", so a region outside the window stands in.
        region = QRegion(-1, -1, 1, 1);
    }
    setMask(region);
    update();
    loading_ = false;
    return true;
}

bool CBaseDialog::readStoredShape(const std::filesystem::path& maskFile, QRegion& region) {
    QFile mask(QFile::decodeName(QByteArray::fromStdString(maskFile.native())));
    std::filesystem::path rectsFile = maskFile;
    rectsFile.replace_extension(".rects");
    QFile rects(QFile::decodeName(QByteArray::fromStdString(rectsFile.native())));
    if (!openSkinFile(mask) || !openSkinFile(rects)) {
        return false;
    }
    const QByteArray maskBytes = mask.readAll();
    const QByteArray rectBytes = rects.readAll();
    const auto bytes = [](const QByteArray& data) {
        return std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                         static_cast<std::size_t>(data.size()));
    };
    const std::optional<platform::MaskShape> shape =
        platform::decodeMaskShape(bytes(rectBytes), platform::maskFileHash(bytes(maskBytes)));
    if (!shape) {
        return false;  // scanned from the mask instead
    }
    region = regionFromRects(shape->rects);
    return true;
}

const QPixmap& CBaseDialog::background() const {
    if (!backgroundFile_.empty()) {
        const std::filesystem::path file = std::exchange(backgroundFile_, {});
        background_ =
            QPixmap::fromImage(faceWithinShape(loadSkinPicture(file, skinScale()), mask()));
        if (background_.isNull()) {
            const_cast<CBaseDialog*>(this)->failSkin(file, "Main");
        }
    }
    return background_;
}

void CBaseDialog::skinScaleChanged(int /*scale*/) {
    if (!faceFile_.empty()) {
        backgroundFile_ = faceFile_;
        update();
    }
}

void CBaseDialog::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const QPixmap& face = background();
    if (face.devicePixelRatio() != devicePixelRatioF()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    }
    painter.drawPixmap(QPoint(0, 0), face);
}

void CBaseDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    event->accept();
    // A press a control let through (a picture, a label) is on that
    // control, not on the background: it never moves the window.
    const bool onBackground = childAt(event->position().toPoint()) == nullptr;
    // Global coordinates are used because the window moves under the pointer, which would shift
    // local ones. The frame's corner matches what move() expects.
    drag_.press(event->globalPosition().toPoint(), frameGeometry().topLeft(), onBackground);
}

void CBaseDialog::mouseMoveEvent(QMouseEvent* event) {
    const WindowDrag::Motion motion =
        drag_.motion(event->globalPosition().toPoint(), (event->buttons() & Qt::LeftButton) != 0);
    switch (motion.step) {
        case WindowDrag::Step::None:
            QDialog::mouseMoveEvent(event);
            return;
        case WindowDrag::Step::Begin: {
            // The window manager moves the window where it can (the only
            // way under Wayland); it starts only now, with the button held
            // and the pointer moving, so the release that ends it is still
            // to come. Otherwise the window follows the pointer.
            QWindow* window = windowHandle();
            if (window != nullptr && window->startSystemMove()) {
                // The window manager has taken over, so further pointer moves must not move the
                // window from here as well.
                drag_.end();
            } else {
                move(motion.windowPosition);
            }
            break;
        }
        case WindowDrag::Step::Follow:
            move(motion.windowPosition);
            break;
    }
    event->accept();
}

void CBaseDialog::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release that ends a press recorded by drag_ is consumed; others go to QDialog.
    if (event->button() == Qt::LeftButton && drag_.state() != WindowDrag::State::Idle) {
        drag_.end();
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void CBaseDialog::hideEvent(QHideEvent* event) {
    // A dialog hidden with the button held may never see the release, and the old drag must not
    // carry on when it is shown again.
    drag_.end();
    QDialog::hideEvent(event);
}

}  // namespace tavrinex::ui
