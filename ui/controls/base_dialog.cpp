#include "ui/controls/base_dialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "ui/controls/placement.h"

namespace tavrinex::ui {

namespace {

CBaseDialog::ExitFunction& exitFunction() {
    static CBaseDialog::ExitFunction function;
    return function;
}

void endProcessNow(int code) {
    if (exitFunction()) {
        exitFunction()(code);
    } else {
        std::exit(code);
    }
}

struct Run {
    int start;
    int end;  // one past the last pixel
    friend bool operator==(const Run&, const Run&) = default;
};

}  // namespace

QRegion regionFromMask(const QImage& mask) {
    if (mask.isNull()) {
        return {};
    }
    const QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    std::vector<QRect> rects;
    std::vector<Run> band;  // the runs of the rows band top … band top + height − 1
    std::vector<Run> row;
    int bandTop = 0;
    int bandHeight = 0;
    const auto flushBand = [&] {
        for (const Run& run : band) {
            rects.emplace_back(run.start, bandTop, run.end - run.start, bandHeight);
        }
    };
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        row.clear();
        int x = 0;
        while (x < width) {
            while (x < width && (line[x] & 0xFFFFFFu) == 0xFFFFFFu) {
                ++x;
            }
            const int start = x;
            while (x < width && (line[x] & 0xFFFFFFu) != 0xFFFFFFu) {
                ++x;
            }
            if (x > start) {
                row.push_back({start, x});
            }
        }
        if (y > 0 && row == band) {
            ++bandHeight;
            continue;
        }
        flushBand();
        band.swap(row);
        bandTop = y;
        bandHeight = 1;
    }
    flushBand();
    // The rectangles are already in the banded form QRegion keeps: sorted by
    // top, then left; one height per top; never touching side by side.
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
      drag_(QApplication::startDragDistance()) {
    setSizeGripEnabled(false);
}

CBaseDialog::~CBaseDialog() = default;

void CBaseDialog::registerControl(int id, QWidget* control) {
    if (control != nullptr && control->parentWidget() == nullptr) {
        control->setParent(this);
    }
    controls_[id] = control;
}

QWidget* CBaseDialog::control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second.data();
}

bool CBaseDialog::initDialog() {
    if (initialised_ || initialising_) {
        return true;
    }
    initialising_ = true;
    const bool result = onInitDialog();
    initialising_ = false;
    initialised_ = true;
    return result;
}

void CBaseDialog::setVisible(bool visible) {
    if (visible) {
        initDialog();
    }
    QDialog::setVisible(visible);
}

void CBaseDialog::done(int result) {
    background_ = QPixmap();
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
    loading_ = false;
    return false;
}

bool CBaseDialog::loadSkin() {
    loading_ = true;
    layout_.setPath(layoutFile_);
    const std::string mainName = layout_.mainPicture();
    const std::string maskName = layout_.screen("Mask", mainName);

    const std::filesystem::path mainFile = skinFolder_ / mainName;
    const QImage main = loadSkinPicture(mainFile);
    if (main.isNull()) {
        return failSkin(mainFile, "Main");
    }
    const std::filesystem::path maskFile = skinFolder_ / maskName;
    const QImage mask = maskName == mainName ? main : loadSkinPicture(maskFile);
    if (mask.isNull()) {
        return failSkin(maskFile, "Mask");
    }
    background_ = QPixmap::fromImage(main);
    mask_ = mask;

    setFixedSize(background_.size());
    QRegion region = regionFromMask(mask_);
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

void CBaseDialog::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawPixmap(QPoint(0, 0), background_);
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
    if (event->button() == Qt::LeftButton && drag_.state() != WindowDrag::State::Idle) {
        drag_.end();
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void CBaseDialog::hideEvent(QHideEvent* event) {
    drag_.end();
    QDialog::hideEvent(event);
}

}  // namespace tavrinex::ui
