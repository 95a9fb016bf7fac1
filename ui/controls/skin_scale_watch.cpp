#include "ui/controls/skin_scale_watch.h"

#include <QEvent>

#include "ui/controls/skin_scale.h"

namespace tavrinex::ui {

SkinScaleWatch::SkinScaleWatch(QWidget& widget, Changed changed)
    : widget_(widget),
      changed_(std::move(changed)),
      scale_(skinScaleFor(widget.devicePixelRatioF())) {
    widget_.installEventFilter(this);
}

SkinScaleWatch::~SkinScaleWatch() {
    disconnect(densityConnection_);
    disconnect(logicalConnection_);
}

void SkinScaleWatch::check() {
    followScreen();
    const int scale = skinScaleFor(widget_.devicePixelRatioF());
    if (scale != scale_) {
        scale_ = scale;
        if (changed_) {
            changed_(scale);
        }
    }
}

void SkinScaleWatch::followScreen() {
    QScreen* screen = widget_.screen();
    if (screen == screen_) {
        return;
    }
    disconnect(densityConnection_);
    disconnect(logicalConnection_);
    screen_ = screen;
    if (screen != nullptr) {
        // A screen's device pixel ratio changes with its density.
        densityConnection_ =
            connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] { check(); });
        logicalConnection_ =
            connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { check(); });
    }
}

bool SkinScaleWatch::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends ScreenChangeInternal to every widget of a window that moved
    // to another screen (or whose screen's ratio changed), with the new
    // device pixel ratio already in force.
    if (watched == &widget_ &&
        (event->type() == QEvent::Show || event->type() == QEvent::ScreenChangeInternal)) {
        check();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tavrinex::ui
