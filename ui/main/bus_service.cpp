#include "ui/main/bus_service.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QTimer>

#include <cstdio>
#include <thread>
#include <utility>

#include "cli/bus_names.h"
#include "cli/cli_values.h"
#include "cli/commands.h"
#include "cli/keyboard_session.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_view.h"
#include "model/config_image.h"
#include "model/model_ui.h"
#include "platform/diagnostics.h"
#include "platform/text_format.h"

namespace tavrinex::ui {
namespace {

// How long a call taken in waits, at most, for the window's read or write
// of the keyboard to end (longer than any such read on a slow link), and
// how often it looks.
constexpr int kLongestTurnWaitMs = 60000;
constexpr int kTurnWaitStepMs = 20;

// Message boxes of a command go into its output, as tavrinexctl prints
// them; a message from another thread meanwhile (the keyboard arriving)
// still reaches the window's own prompts.
class CallPrompts : public cli::StderrPrompts {
  public:
    explicit CallPrompts(platform::Prompts* window) : window_(window) {}
    platform::PromptAnswer showMessage(const platform::MessageRequest& request) override {
        // With no window prompts, a message from another thread goes into the command's output as
        // well.
        if (std::this_thread::get_id() != caller_ && window_ != nullptr) {
            return window_->showMessage(request);
        }
        return StderrPrompts::showMessage(request);
    }

  private:
    platform::Prompts* window_;
    // Taken when the object is constructed, so it has to be constructed on the thread that runs
    // the command.
    std::thread::id caller_ = std::this_thread::get_id();
};

std::string joinedWords(const QStringList& words) {
    return words.join(QLatin1Char(' ')).toStdString();
}

// Meant for failures only: any code without a name of its own, which would include success,
// becomes the general keyboard error.
const char* errorName(int code) {
    switch (code) {
        case cli::kExitUsage:
            return cli::kBusErrorUsage;
        case cli::kExitNoKeyboard:
            return cli::kBusErrorNoKeyboard;
        case cli::kExitNoAccess:
            return cli::kBusErrorNoAccess;
        case cli::kExitPending:
            return cli::kBusErrorPendingChange;
        default:
            return cli::kBusErrorKeyboard;
    }
}

// The messages of a failed command without the tool's name in front, each
// cut as the tool cuts its own (a huge argument is not sent back whole).
QString errorText(const std::string& err) {
    QStringList lines;
    for (const QString& line : QString::fromStdString(err).trimmed().split(QLatin1Char('\n'))) {
        QString text = line;
        text.replace(QStringLiteral("tavrinexctl: "), QString());
        lines.push_back(QString::fromStdString(
            platform::cutForMessage(text.toStdString(), platform::kMessageLimit)));
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<std::string> withProfile(std::vector<std::string> words, int profile) {
    // −1: the active profile (no option); anything else is checked by the
    // command like a typed --profile.
    if (profile != -1) {
        // The option goes right after the command word, so `words` must not be empty: {"lighting",
        // "show"} with profile 2 becomes {"lighting", "--profile", "2", "show"}.
        words.insert(words.begin() + 1, {"--profile", std::to_string(profile)});
    }
    return words;
}

std::string colourText(uint colour) {
    if (colour > 0xFFFFFF) {
        return "not a colour";  // refused by the command as bad input
    }
    // Six digits and the closing zero need seven characters, and the test above rules out a
    // seventh digit. 255 gives "0000FF".
    char text[8];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

}  // namespace

BusService::BusService(BusServiceHost& host, QObject* parent) : QObject(parent), host_(host) {}

BusService::~BusService() {
    if (published_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(QString::fromLatin1(cli::kBusName));
        bus.unregisterObject(QString::fromLatin1(cli::kBusObjectPath));
        bus.unregisterObject(QString::fromLatin1(cli::kBusCallsPath));
    }
    gateThread_.quit();
    gateThread_.wait();
}

bool BusService::publish(QString& problem) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        problem = QStringLiteral(
                      "no session bus (%1); tavrinexctl cannot reach this program "
                      "while it runs")
                      .arg(bus.lastError().message());
        return false;
    }
    if (!bus.registerObject(QString::fromLatin1(cli::kBusObjectPath), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        problem = QStringLiteral("cannot export %1 on the session bus")
                      .arg(QString::fromLatin1(cli::kBusObjectPath));
        return false;
    }
    if (!bus.registerService(QString::fromLatin1(cli::kBusName))) {
        bus.unregisterObject(QString::fromLatin1(cli::kBusObjectPath));
        problem = QStringLiteral("the name %1 on the session bus is taken (%2)")
                      .arg(QString::fromLatin1(cli::kBusName), bus.lastError().message());
        return false;
    }
    // Taking a call back is answered on a thread of its own: the window
    // thread may be running the call before it.
    gate_ = std::make_unique<BusCallGate>(
        tokens_, [this](const QDBusMessage& call, const QStringList& words, bool json,
                        const std::string& key) {
            QMetaObject::invokeMethod(
                this, [this, call, words, json, key] { runTakenCall(call, words, json, key); },
                Qt::QueuedConnection);
        });
    gate_->moveToThread(&gateThread_);
    gateThread_.setObjectName(QStringLiteral("bus call gate"));
    gateThread_.start();
    if (!bus.registerObject(QString::fromLatin1(cli::kBusCallsPath), gate_.get(),
                            QDBusConnection::ExportAllSlots)) {
        platform::diagnose("bus: cannot export the calls' gate; calls cannot be taken back");
    }
    published_ = true;
    return true;
}

bool BusService::callerAllowed() {
    if (!calledFromDBus()) {
        return true;
    }
    // The session bus lets only this user in; the caller is checked anyway,
    // as the calls change the keyboard and write files.
    const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
    if (uid.isValid() && uid.value() == ::getuid()) {
        return true;
    }
    refuse(cli::kBusErrorAccessDenied,
           QStringLiteral("only the user running Tavrinex may configure its keyboard"));
    return false;
}

void BusService::refuse(const char* name, const QString& text) {
    lastRefusal_ = {QString::fromLatin1(name), text};
    if (calledFromDBus()) {
        sendErrorReply(lastRefusal_.name, text);
    }
}

BusService::Result BusService::execute(const std::vector<std::string>& words, bool json) {
    Result result;
    const bool changing = cli::changesKeyboard(words);
    if (const std::string reason = host_.busyReason(changing); !reason.empty()) {
        result.code = cli::kExitPending;
        result.err = "tavrinexctl: Tavrinex cannot take this now: " + reason + "\n";
        return result;
    }
    // A command works on the process's images and lighting state, which are
    // the window's: what it only read is put back afterwards, and the
    // window's key marks, pending flag and lighting panel stay out of its
    // way meanwhile (the command tells its own failures, as alone).
    model::ConfigImage image;
    {
        const model::LockedImage working = model::workingImage();
        image = *working;
    }
    const lighting::LightingState lighting = lighting::lightingState();
    const model::ModelUi window = model::modelUi();
    CallPrompts prompts(window.prompts);
    model::modelUi() = {&prompts, nullptr, nullptr};
    lighting::LightingView* const panel = std::exchange(lighting::lightingView(), nullptr);
    {
        const cli::OutputCapture capture(result);
        cli::Invocation settings;
        settings.json = json;
        settings.resident = true;
        result.code = cli::runCommand(words, settings);
    }
    model::modelUi() = window;
    lighting::lightingView() = panel;
    // A change refused as bad input has sent nothing; any other change, even
    // a failed one, may have: the keyboard is read again.
    if (changing && result.code != cli::kExitUsage) {
        host_.showKeyboardChanged();
    } else {
        const model::LockedImage working = model::workingImage();
        *working = std::move(image);
        lighting::lightingState() = lighting;
    }
    return result;
}

// A failed command is still an ordinary reply here, with its exit code in `code`; only a refused
// caller gets a bus error.
void BusService::Command(const QStringList& words, bool json, int& code, QString& out,
                         QString& err) {
    if (!callerAllowed()) {
        return;
    }
    std::vector<std::string> list;
    for (const QString& word : words) {
        list.push_back(word.toStdString());
    }
    const Result result = execute(list, json);
    out = QString::fromStdString(result.out);
    err = QString::fromStdString(result.err);
    code = result.code;
}

void BusService::runTakenCall(const QDBusMessage& call, const QStringList& words, bool json,
                              const std::string& key, int waitedMs) {
    // A read or write of the whole configuration takes a second or so (the
    // first one right after the start, another after each change): the
    // caller, which waits for its answer anyway, is not sent away with
    // "try again" meanwhile. Its timeout still takes the call back.
    if (host_.readingOrWriting() && waitedMs < kLongestTurnWaitMs) {
        QTimer::singleShot(kTurnWaitStepMs, this, [=, this] {
            runTakenCall(call, words, json, key, waitedMs + kTurnWaitStepMs);
        });
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!tokens_.begin(key)) {
        // Its caller gave up before its turn came: it never runs.
        platform::diagnose("bus: \"" + joinedWords(words) +
                           "\" was taken back by its caller before it began; nothing was sent");
        bus.send(call.createErrorReply(QString::fromLatin1(cli::kBusErrorCancelled),
                                       QStringLiteral("taken back by its caller before it began")));
        return;
    }
    std::vector<std::string> list;
    for (const QString& word : words) {
        list.push_back(word.toStdString());
    }
    const Result result = execute(list, json);
    bus.send(call.createReply(
        {result.code, QString::fromStdString(result.out), QString::fromStdString(result.err)}));
    if (tokens_.finish(key)) {
        // Nobody waits for the answer any more; it is kept in the log.
        platform::diagnose(
            "bus: \"" + joinedWords(words) +
            "\", whose caller gave up waiting, ended with exit code " +
            std::to_string(result.code) +
            (result.err.empty() ? std::string() : ": " + errorText(result.err).toStdString()));
    }
}

QString BusService::typedCall(std::vector<std::string> words, bool json) {
    if (!callerAllowed()) {
        return {};
    }
    const Result result = execute(words, json);
    if (result.code != cli::kExitOk) {
        refuse(errorName(result.code), errorText(result.err));
        return {};
    }
    return QString::fromStdString(result.out);
}

void BusService::GetInfo(QString& info) {
    info = typedCall({"info"}, true);
}

void BusService::GetActiveProfile(int& profile) {
    // The command's text output is converted to a number. After a failure the empty text gives 0,
    // but the caller receives the error reply and not this value.
    profile = typedCall({"profile"}, false).trimmed().toInt();
}

void BusService::SetActiveProfile(int profile) {
    typedCall({"profile", std::to_string(profile)}, false);
}

void BusService::GetKeys(int profile, QString& keys) {
    keys = typedCall(withProfile({"keys"}, profile), true);
}

void BusService::SetKey(int profile, const QString& key, const QString& function) {
    // withProfile keeps the key and function in order behind the option: {"key", "--profile", "1",
    // key, function} for profile 1.
    typedCall(withProfile({"key", key.toStdString(), function.toStdString()}, profile), false);
}

void BusService::GetMacros(QString& macros) {
    macros = typedCall({"macros"}, true);
}

void BusService::AddMacro(const QString& name, int repeat, const QString& events) {
    typedCall({"macro", "add", "--repeat", std::to_string(repeat), name.toStdString(),
               events.toStdString()},
              false);
}

void BusService::RemoveMacro(const QString& macro) {
    typedCall({"macro", "remove", macro.toStdString()}, false);
}

void BusService::GetLighting(int profile, QString& lighting) {
    lighting = typedCall(withProfile({"lighting", "show"}, profile), true);
}

void BusService::SetLighting(int profile, const QString& setting, const QString& value) {
    if (setting == QLatin1String("show")) {
        refuse(cli::kBusErrorUsage,
               QStringLiteral("SetLighting changes a setting; GetLighting reads them"));
        return;
    }
    std::vector<std::string> words{"lighting", setting.toStdString()};
    if (!value.isEmpty()) {
        words.push_back(value.toStdString());
    }
    typedCall(withProfile(words, profile), false);
}

void BusService::SetUserMode(int profile, int mode) {
    typedCall(withProfile({"colours", "mode", std::to_string(mode)}, profile), false);
}

void BusService::SetKeyColour(int profile, const QString& key, uint colour) {
    // A number above 0xFFFFFF is not cut down: colourText turns it into text that the command
    // refuses.
    typedCall(withProfile({"colours", "key", key.toStdString(), colourText(colour)}, profile),
              false);
}

void BusService::FillKeyColours(int profile, uint colour) {
    typedCall(withProfile({"colours", "fill", colourText(colour)}, profile), false);
}

// Both refuse a relative name as Command(["backup", …]) does: the command
// itself does, for any caller on the bus.
void BusService::Backup(const QString& file) {
    typedCall({"backup", file.toStdString()}, false);
}

void BusService::Restore(const QString& file) {
    typedCall({"restore", file.toStdString()}, false);
}

}  // namespace tavrinex::ui
