/*
 * Turns a left press on a registered key into a stroke that paints the keys the pointer crosses.
 * While idle, the filter sits on the watched keys alone; once the stroke accepts a press, the same
 * filter also goes on the application, and duringStroke judges each event until end takes it off
 * again. Positions are kept in the coordinates of the keys' parent, so that a move reported
 * relative to one key can be tested against its neighbours.
 */
#include "ui/main/key_paint_drag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace tavrinex::ui {
namespace {

// The longest step between two points the stroke looks at: far less than
// the narrowest key (38 pixels, with 4 between keys).
constexpr int kStepPixels = 3;

}  // namespace

KeyPaintDrag::~KeyPaintDrag() {
    // The table and the keys keep what the stroke painted; it is written.
    end(true);
}

void KeyPaintDrag::watch(QWidget* key, int controlId) {
    if (key == nullptr) {
        return;
    }
    keys_[key] = controlId;
    key->installEventFilter(this);
    // The map is keyed by address, so an entry left behind could be mistaken for a later widget
    // created at the same place.
    connect(key, &QObject::destroyed, this, [this, key] { keys_.erase(key); });
}

bool KeyPaintDrag::eventFilter(QObject* watched, QEvent* event) {
    if (stroke_.active()) {
        return duringStroke(watched, event);
    }
    // Qt sends a double click in place of the second press of two quick clicks, so it has to start
    // a stroke too.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) {
        return false;
    }
    auto* key = qobject_cast<QWidget*>(watched);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (key == nullptr || !keys_.count(key) || mouse->button() != Qt::LeftButton) {
        return false;
    }
    // Taken from the key when a stroke starts: its release paints nothing
    // more (a click paints through the stroke).
    return start(key, key->mapToParent(mouse->position().toPoint()));
}

bool KeyPaintDrag::start(QWidget* key, QPoint position) {
    // The parent is checked before begin is called, so no stroke is left running without a
    // surface. When begin refuses, the press goes on to the key as an ordinary click.
    if (key->parentWidget() == nullptr || !stroke_.begin()) {
        return false;
    }
    surface_ = key->parentWidget();
    last_ = position;
    stroke_.add(keys_[key]);
    qApp->installEventFilter(this);
    return true;
}

// Returning true swallows the event, false lets it travel on to its receiver. The widget is null
// for receivers that are not widgets, such as the native window.
bool KeyPaintDrag::duringStroke(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool onKey = widget != nullptr && keys_.count(widget) != 0;
    switch (event->type()) {
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!onKey) {
                if (widget != nullptr && !(mouse->buttons() & Qt::LeftButton)) {
                    end(true);  // the release went past us
                }
                return false;
            }
            if (!(mouse->buttons() & Qt::LeftButton)) {
                end(true);
                return false;
            }
            if (surface_) {
                paintAlong(last_, widget->mapTo(surface_, mouse->position().toPoint()));
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (widget == nullptr || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
                return false;
            }
            // The last stretch is painted before the stroke closes, since a quick flick may report
            // its end point only with the release.
            if (onKey && surface_) {
                const QPoint at =
                    widget->mapTo(surface_, static_cast<QMouseEvent*>(event)->position().toPoint());
                paintAlong(last_, at);
            }
            end(true);
            return onKey;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Another button while the left one is held: the stroke goes on.
            return onKey;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                end(false);
                return true;
            }
            return false;
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            // Hide events of unrelated widgets, a tooltip for instance, pass here as well and must
            // not end the stroke.
            if (surface_ && widget != nullptr && (widget == surface_->window() || onKey)) {
                end(true);
            }
            return false;
        case QEvent::ApplicationStateChange:
            if (QApplication::applicationState() != Qt::ApplicationActive) {
                end(true);
            }
            return false;
        default:
            return false;
    }
}

void KeyPaintDrag::paintAlong(QPoint from, QPoint to) {
    const QPoint span = to - from;
    // A span of (30, 12) has length 42 and gives 14 steps; a span under 3 pixels still gets one,
    // which lands on its end. The loop starts at 1 because the start point was handled before.
    const int steps = std::max(1, span.manhattanLength() / kStepPixels);
    for (int i = 1; i <= steps; ++i) {
        const QPoint point = from + span * i / steps;
        if (const int key = keyAt(point); key >= 0) {
            stroke_.add(key);
        }
    }
    last_ = to;
}

int KeyPaintDrag::keyAt(QPoint point) const {
    if (!surface_ || !surface_->rect().contains(point)) {
        return -1;
    }
    // childAt gives the deepest child, which may lie inside a key, so the search climbs until it
    // meets a watched widget or the surface.
    for (const QWidget* child = surface_->childAt(point); child != nullptr && child != surface_;
         child = child->parentWidget()) {
        if (const auto key = keys_.find(child); key != keys_.end()) {
            return key->second;
        }
    }
    return -1;
}

// Does nothing without a running stroke, so the release, the destructor and finish may each call
// it in any order.
void KeyPaintDrag::end(bool keep) {
    if (!stroke_.active()) {
        return;
    }
    qApp->removeEventFilter(this);
    if (keep) {
        stroke_.finish();
    } else {
        stroke_.cancel();
    }
}

}  // namespace tavrinex::ui
