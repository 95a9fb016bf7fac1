#include "ui/editors/key_hook.h"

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

bool KeyHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return false;
    }
    // A key event reaches the window first and then its widgets, parent by
    // parent while nobody takes it; the widgets' turn is where it counts
    // once, and swallowing it there ends its way.
    if (!watched->isWidgetType()) {
        return false;
    }
    const std::optional<KeyStroke> stroke = keyStrokeFromEvent(*static_cast<QKeyEvent*>(event));
    return stroke && handler_(*stroke);
}

}  // namespace tavrinex::ui
