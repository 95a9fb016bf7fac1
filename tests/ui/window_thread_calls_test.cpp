// Calls carried to the window thread: waiting, queued, and dropped once the window closes.
#include <QApplication>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include "support/private_home.h"
#include "ui/main/window_thread_calls.h"

namespace tavrinex::ui {

class WindowThreadCallsTest : public QObject {
    Q_OBJECT

  private slots:
    void aCallFromAnotherThreadWaitsForTheWindowThread() {
        WindowThreadCalls calls;
        std::atomic<bool> onWindowThread{false};
        std::atomic<int> result{-1};
        std::atomic<bool> returned{false};
        std::thread caller([&] {
            calls.runAndWait([&] {
                onWindowThread = QThread::currentThread() == qApp->thread();
                result = 42;
            });
            returned = true;
        });
        // Nothing runs until the window thread runs its events.
        QTest::qWait(20);
        QVERIFY(!returned || result == 42);
        QTRY_VERIFY(returned.load());
        caller.join();
        QCOMPARE(result.load(), 42);
        QVERIFY(onWindowThread.load());
        // On the window thread the call runs at once.
        int here = 0;
        calls.runAndWait([&] { here = 7; });
        QCOMPARE(here, 7);
    }

    void aPostedCallRunsLaterInOrder() {
        WindowThreadCalls calls;
        std::vector<int> seen;
        QVERIFY(calls.post([&] { seen.push_back(1); }));
        bool queued = false;
        std::thread([&] { queued = calls.post([&] { seen.push_back(2); }); }).join();
        QVERIFY(queued);
        QVERIFY(seen.empty());
        QTRY_COMPARE(seen.size(), std::size_t{2});
        QCOMPARE(seen, (std::vector<int>{1, 2}));
    }

    void aClosingWindowDropsCallsInsteadOfWaiting() {
        WindowThreadCalls calls;
        calls.setClosing();
        std::atomic<bool> ran{false};
        std::atomic<bool> returned{false};
        // The window thread runs no events here: a waiting call would hang.
        std::thread caller([&] {
            calls.runAndWait([&] { ran = true; });
            returned = true;
        });
        caller.join();
        QVERIFY(returned.load());
        QVERIFY(!calls.post([&] { ran = true; }));
        QTest::qWait(20);
        QVERIFY(!ran.load());
        // The window's own calls still run.
        calls.runAndWait([&] { ran = true; });
        QVERIFY(ran.load());
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::WindowThreadCallsTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "window_thread_calls_test.moc"
