// Window messages and timers by number on a Qt window thread.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>

#include "support/private_home.h"
#include "ui/main/window_messages_qt.h"

namespace tavrinex::ui {

class WindowMessagesTest : public QObject {
    Q_OBJECT

  private slots:
    void aSendFromAnotherThreadWaitsForTheWindowThread() {
        WindowMessages messages;
        std::atomic<bool> onWindowThread{false};
        // Returns the sum of both parameters, so 40 and 2 must come back as 42. That shows both
        // arguments and the answer cross the threads intact.
        messages.setHandler(0x5452, [&](std::uintptr_t wParam, std::intptr_t lParam) {
            onWindowThread = QThread::currentThread() == qApp->thread();
            return static_cast<std::intptr_t>(wParam + static_cast<std::uintptr_t>(lParam));
        });
        std::atomic<std::intptr_t> result{-1};
        std::atomic<bool> returned{false};
        std::thread sender([&] {
            result = messages.sendMessage(0x5452, 40, 2);
            returned = true;
        });
        // Nothing is handled until the window thread runs its events.
        QTest::qWait(20);
        // qWait() itself runs events, so the message may already have been handled. What must not
        // happen is a return without the handler's answer; the sender stores result before
        // returned, so seeing returned set means that result is final.
        QVERIFY(!returned || result == 42);
        QTRY_VERIFY(returned.load());
        // Joining before the wait above would deadlock: the sender waits for this thread to run
        // the handler.
        sender.join();
        QCOMPARE(result.load(), std::intptr_t{42});
        QVERIFY(onWindowThread.load());
        // A message nobody handles answers 0; on the window thread it runs at once.
        QCOMPARE(messages.sendMessage(0x9999, 1, 1), std::intptr_t{0});
        QCOMPARE(messages.sendMessage(0x5452, 1, 1), std::intptr_t{2});
    }

    void aPostedMessageRunsLaterInOrder() {
        WindowMessages messages;
        std::vector<std::uintptr_t> seen;
        messages.setHandler(0x5350, [&](std::uintptr_t wParam, std::intptr_t) {
            seen.push_back(wParam);
            return std::intptr_t{0};
        });
        QVERIFY(messages.postMessage(0x5350, 1, 0));
        QVERIFY(messages.postMessage(0x5350, 2, 0));
        // Even on the window thread a post must not run the handler at once; both messages wait
        // until the next line runs the event loop.
        QVERIFY(seen.empty());
        QTRY_COMPARE(seen.size(), std::size_t{2});
        QCOMPARE(seen[0], std::uintptr_t{1});
        QCOMPARE(seen[1], std::uintptr_t{2});
    }

    void timersAreKeptByIdAndCanBeStoppedFromAnyThread() {
        WindowMessages messages;
        std::vector<int> fired;
        messages.setTimerHandler([&](int id) {
            fired.push_back(id);
            if (id == 1051) {
                // Stops the timer from inside its own callback, which the timer code must allow.
                messages.killTimer(1051);  // one-shot, as its handler does
            }
        });
        std::thread([&] { messages.setTimer(1051, 0); }).join();
        messages.setTimer(1052, 5);
        // Three firings show that a timer repeats. In that time the 0 ms timer 1051 would have
        // fired often too, so its count of one shows that stopping it worked.
        QTRY_VERIFY(std::count(fired.begin(), fired.end(), 1052) >= 3);
        QCOMPARE(std::count(fired.begin(), fired.end(), 1051), 1L);
        QVERIFY(messages.timerActive(1052));
        // The stop comes from another thread and may take effect only once this thread runs its
        // events, hence the wait.
        std::thread([&] { messages.killTimer(1052); }).join();
        QTRY_VERIFY(!messages.timerActive(1052));
        QVERIFY(!messages.timerActive(1050));
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::WindowMessagesTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "window_messages_test.moc"
