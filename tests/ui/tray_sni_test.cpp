// The tray icon with a StatusNotifierItem host on a private session bus (as
// on KDE, GNOME with its AppIndicator extension, and most Wayland desktops):
// the item registers with the host under the program's names, the host's
// Activate opens the window, and the items of its D-Bus menu work.
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>

#include <memory>
#include <string>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "support/private_home.h"
#include "support/session_bus.h"
#include "ui/main/application_identity.h"
#include "ui/main/tray_presence.h"
#include "ui/tray_window_host.h"
#include "ui/x_server.h"

namespace tavrinex::testing {

// Plays the tray host's registry on the bus. D-Bus calls reach it on its own thread while the test
// polls it from the main thread, so the mutex guards the list and the count. QDBusContext supplies
// message(), from which a slot learns who called it.
class SniWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

  public:
    static constexpr const char* kService = "org.kde.StatusNotifierWatcher";

    // True from the start, without waiting for a RegisterStatusNotifierHost call, so an item that
    // checks for a host before registering finds one.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // Each as "bus-name/object-path".
    QStringList items() const {
        QMutexLocker lock(&mutex_);
        return items_;
    }
    // Counts calls, not distinct items, so a second registration of the same item shows here
    // although items() stays the same length.
    int registrations() const {
        QMutexLocker lock(&mutex_);
        return registrations_;
    }

  public slots:
    // An item names its bus name (its path is then /StatusNotifierItem) or
    // its object path on the caller's connection.
    void RegisterStatusNotifierItem(const QString& serviceOrPath) {
        // Both forms end up as "bus-name/object-path": "/StatusNotifierItem" sent by ":1.5"
        // becomes ":1.5/StatusNotifierItem", and "org.example.Item" becomes
        // "org.example.Item/StatusNotifierItem".
        const QString item = serviceOrPath.startsWith(QLatin1Char('/'))
                                 ? message().service() + serviceOrPath
                                 : serviceOrPath + QStringLiteral("/StatusNotifierItem");
        {
            QMutexLocker lock(&mutex_);
            ++registrations_;
            if (!items_.contains(item)) {
                items_.append(item);
            }
        }
    }
    void RegisterStatusNotifierHost(const QString&) {}

  private:
    mutable QMutex mutex_;
    QStringList items_;
    int registrations_ = 0;
};

}  // namespace tavrinex::testing

namespace tavrinex::ui {
namespace {

namespace x11 = testing::x11;

std::string skipReason;
// Points at the host object in main(), which owns it. It stays null when main() found a reason to
// skip before making the host; the skip in initTestCase() then keeps the tests from running and
// using it.
testing::SniWatcher* watcher = nullptr;

// A call on the item, answered while this thread goes on serving events
// (the item lives on this thread).
QDBusMessage callItem(const QString& item, const QString& interface, const QString& method,
                      const QVariantList& arguments) {
    // A bus name holds no slash, so the first one divides the two parts: ":1.5/MenuBar" gives
    // ":1.5" and "/MenuBar".
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    QDBusMessage message =
        QDBusMessage::createMethodCall(item.left(slash), item.mid(slash), interface, method);
    message.setArguments(arguments);
    QDBusPendingCall call = QDBusConnection::sessionBus().asyncCall(message, 10000);
    // Longer than the call's own 10 s timeout, so an unanswered call normally ends the loop as a
    // finished call with an error reply, not through this deadline.
    QDeadlineTimer deadline(12000);
    while (!call.isFinished() && !deadline.hasExpired()) {
        // A blocking wait here would deadlock until the timeout: the item can answer only when
        // this thread handles its events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return call.reply();
}

// Get answers with the value wrapped in a D-Bus variant, which is unwrapped here. An error reply
// gives an invalid QVariant, which converts to an empty string or path, so a failed read shows up
// as a failed comparison.
QVariant itemProperty(const QString& item, const QString& name) {
    const QDBusMessage reply =
        callItem(item, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QStringLiteral("org.kde.StatusNotifierItem"), name});
    return reply.type() == QDBusMessage::ReplyMessage
               ? qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant()
               : QVariant();
}

struct MenuEntry {
    int id;
    QString label;
};

// One node of a dbusmenu layout, (ia{sv}av), and its children.
void readLayout(const QDBusArgument& node, QList<MenuEntry>& entries) {
    int id = 0;
    QVariantMap properties;
    // QDBusArgument is read strictly in sequence, so the begin, read and end calls must follow the
    // order of the signature.
    node.beginStructure();
    node >> id >> properties;
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        // Each child arrives as a variant that holds another node of the same form, hence the
        // second unwrapping and the recursion.
        readLayout(qvariant_cast<QDBusArgument>(child.variant()), entries);
    }
    node.endArray();
    node.endStructure();
    // A node is added after its children, so the list is flat with the root last: a root with
    // children 5 and 6 gives 5, 6, root.
    entries.append({id, properties.value(QStringLiteral("label")).toString()});
}

// The Menu property holds just an object path. The menu is served under the item's bus name, so
// the two are joined again into the form callItem() splits.
QList<MenuEntry> menuOf(const QString& item) {
    const QString menuPath =
        qvariant_cast<QDBusObjectPath>(itemProperty(item, QStringLiteral("Menu"))).path();
    const QString menu = item.left(item.indexOf(QLatin1Char('/'))) + menuPath;
    // Asks from the root (0) through all levels (-1) with all properties (an empty list). The int
    // and string list types matter, as they become the call's D-Bus signature.
    const QDBusMessage reply = callItem(menu, QStringLiteral("com.canonical.dbusmenu"),
                                        QStringLiteral("GetLayout"), {0, -1, QStringList{}});
    QList<MenuEntry> entries;
    // The reply holds a revision number and then the layout, so the tree is the second argument.
    // Any other reply leaves the list empty, and the lookups by label then fail.
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2) {
        readLayout(qvariant_cast<QDBusArgument>(reply.arguments().at(1)), entries);
    }
    return entries;
}

// True means that the menu answered the event, not that the action has run, so the callers wait
// for the effect separately.
bool clickMenuEntry(const QString& item, int id) {
    const QString menuPath =
        qvariant_cast<QDBusObjectPath>(itemProperty(item, QStringLiteral("Menu"))).path();
    const QString menu = item.left(item.indexOf(QLatin1Char('/'))) + menuPath;
    // The trailing 0u is the event's timestamp; it must be unsigned to match the signature of
    // Event.
    return callItem(menu, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                    {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u})
               .type() == QDBusMessage::ReplyMessage;
}

}  // namespace

// The tests share one watcher, which never forgets an item. The first test waits for a list of
// exactly one, so it has to run before anything else registers; Qt Test runs the slots in the
// order of their declaration.
class TraySniTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (!skipReason.empty()) {
            QSKIP(skipReason.c_str());
        }
        appPaths() = buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
    }

    void theHostGetsTheItemAndItsClicksAndMenuOpenTheWindow() {
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        testing::TrayWindowHost host;
        TrayPresence presence(host);
        presence.start();
        QVERIFY(presence.trayIcon().added());
        // The registration travels over the bus to the host's thread, so it is waited for and not
        // expected right after start().
        QTRY_COMPARE_WITH_TIMEOUT(watcher->items().size(), 1, 10000);
        const QString item = watcher->items().first();

        // The host shows the program's names.
        QCOMPARE(itemProperty(item, QStringLiteral("Id")).toString(), QString(kApplicationName));
        QCOMPARE(itemProperty(item, QStringLiteral("Title")).toString(),
                 QString(kApplicationDisplayName));

        // A click on the item: the window opens; without the keyboard the
        // explanation comes instead.
        const struct {
            unsigned devices;
            bool opens;
        } clicks[] = {{1, true}, {0, false}};
        // With one device the window must show and no message come; with none the window must stay
        // hidden and exactly one message come. Hiding the window and clearing the messages keeps
        // the rounds independent.
        for (const auto& click : clicks) {
            appShared().lastDeviceCount.store(click.devices);
            host.window.hide();
            host.messages.clear();
            QCOMPARE(callItem(item, QStringLiteral("org.kde.StatusNotifierItem"),
                              QStringLiteral("Activate"), {10, 10})
                         .type(),
                     QDBusMessage::ReplyMessage);
            QTRY_VERIFY(host.window.isVisible() == click.opens);
            // In the round without a device the window is already hidden, so the check above
            // passes at once. The extra wait gives a wrongly opened window time to appear.
            QTest::qWait(100);
            QCOMPARE(host.window.isVisible(), click.opens);
            QCOMPARE(host.messages.size(), std::size_t{click.opens ? 0u : 1u});
        }

        // The menu carries the language texts, and its items work.
        const QList<MenuEntry> entries = menuOf(item);
        // Finds an entry by its text in the current language. A missing entry gives -1, and the
        // checks below ask for more than 0, which also rules out the root's id.
        const auto idOf = [&](const char* key) {
            const QString label = QString::fromStdString(GetText(key, GetLanguageIndex()));
            for (const MenuEntry& entry : entries) {
                if (entry.label == label) {
                    return entry.id;
                }
            }
            return -1;
        };
        QVERIFY2(idOf("MENU_11") > 0, "no Open item in the D-Bus menu");
        QVERIFY(idOf("MENU_22") > 0);
        QVERIFY(idOf("MENU_33") > 0);
        // The last click round left the count at 0, with which opening gives the message and no
        // window.
        appShared().lastDeviceCount.store(1);
        host.window.hide();
        QVERIFY(clickMenuEntry(item, idOf("MENU_11")));
        QTRY_VERIFY(host.window.isVisible());
        QVERIFY(clickMenuEntry(item, idOf("MENU_22")));
        QTRY_COMPARE(host.abouts, 1);
        QVERIFY(clickMenuEntry(item, idOf("MENU_33")));
        QTRY_COMPARE(host.exits, 1);
    }

    // The host restarting (a desktop shell restart): the item registers again.
    void theItemComesBackWhenTheHostRestarts() {
        testing::TrayWindowHost host;
        TrayPresence presence(host);
        presence.start();
        QTRY_VERIFY_WITH_TIMEOUT(watcher->registrations() > 0, 10000);
        const int before = watcher->registrations();
        // The name "tray-host" returns the connection main() opened, not a new one. Only that
        // connection owns the service name and can release it.
        QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-host"));
        // Only the name goes and comes back; the object stays exported. The item has to notice the
        // change of owner and register again by itself.
        QVERIFY(bus.unregisterService(testing::SniWatcher::kService));
        QVERIFY(bus.registerService(testing::SniWatcher::kService));
        // The count is compared because the list does not grow when the same item registers twice.
        QTRY_VERIFY_WITH_TIMEOUT(watcher->registrations() > before, 10000);
    }
};

}  // namespace tavrinex::ui

// The bus and the X server are declared outside the block that holds QApplication, so both outlive
// Qt's connections to them. Every failure to set them up is kept as a skip reason, so the test
// reports a skip and not an error.
int main(int argc, char** argv) {
    namespace x11 = tavrinex::testing::x11;
    tavrinex::testing::usePrivateHome();
    std::string& skipReason = tavrinex::ui::skipReason;
    std::unique_ptr<tavrinex::testing::SessionBus> bus;
    x11::XServer server;
    // The session bus's address is read once, by the first connection: set
    // it before Qt starts. The X server is there for Qt's xcb platform,
    // whose theme brings the StatusNotifierItem support; it has no tray.
    if (!x11::onPath("dbus-daemon")) {
        skipReason = "dbus-daemon is not installed (scripts/bootstrap installs it)";
    } else if (bus = std::make_unique<tavrinex::testing::SessionBus>(); bus->address().empty()) {
        skipReason = "dbus-daemon could not start a session bus";
    } else {
        setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
        server = x11::startXvfb();
        if (server.display.empty()) {
            skipReason = "Xvfb could not be started (scripts/bootstrap installs it)";
        }
    }
    if (skipReason.empty()) {
        setenv("DISPLAY", server.display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        // The offscreen platform needs no display, so QApplication can still start and Qt Test can
        // report the skip.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int result = 1;
    {
        QApplication app(argc, argv);
        tavrinex::ui::nameApplication();
        tavrinex::testing::SniWatcher hostObject;
        QThread hostThread;
        if (skipReason.empty()) {
            // On its own thread the host can answer even while the main thread is blocked in a
            // call to it.
            hostObject.moveToThread(&hostThread);
            hostThread.start();
            QDBusConnection hostBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                    QStringLiteral("tray-host"));
            // The object is exported before the name is claimed, so whoever sees the name appear
            // can already call it.
            if (!hostBus.registerObject(
                    QStringLiteral("/StatusNotifierWatcher"), &hostObject,
                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
                !hostBus.registerService(tavrinex::testing::SniWatcher::kService)) {
                skipReason = "the test's tray host could not claim its name on the private bus";
            }
            tavrinex::ui::watcher = &hostObject;
        }
        tavrinex::ui::TraySniTest tests;
        result = QTest::qExec(&tests, argc, argv);
        // A QThread must not be destroyed while it runs, so it is ended here, before the block
        // destroys it and the host object. If it was never started, both calls return at once.
        hostThread.quit();
        hostThread.wait();
    }
    x11::stop(server.pid);
    return result;
}

#include "tray_sni_test.moc"
