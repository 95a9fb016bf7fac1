#pragma once
// Taking back a bus call that waits its turn. Calls run one at a time on
// the window thread; a caller whose time is up asks, by the token it sent
// with its call, to take it back. The gate answers on a thread of its own,
// at once, even while another call runs: a call that had not begun never
// will (nothing is sent to the keyboard), one that had goes on, and how it
// ends is logged, since nobody waits for its answer any more.

#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tavrinex::ui {

// The calls by token (each prefixed by its caller's bus name, so that only
// the caller can take its own call back). Any thread.
class CallTokens {
  public:
    // The call may run now; false when it was taken back before.
    [[nodiscard]] bool begin(const std::string& token);
    // Takes the call back: false when it had not begun (it never will), true
    // when it had (it goes on).
    [[nodiscard]] bool cancel(const std::string& token);
    // The call ended; true when its caller had given up on it.
    [[nodiscard]] bool finish(const std::string& token);

  private:
    enum class State { Running, Abandoned, TakenBack };
    static constexpr std::size_t kMaxTakenBack = 256;
    std::mutex mutex_;
    std::map<std::string, State> states_;
    std::deque<std::string> takenBack_;  // oldest first, kept few
};

// org.tavrinex.Tavrinex1.Calls at /org/tavrinex/Tavrinex/Calls.
class BusCallGate : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tavrinex.Tavrinex1.Calls")

  public:
    // Runs a call taken in (on the window thread, later): the call's
    // message to answer, its words, json, and its token's key.
    using Queue = std::function<void(const QDBusMessage& call, const QStringList& words, bool json,
                                     const std::string& key)>;
    BusCallGate(CallTokens& tokens, Queue queue);

  public slots:
    // As org.tavrinex.Tavrinex1.Command; answered once it has run on the
    // window thread, which it is handed to at once.
    void Command(const QStringList& words, bool json, const QString& token, int& code, QString& out,
                 QString& err);
    // True when the call had begun (it goes on), false when it is taken back.
    bool Cancel(const QString& token);

  private:
    bool callerAllowed();

    CallTokens& tokens_;
    Queue queue_;
};

// The key of a call's token: its caller's unique bus name and the token.
std::string callKey(const QString& caller, const QString& token);

}  // namespace tavrinex::ui
