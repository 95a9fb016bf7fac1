/*
 * Runs callables on this object's thread, directly or through its event queue.
 */
#include "ui/main/window_thread_calls.h"

#include <QMetaObject>
#include <QThread>

namespace tavrinex::ui {

void WindowThreadCalls::runAndWait(const std::function<void()>& call) {
    if (QThread::currentThread() == thread()) {
        call();
        return;
    }
    if (closing_.load()) {
        return;
    }
    // The reference to the caller's function stays valid because the caller is blocked until it
    // has run.
    QMetaObject::invokeMethod(
        this, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

bool WindowThreadCalls::post(std::function<void()> call) {
    if (closing_.load()) {
        return false;
    }
    return QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

}  // namespace tavrinex::ui
