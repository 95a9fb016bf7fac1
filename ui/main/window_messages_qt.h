#pragma once
// Window messages and timers by number for a Qt window: handlers are
// registered per message number and run on the window's thread. A message
// sent from another thread waits until the window thread has handled it; a
// posted one is queued. Timers are kept by id, as the window's code names
// them.

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app/window_messages.h"

namespace tavrinex::ui {

class WindowMessages : public QObject, public MessageTarget {
    Q_OBJECT

  public:
    using Handler = std::function<std::intptr_t(std::uintptr_t wParam, std::intptr_t lParam)>;
    using TimerHandler = std::function<void(int id)>;

    explicit WindowMessages(QObject* parent = nullptr);
    ~WindowMessages() override;

    void setHandler(std::uint32_t message, Handler handler);
    // Unknown messages return 0.
    std::intptr_t sendMessage(std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
    bool postMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;

    // (Re)starts timer `id` with period `ms` (0: as soon as possible);
    // every expiry calls the timer handler with the id. From any thread.
    void setTimer(int id, int ms);
    void killTimer(int id);
    bool timerActive(int id) const;
    void setTimerHandler(TimerHandler handler) { timerHandler_ = std::move(handler); }

    // From now on messages from other threads are dropped (send answers 0)
    // instead of waiting for a window that is going away.
    void setClosing() { closing_.store(true); }

  private:
    std::intptr_t dispatch(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void startTimerHere(int id, int ms);

    std::map<std::uint32_t, Handler> handlers_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
    TimerHandler timerHandler_;
    std::atomic<bool> closing_{false};
};

}  // namespace tavrinex::ui
