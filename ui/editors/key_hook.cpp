// Key strokes from Qt key events, and which events the key hook takes.
#include "ui/editors/key_hook.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/linux_key_events.h"

namespace tavrinex::ui {

std::optional<KeyStroke> keyStrokeFromEvent(const QKeyEvent& event) {
    const std::uint32_t native = event.nativeScanCode();
    if (native < 8 || native > 0xFFFF + 8) {
        return std::nullopt;
    }
    const bool numLock = (event.nativeModifiers() & kNumLockModifier) != 0;
    const platform::WindowsKey key =
        platform::windowsKeyFromEvdev(static_cast<std::uint16_t>(native - 8), numLock);
    KeyStroke stroke;
    stroke.vk = key.vk;
    stroke.press = event.type() == QEvent::KeyPress;
    stroke.autoRepeat = event.isAutoRepeat();
    stroke.time = event.timestamp();
    if (key.vk != 0 || key.scanCode != 0) {
        stroke.code = model::keyCodeFromKeyEvent(key.vk, platform::keyMessageLParam(key.scanCode));
    }
    return stroke;
}

KeyHook::KeyHook(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

KeyHook::~KeyHook() {
    remove();
}

void KeyHook::install() {
    if (!installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        installed_ = true;
    }
}

void KeyHook::remove() {
    if (installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    installed_ = false;
}

void KeyHook::setReceiver(QWidget* receiver, Scope scope) {
    hasReceiver_ = true;
    receiver_ = receiver;
    scope_ = scope;
}

bool KeyHook::aimedAtReceiver(const QObject* watched) const {
    if (!hasReceiver_) {
        return true;
    }
    if (receiver_ == nullptr) {
        return false;
    }
    if (scope_ == Scope::Widget) {
        return watched == receiver_;
    }
    // A message box, a menu or a list's drop-down is a window of its own,
    // even when the receiver's window is its parent.
    return static_cast<const QWidget*>(watched)->window() == receiver_->window();
}

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ContextMenu) {
        return false;
    }
    // A key event reaches the window first and then its widgets, parent by
    // parent while nobody takes it; the widgets' turn is where it counts
    // once, and swallowing it there ends its way.
    if (!watched->isWidgetType() || !aimedAtReceiver(watched)) {
        return false;
    }
    if (type == QEvent::ContextMenu) {
        return hasReceiver_ &&
               static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
    }
    const std::optional<KeyStroke> stroke = keyStrokeFromEvent(*static_cast<QKeyEvent*>(event));
    return stroke && handler_(*stroke);
}

}  // namespace tavrinex::ui
