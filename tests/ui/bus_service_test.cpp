// The program on the session bus: the real window on the virtual keyboard
// serves org.tavrinex.Tavrinex1 on a private bus; tavrinexctl and bus calls
// from another connection change the keyboard, the window shows it, and
// what the window holds is never overwritten.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>
#include <set>

#include "app/app_shared.h"
#include "model/config_image.h"
#include "model/key_function.h"
#include "support/private_home.h"
#include "support/session_bus.h"
#include "ui/main/bus_service.h"
#include "ui/main/main_window_ids.h"
#include "ui/main/tavrinex_dlg.h"
#include "ui/x_server.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

// Set by main before the tests run. While it is empty, the tests may count on a running bus.
std::string skipReason;

const QString kName = QStringLiteral("org.tavrinex.Tavrinex");
const QString kPath = QStringLiteral("/org/tavrinex/Tavrinex");
const QString kInterface = QStringLiteral("org.tavrinex.Tavrinex1");

// The code stays −1 if the tool could not be started or did not exit normally, so neither case can
// pass for a real exit code.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// Records the interface's signals as another program on the bus sees them.
class SignalListener : public QObject {
    Q_OBJECT

  public:
    // Values are kept in order of arrival, so a comparison also catches a repeated or missing
    // signal.
    std::vector<int> profiles;
    std::vector<int> banks;

  public slots:
    // Connected through SLOT(), which looks the slot up by its text at run time: a changed name or
    // parameter type still compiles but no longer connects.
    void onProfile(int profile) { profiles.push_back(profile); }
    void onBank(int bank) { banks.push_back(bank); }
};

// "method Name(in i profile, out s keys)" for every method and signal of
// the interface in an introspection document.
std::set<QString> members(const QString& xml) {
    // A set, so that two documents compare equal whatever order they list their members in.
    std::set<QString> found;
    QXmlStreamReader reader(xml);
    // Set anew at each interface start, so members of the other interfaces in the same document
    // are passed over.
    bool inside = false;
    QString member;
    QStringList args;
    // atEnd also becomes true after a parse error, so a broken document ends the loop and gives
    // just the members read until then.
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.name();
        if (reader.isStartElement() && name == u"interface") {
            inside = reader.attributes().value("name") == kInterface;
        } else if (inside && reader.isStartElement() && (name == u"method" || name == u"signal")) {
            member = name.toString() + u' ' + reader.attributes().value("name").toString();
            args.clear();
        } else if (inside && reader.isStartElement() && name == u"arg") {
            const auto attributes = reader.attributes();
            // A signal's arguments go out, whether the document says so or not.
            const QString direction = attributes.hasAttribute("direction")
                                          ? attributes.value("direction").toString()
                                      : member.startsWith(u"signal") ? QStringLiteral("out")
                                                                     : QStringLiteral("in");
            args << direction + u' ' + attributes.value("type").toString() + u' ' +
                        attributes.value("name").toString();
        } else if (inside && reader.isEndElement() && (name == u"method" || name == u"signal")) {
            // The text is complete only at the end of the element, after its arguments were read.
            // A member without arguments gives empty brackets.
            found.insert(member + u'(' + args.join(u", ") + u')');
        }
    }
    return found;
}

}  // namespace

class BusServiceTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<BusService> bus_;
    // Starts as an unconnected one, since QDBusConnection cannot be built without a name;
    // initTestCase replaces it.
    QDBusConnection caller_{QStringLiteral("none")};

    // tavrinexctl run to its end while this process serves the bus.
    ToolRun tool(const QStringList& args) {
        QProcess process;
        process.start(QStringLiteral(TAVRINEX_BIN_DIR "/tavrinexctl"), args);
        ToolRun run;
        // Blocking is harmless here, because starting the process needs nothing from the bus.
        if (!process.waitForStarted()) {
            return run;
        }
        // The macro keeps events running while it waits, which lets the service answer the tool;
        // waitForFinished would stall both. The macro leaves its function with a plain return on
        // failure, which a function returning a ToolRun does not allow, hence the lambda. After a
        // time-out the failure is recorded and the lines below still run.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 30000); }();
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    // A call from another connection, answered while this process runs.
    QDBusMessage call(const QString& method, const QVariantList& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kName, kPath, kInterface, method);
        // The types of the values make up the signature of the call: an int goes out as i, a
        // string as s.
        message.setArguments(args);
        // Sent without waiting, because the service that has to answer lives on this same thread.
        QDBusPendingCallWatcher watcher(caller_.asyncCall(message));
        [&] { QTRY_VERIFY_WITH_TIMEOUT(watcher.isFinished(), 30000); }();
        return watcher.reply();
    }
    // Joins the keyboard's areas from settings to colours into one sequence, so that comparing two
    // copies shows a changed byte in any of them. The loop relies on the area numbers being
    // consecutive.
    std::vector<std::uint8_t> keyboardMemory() {
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t area = HIDSERV_AREA_SETTINGS; area <= HIDSERV_AREA_COLOURS; ++area) {
            const std::vector<std::uint8_t> part = keyboard_->area(area);
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
        return bytes;
    }
    // The three profile buttons have consecutive ids, so the offset from the first is the profile,
    // counted from 0. The result is −1 if none is checked.
    int checkedProfileButton() const {
        for (int p = 0; p < 3; ++p) {
            if (window_->button(id::kProfile1 + p)->isChecked()) {
                return p;
            }
        }
        return -1;
    }

  private slots:
    void initTestCase() {
        // A skip in initTestCase skips all test functions, which could do nothing without a bus.
        if (!skipReason.empty()) {
            QSKIP(skipReason.c_str());
        }
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        // Opened under a name of its own, this is a separate connection from the shared
        // sessionBus(), so its calls and signals travel over the bus as another program's would.
        caller_ =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("caller"));
        QVERIFY(caller_.isConnected());
    }

    void init() {
        openWindow();
        startWindow(nullptr);
        // Built on the window, so the window has to exist first.
        bus_ = std::make_unique<BusService>(*window_);
        // The window emits only its own signals; these two connections pass them on to the
        // service. They are made before publish, so that they are in place when the first caller
        // can reach it.
        connect(window_.get(), &CTavrinexDlg::activeProfileShown, bus_.get(),
                &BusService::ActiveProfileChanged);
        connect(window_.get(), &CTavrinexDlg::bankShown, bus_.get(), &BusService::BankChanged);
        QString problem;
        QVERIFY2(bus_->publish(problem), qPrintable(problem));
    }

    void cleanup() {
        // The service refers to the window and has to go before it.
        bus_.reset();
        closeWindow();
    }

    // The switch runs on the window's own link, the buttons follow, and a
    // listener on the bus hears of it.
    void aProfileSwitchThroughTheBusShowsOnTheWindowAndIsSignalled() {
        SignalListener listener;
        // The empty service name accepts any sender; path, interface and signal name narrow the
        // match.
        QVERIFY(caller_.connect(QString(), kPath, kInterface,
                                QStringLiteral("ActiveProfileChanged"), &listener,
                                SLOT(onProfile(int))));
        QCOMPARE(checkedProfileButton(), 0);
        const ToolRun run = tool({"--virtual", "profile", "2"});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QString());
        // The active profile is byte 10 of the settings area. It is read without waiting, so the
        // write has to be complete when the tool exits.
        QCOMPARE(keyboard_->area(HIDSERV_AREA_SETTINGS)[10], 2);
        // The button and the signal may follow after the tool has ended, so both are waited for.
        QTRY_COMPARE(checkedProfileButton(), 2);
        QTRY_COMPARE(listener.profiles, std::vector<int>{2});

        // The same switch without the tool, as a plain bus call with an int argument.
        const QDBusMessage typed = call(QStringLiteral("SetActiveProfile"), {1});
        QCOMPARE(typed.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(checkedProfileButton(), 1);
        QTRY_COMPARE(listener.profiles, (std::vector<int>{2, 1}));
        QCOMPARE(tool({"profile"}).out, QStringLiteral("1\n"));
    }

    void theBankKeyIsSignalled() {
        SignalListener listener;
        QVERIFY(caller_.connect(QString(), kPath, kInterface, QStringLiteral("BankChanged"),
                                &listener, SLOT(onBank(int))));
        // This change starts at the keyboard, not on the bus, and has to come through the window
        // to the listener. Waiting for the first signal before the second press keeps the two
        // presses apart.
        keyboard_->pressBankKey();
        QTRY_COMPARE(listener.banks, std::vector<int>{1});
        keyboard_->pressBankKey();
        QTRY_COMPARE(listener.banks, (std::vector<int>{1, 0}));
    }

    // A change waiting in the window is neither overwritten nor written: a
    // change from the bus is refused naming it, a read is answered, and the
    // window still holds its change afterwards.
    void aCallDuringAPendingChangeIsRefusedAndLosesNothing() {
        const model::KeySlot slotA = model::slotFromKeyCode(0x1E);
        {
            // The inner block gives the image up before the calls below, which work on the same
            // state in this process.
            const model::LockedImage image = model::workingImage();
            image->profileBlock(0)[slotA].type =
                static_cast<std::uint16_t>(model::KeyFunctionType::Disabled);
        }
        // The edit went straight into the image, past the window's controls, so the window has to
        // be told by hand that a change is waiting.
        window_->setChangesPending(true);
        const std::vector<std::uint8_t> before = keyboardMemory();

        // Another key than the edited one: the refusal depends on a change waiting at all, not on
        // a clash between the two.
        const ToolRun refused = tool({"key", "B", "disable"});
        QCOMPARE(refused.code, 6);
        QVERIFY2(refused.err.contains(QStringLiteral("not yet applied")), qPrintable(refused.err));
        const QDBusMessage typed = call(QStringLiteral("SetKey"), {-1, "B", "disable"});
        QCOMPARE(typed.errorName(), QStringLiteral("org.tavrinex.Tavrinex1.Error.PendingChange"));

        const ToolRun read = tool({"-j", "keys"});
        QCOMPARE(read.code, 0);
        // The list is empty although A is disabled in the image, so the answer does not show the
        // waiting change.
        QCOMPARE(read.out, QStringLiteral("{\"profile\":0,\"keys\":[]}\n"));

        // A dialog waiting for the person's answer holds parts of the same
        // state: then even a read waits for another time.
        QMessageBox question(QMessageBox::Question, QStringLiteral("Tavrinex"), QStringLiteral("?"),
                             QMessageBox::Ok, window_.get());
        question.setWindowModality(Qt::ApplicationModal);
        // show() returns at once where exec() would not, so the tool can run while the box is
        // open.
        question.show();
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        const ToolRun waiting = tool({"keys"});
        QCOMPARE(waiting.code, 6);
        QVERIFY2(waiting.err.contains(QStringLiteral("dialogs is open")), qPrintable(waiting.err));
        question.hide();

        QVERIFY(keyboardMemory() == before);
        QVERIFY(window_->changesPending());
        QCOMPARE(model::workingImage()->profileBlock(0)[slotA].kind(),
                 model::KeyFunctionType::Disabled);
        // Leaves no waiting change for closeWindow to meet in cleanup.
        window_->setChangesPending(false);
    }

    // A lighting change the keyboard refuses through the bus ends as it does
    // alone: exit code 1 and the tool's one line; the window's panel does
    // not tell it a second time.
    void aRefusedLightingWriteEndsAsAlone() {
        // The command's first read passes; everything after it is refused,
        // the window's reading of the keyboard after the change too (which
        // it tells).
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_ERROR_STATUS, 100000, 0xFF, 1), 1);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        const ToolRun run = tool({"lighting", "brightness", "1"});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("tavrinexctl: writing the lighting: the keyboard refused "
                                         "or did not answer (result -102)\n"));
        QTRY_COMPARE(prompts_->messageTexts(),
                     std::vector<std::string>{GetText("CONFIG_READ_FAILED", GetLanguageIndex())});
        QCOMPARE(keyboard_->injectFaultAfter(HIDSERV_FAULT_NONE, 0, 0, 0), 1);
    }

    // Bad arguments end in a bus error and nothing reaches the keyboard.
    void badArgumentsGetABusErrorAndSendNothing() {
        const std::vector<std::uint8_t> before = keyboardMemory();
        struct Case {
            const char* method;
            QVariantList args;
            const char* error;
        };
        const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
        // The error is a part of the name the reply must carry. Profiles run from 0 to 2, so 3 and
        // 7 are refused, and 0x1000000 is one above the largest 24-bit colour, 0xFFFFFF.
        const Case cases[] = {
            {"SetActiveProfile", {7}, "InvalidArgs"},
            {"SetActiveProfile", {QStringLiteral("1")}, "Unknown"},  // wrong signature
            {"SetKey", {0, "Nothing", "default"}, "InvalidArgs"},
            {"SetKey", {3, "A", "default"}, "InvalidArgs"},
            {"SetKey", {0, "A", "media:18"}, "InvalidArgs"},
            {"AddMacro", {"M", 0, "A down 10, A up 0"}, "InvalidArgs"},
            {"AddMacro", {"M", 1, "A sideways 10"}, "InvalidArgs"},
            {"SetLighting", {-1, "brightness", "6"}, "InvalidArgs"},
            {"SetLighting", {-1, "show", ""}, "InvalidArgs"},
            {"SetKeyColour", {-1, "A", 0x1000000u}, "InvalidArgs"},
            {"SetUserMode", {-1, 10}, "InvalidArgs"},
            {"Backup", {"relative.fwc"}, "InvalidArgs"},
            {"Restore", {"/nonexistent/file.fwc"}, "InvalidArgs"},
        };
        for (const Case& c : cases) {
            const QDBusMessage reply = call(QString::fromLatin1(c.method), c.args);
            QVERIFY2(reply.type() == QDBusMessage::ErrorMessage, c.method);
            QVERIFY2(reply.errorName().contains(QLatin1String(c.error)),
                     qPrintable(QString::fromLatin1(c.method) + u' ' + reply.errorName()));
            // The call with the wrong signature is turned down by the bus layer, since no method
            // takes a string there, so only part of its name is checked. Errors raised for bad
            // values must carry the full standard name and a message.
            if (QLatin1String(c.error) == QLatin1String("InvalidArgs")) {
                QCOMPARE(reply.errorName(), invalid);
                QVERIFY(!reply.errorMessage().isEmpty());
            }
        }
        // One comparison after the loop covers all the calls.
        QVERIFY(keyboardMemory() == before);
    }

    // The interface the program serves is the one its file documents.
    void introspectionMatchesTheDocumentedInterface() {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kName, kPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect"));
        QDBusPendingCallWatcher watcher(caller_.asyncCall(message));
        QTRY_VERIFY(watcher.isFinished());
        // value(0) gives an empty text if the call failed; then every documented member is listed
        // as not served.
        const QString served = watcher.reply().arguments().value(0).toString();
        QFile file(
            QStringLiteral(TAVRINEX_SOURCE_DIR "/resources/dbus/org.tavrinex.Tavrinex1.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::set<QString> documented = members(QString::fromUtf8(file.readAll()));
        // Guards against a file or a parse that yields too little, since two empty sets would
        // agree. The number has to follow when the interface gains or loses a member.
        QCOMPARE(documented.size(), std::size_t{19});
        const std::set<QString> found = members(served);
        // Differences of both directions are gathered first, so that one run names them all.
        QStringList differences;
        for (const QString& member : documented) {
            if (found.count(member) == 0) {
                differences << QStringLiteral("not served: ") + member;
            }
        }
        for (const QString& member : found) {
            if (documented.count(member) == 0) {
                differences << QStringLiteral("not documented: ") + member;
            }
        }
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(u'\n')));
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    // The bus's address is read once, by the first connection.
    std::unique_ptr<tavrinex::testing::SessionBus> bus;
    // The bus is started only if its program is found, and the address is set only if the bus gave
    // one; otherwise the reason is left for initTestCase.
    if (!tavrinex::testing::x11::onPath("dbus-daemon")) {
        tavrinex::ui::skipReason = "dbus-daemon is not installed (scripts/bootstrap installs it)";
    } else if (bus = std::make_unique<tavrinex::testing::SessionBus>(); bus->address().empty()) {
        tavrinex::ui::skipReason = "dbus-daemon could not start a session bus";
    } else {
        // The last argument replaces an address already set, so the tests use the private bus and
        // not the one of the person's session.
        setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    }
    int result = 0;
    {
        // The inner block destroys the tests and the application while the bus is still running;
        // the bus ends when main returns.
        QApplication app(argc, argv);
        tavrinex::ui::BusServiceTest tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    return result;
}

#include "bus_service_test.moc"
