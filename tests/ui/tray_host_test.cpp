// The tray icon on a real X server with a real XEmbed tray host (trayer),
// clicked with real X input (xdotool): the icon sits in the tray with its
// menu, a click opens the window, a double click opens it once, and an icon
// made while no tray exists moves into a tray that starts later.
#include <xcb/xcb.h>
#include <QApplication>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <string>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "support/private_home.h"
#include "ui/main/tray_presence.h"
#include "ui/tray_window_host.h"
#include "ui/x_server.h"

namespace tavrinex::ui {
namespace {

namespace x11 = testing::x11;

std::string skipReason;

// trayer on the test's display, claiming the freedesktop system tray.
pid_t startTrayHost() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid =
        x11::spawn({"trayer", "--edge", "top", "--widthtype", "pixel", "--width", "200"}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Qt's window for the icon, once it exists.
QWidget* iconWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// True when the X window has been taken into another window (the tray's).
bool embedded(QWidget* window) {
    if (window == nullptr) {
        return false;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool result = false;
    if (xcb_connection_has_error(connection) == 0) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(
            connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window->winId())),
            nullptr);
        result = tree != nullptr && tree->parent != tree->root;
        free(tree);
    }
    xcb_disconnect(connection);
    return result;
}

// Real left clicks on the icon; the pointer steps beside the spot first so
// that xdotool's --sync sees a motion.
bool clickIcon(QWidget* icon, int clicks) {
    const std::string window = std::to_string(icon->winId());
    return x11::run({"xdotool", "mousemove", "--window", window, "2", "2", "mousemove", "--window",
                     window, "--sync", "8", "8"}) &&
           x11::run({"xdotool", "click", "--repeat", std::to_string(clicks), "--delay", "60", "1"});
}

}  // namespace

class TrayHostTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (!skipReason.empty()) {
            QSKIP(skipReason.c_str());
        }
        appPaths() = buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
    }

    // First, while the display has no tray yet.
    void anIconMadeWithoutATrayMovesIntoATrayThatStartsLater() {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        testing::TrayWindowHost host;
        appShared().lastDeviceCount.store(1);
        TrayPresence presence(host);
        presence.start();
        QVERIFY(!presence.trayIcon().added());
        QTest::qWait(300);
        QVERIFY(iconWindow() == nullptr);

        const pid_t tray = startTrayHost();
        QVERIFY(tray > 0);
        QTRY_VERIFY_WITH_TIMEOUT(embedded(iconWindow()), 10000);
        QVERIFY(presence.trayIcon().added());
        // The icon in the late tray works.
        QVERIFY(clickIcon(iconWindow(), 1));
        QTRY_VERIFY(host.window.isVisible());
        x11::stop(tray);
        QTRY_VERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    }

    void aClickOpensTheWindowAndADoubleClickOpensItOnce() {
        const pid_t tray = startTrayHost();
        QVERIFY(tray > 0);
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        testing::TrayWindowHost host;
        TrayPresence presence(host);
        presence.start();
        QTRY_VERIFY_WITH_TIMEOUT(embedded(iconWindow()), 10000);
        QSignalSpy opens(&presence.trayIcon(), &CTrayIcon::commandChosen);

        // With the keyboard: the window opens.
        appShared().lastDeviceCount.store(1);
        QVERIFY(!host.window.isVisible());
        QVERIFY(clickIcon(iconWindow(), 1));
        QTRY_VERIFY(host.window.isVisible());
        QCOMPARE(opens.size(), 1);
        host.window.hide();
        QVERIFY(clickIcon(iconWindow(), 2));
        QTRY_VERIFY(host.window.isVisible());
        QTest::qWait(500);
        QCOMPARE(opens.size(), 2);
        QVERIFY(host.window.isVisible());

        // Without it: one explanation per click or double click, never two.
        host.window.hide();
        appShared().lastDeviceCount.store(0);
        const std::string noKeyboard = GetText("MAIN_NO_DEVICE_PROMPT", GetLanguageIndex());
        QVERIFY(clickIcon(iconWindow(), 1));
        QTRY_COMPARE(host.messages.size(), std::size_t{1});
        QVERIFY(clickIcon(iconWindow(), 2));
        QTRY_COMPARE(host.messages.size(), std::size_t{2});
        QTest::qWait(500);
        QCOMPARE(host.messages.size(), std::size_t{2});
        QCOMPARE(host.messages[1], noKeyboard);
        QVERIFY(!host.window.isVisible());
        for (const QList<QVariant>& open : opens) {
            QCOMPARE(open[0].toInt(), CTrayIcon::kCommandOpen);
        }
        x11::stop(tray);
    }

    void theIconSitsInTheTrayWithItsMenu() {
        const pid_t tray = startTrayHost();
        QVERIFY(tray > 0);
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        CTrayIcon icon;
        icon.setMenuPreparation([](QMenu& menu) {
            const char* keys[] = {"MENU_11", "MENU_22", "MENU_33"};
            for (int i = 0; i < 3; ++i) {
                menu.actions()[i]->setText(QString::fromStdString(GetText(keys[i], 0)));
            }
        });
        QVERIFY(icon.create("Vornex-X", 128));
        QVERIFY(icon.added());
        QTRY_VERIFY_WITH_TIMEOUT(embedded(iconWindow()), 10000);
        QCOMPARE(iconWindow()->toolTip(), QString("Vornex-X"));
        icon.setTrayIcon(0, 141);
        QCOMPARE(icon.currentIcon(), 141);
        const QList<QAction*> items = icon.menu().actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), QString::fromStdString(GetText("MENU_11", 0)));
        QCOMPARE(items[1]->text(), QString::fromStdString(GetText("MENU_22", 0)));
        QCOMPARE(items[2]->text(), QString::fromStdString(GetText("MENU_33", 0)));
        QVERIFY(items[0]->font().bold());
        x11::stop(tray);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    tavrinex::testing::x11::XServer server;
    tavrinex::ui::skipReason = tavrinex::testing::x11::useOwnXServer(server);
    if (tavrinex::ui::skipReason.empty() && !tavrinex::testing::x11::onPath("trayer")) {
        tavrinex::ui::skipReason = "trayer is not installed (scripts/bootstrap installs it)";
    }
    // No session bus: the icon goes to the XEmbed tray, never to a
    // StatusNotifierItem host of the person running the test.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavrinex-no-bus", 1);
    int result = 1;
    {
        QApplication app(argc, argv);
        tavrinex::ui::TrayHostTest tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    tavrinex::testing::x11::stop(server.pid);
    return result;
}

#include "tray_host_test.moc"
