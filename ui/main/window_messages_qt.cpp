/*
 * Runs message handlers and timers on the thread this object lives in. Sends and posts both end in
 * dispatch, which looks up the handler by number; calls from other threads arrive there through
 * that thread's event queue, so they need its event loop running.
 */
#include "ui/main/window_messages_qt.h"

#include <QMetaObject>
#include <QThread>

namespace tavrinex::ui {

WindowMessages::WindowMessages(QObject* parent) : QObject(parent) {}

WindowMessages::~WindowMessages() = default;

void WindowMessages::setHandler(std::uint32_t message, Handler handler) {
    handlers_[message] = std::move(handler);
}

std::intptr_t WindowMessages::dispatch(std::uint32_t message, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
    const auto found = handlers_.find(message);
    return found == handlers_.end() ? 0 : found->second(wParam, lParam);
}

std::intptr_t WindowMessages::sendMessage(std::uint32_t message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    if (QThread::currentThread() == thread()) {
        return dispatch(message, wParam, lParam);
    }
    // Tested after the same-thread branch, so the window's own sends still reach their handlers
    // while closing.
    if (closing_.load()) {
        return 0;
    }
    std::intptr_t result = 0;
    // Capturing by reference works because the caller's frame stays blocked until the lambda has
    // run. On the object's own thread this connection would deadlock, hence the direct branch
    // above.
    QMetaObject::invokeMethod(
        this, [&] { result = dispatch(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

bool WindowMessages::postMessage(std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) {
    if (closing_.load()) {
        return false;
    }
    // Captures copies, since the caller may have returned before this runs; the handler's result
    // is discarded.
    return QMetaObject::invokeMethod(
        this, [this, message, wParam, lParam] { dispatch(message, wParam, lParam); },
        Qt::QueuedConnection);
}

void WindowMessages::startTimerHere(int id, int ms) {
    // A new id gets an empty slot here, filled once; later starts reuse the timer and its single
    // connection.
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        connect(timer.get(), &QTimer::timeout, this, [this, id] {
            if (timerHandler_) {
                timerHandler_(id);
            }
        });
    }
    timer->start(ms);
}

void WindowMessages::setTimer(int id, int ms) {
    if (QThread::currentThread() == thread()) {
        startTimerHere(id, ms);
    } else {
        QMetaObject::invokeMethod(
            this, [this, id, ms] { startTimerHere(id, ms); }, Qt::QueuedConnection);
    }
}

void WindowMessages::killTimer(int id) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, id] { killTimer(id); }, Qt::QueuedConnection);
        return;
    }
    if (const auto found = timers_.find(id); found != timers_.end()) {
        // The stopped timer stays in the map for the next start.
        found->second->stop();
    }
}

bool WindowMessages::timerActive(int id) const {
    const auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

}  // namespace tavrinex::ui
