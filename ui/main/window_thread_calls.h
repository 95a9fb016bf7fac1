#pragma once
// Carries calls from any thread to the window thread: waiting or queued, and dropped once the
// window closes.

#include <QObject>

#include <atomic>
#include <functional>

namespace tavrinex::ui {

class WindowThreadCalls : public QObject {
    Q_OBJECT

  public:
    explicit WindowThreadCalls(QObject* parent = nullptr) : QObject(parent) {}

    // Runs `call` on the window thread and returns when it has run. On the
    // window thread it runs at once. From another thread once the window is
    // closing, the call is dropped and this returns at once.
    void runAndWait(const std::function<void()>& call);
    // Queues `call` for the window thread and returns at once; false when
    // the window is closing and the call was dropped.
    bool post(std::function<void()> call);
    // From now on calls from other threads are dropped instead of waiting
    // for a window that is going away.
    void setClosing() { closing_.store(true); }
    bool closing() const { return closing_.load(); }

  private:
    std::atomic<bool> closing_{false};
};

}  // namespace tavrinex::ui
