#pragma once
// The running program on the session bus: it owns org.tavrinex.Tavrinex and
// exports org.tavrinex.Tavrinex1 at /org/tavrinex/Tavrinex (described in
// resources/dbus/org.tavrinex.Tavrinex1.xml), so that scripts and
// tavrinexctl can configure the keyboard while the program holds it. Every
// call runs on the window thread, on the program's own link to the keyboard,
// with the same code as tavrinexctl alone, one at a time; only callers of
// this user are served.

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

#include <string>
#include <vector>

#include "cli/command_output.h"
#include "ui/main/bus_call_gate.h"
#include "ui/main/bus_service_host.h"

namespace tavrinex::ui {

class BusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tavrinex.Tavrinex1")

  public:
    explicit BusService(BusServiceHost& host, QObject* parent = nullptr);
    ~BusService() override;

    // Exports the object and takes the name. False with the reason when
    // there is no session bus or the name is taken.
    bool publish(QString& problem);

    struct Result : cli::CapturedOutput {
        int code = 0;
    };
    // Runs one command's words as tavrinexctl would, on this program's link.
    Result execute(const std::vector<std::string>& words, bool json);

    // A call refused or failed: the bus error's name and message. A call
    // from the bus gets it as its error reply; a caller in this process
    // (there is no message to answer) finds the last one here.
    struct Refusal {
        QString name;
        QString text;
    };
    const Refusal& lastRefusal() const { return lastRefusal_; }
    void clearRefusal() { lastRefusal_ = {}; }

  public slots:
    // The interface (each slot is a method on the bus; reference
    // parameters are its answers).
    void Command(const QStringList& words, bool json, int& code, QString& out, QString& err);
    void GetInfo(QString& info);
    void GetActiveProfile(int& profile);
    void SetActiveProfile(int profile);
    void GetKeys(int profile, QString& keys);
    void SetKey(int profile, const QString& key, const QString& function);
    void GetMacros(QString& macros);
    void AddMacro(const QString& name, int repeat, const QString& events);
    void RemoveMacro(const QString& macro);
    void GetLighting(int profile, QString& lighting);
    void SetLighting(int profile, const QString& setting, const QString& value);
    void SetUserMode(int profile, int mode);
    void SetKeyColour(int profile, const QString& key, uint colour);
    void FillKeyColours(int profile, uint colour);
    void Backup(const QString& file);
    void Restore(const QString& file);

  signals:
    void ActiveProfileChanged(int profile);
    void BankChanged(int bank);
    void KeyboardPresenceChanged(bool present);

  private:
    bool callerAllowed();
    // Runs a call the gate took in and answers it, unless its caller took
    // it back first; while the window reads or writes the keyboard it waits
    // its turn (`waitedMs` so far). Window thread.
    void runTakenCall(const QDBusMessage& call, const QStringList& words, bool json,
                      const std::string& key, int waitedMs = 0);
    // Runs a typed call: its output on success, a bus error otherwise.
    QString typedCall(std::vector<std::string> words, bool json);
    void refuse(const char* name, const QString& text);

    BusServiceHost& host_;
    Refusal lastRefusal_;
    bool published_ = false;
    CallTokens tokens_;
    QThread gateThread_;
    std::unique_ptr<BusCallGate> gate_;
};

}  // namespace tavrinex::ui
