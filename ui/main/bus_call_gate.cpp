/*
 * Keeps a state for each bus call's key and uses it to settle whether a queued call still runs.
 * Command defers its reply and passes the call to the queue, while Cancel touches only the token
 * map, so it can answer while another call runs. Whoever runs the call brackets it with begin and
 * finish under the same key; the mutex orders these against cancel.
 */
#include "ui/main/bus_call_gate.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <algorithm>

#include "cli/bus_names.h"

namespace tavrinex::ui {

bool CallTokens::begin(const std::string& token) {
    const std::lock_guard lock(mutex_);
    const auto found = states_.find(token);
    // The mark is used up here, in map and deque alike, so the same key can begin later.
    if (found != states_.end() && found->second == State::TakenBack) {
        states_.erase(found);
        std::erase(takenBack_, token);
        return false;
    }
    states_[token] = State::Running;
    return true;
}

bool CallTokens::cancel(const std::string& token) {
    const std::lock_guard lock(mutex_);
    const auto found = states_.find(token);
    if (found != states_.end() && found->second != State::TakenBack) {
        found->second = State::Abandoned;
        return true;
    }
    // A repeated cancel finds TakenBack and skips this, so the deque holds no key twice.
    if (found == states_.end()) {
        // Taken back before its turn came, maybe before it was even seen.
        states_[token] = State::TakenBack;
        takenBack_.push_back(token);
        // Marks whose call never comes would pile up; the 257th pushes out the oldest.
        while (takenBack_.size() > kMaxTakenBack) {
            states_.erase(takenBack_.front());
            takenBack_.pop_front();
        }
    }
    return false;
}

bool CallTokens::finish(const std::string& token) {
    const std::lock_guard lock(mutex_);
    const auto found = states_.find(token);
    if (found == states_.end()) {
        return false;
    }
    // Read before the erase, which invalidates the iterator.
    const bool abandoned = found->second == State::Abandoned;
    states_.erase(found);
    return abandoned;
}

std::string callKey(const QString& caller, const QString& token) {
    return caller.toStdString() + "/" + token.toStdString();
}

BusCallGate::BusCallGate(CallTokens& tokens, Queue queue)
    : tokens_(tokens), queue_(std::move(queue)) {}

bool BusCallGate::callerAllowed() {
    if (!calledFromDBus()) {
        return true;
    }
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    // A failed lookup, as when the caller has left the bus, counts as refusal.
    if (uid.isValid() && uid.value() == ::getuid()) {
        return true;
    }
    sendErrorReply(QString::fromLatin1(cli::kBusErrorAccessDenied),
                   QStringLiteral("only the user running Tavrinex may configure its keyboard"));
    return false;
}

void BusCallGate::Command(const QStringList& words, bool json, const QString& token, int&, QString&,
                          QString&) {
    if (!calledFromDBus() || !callerAllowed()) {
        return;
    }
    // Answered by the window thread once the call has run.
    setDelayedReply(true);
    queue_(message(), words, json, callKey(message().service(), token));
}

bool BusCallGate::Cancel(const QString& token) {
    if (!callerAllowed()) {
        return false;
    }
    return tokens_.cancel(callKey(calledFromDBus() ? message().service() : QString(), token));
}

}  // namespace tavrinex::ui
