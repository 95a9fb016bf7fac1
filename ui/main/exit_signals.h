#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C in a terminal) end the
// program through its own exit sequence: the handler only writes the signal's
// number into a pipe, and the event loop reads it and asks for the exit.

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace tavrinex::ui {

class ExitSignals : public QObject {
    Q_OBJECT

  public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    // Takes the three signals; false when the pipe cannot be made (the
    // signals then keep their default action).
    bool install();

  signals:
    // On the event loop's thread, once per signal received.
    void exitRequested(int signal);

  private:
    void readSignals();

    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tavrinex::ui
