// The tray icon on a real X server with a real tray host: Xvfb and trayer
// (which owns the freedesktop system tray) are started for the test.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/app_paths.h"
#include "app/language_texts.h"
#include "support/private_home.h"
#include "ui/main/tray_icon.h"

extern char** environ;

namespace {

pid_t spawn(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

void stop(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

namespace tavrinex::ui {

class TrayHostTest : public QObject {
    Q_OBJECT

  private slots:
    void theIconAppearsInTheTrayWithItsMenu() {
        QVERIFY2(QSystemTrayIcon::isSystemTrayAvailable(), "trayer owns no tray");
        appPaths() = buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
        CTrayIcon tray;
        tray.setMenuPreparation([](QMenu& menu) {
            const char* keys[] = {"MENU_11", "MENU_22", "MENU_33"};
            for (int i = 0; i < 3; ++i) {
                menu.actions()[i]->setText(QString::fromStdString(GetText(keys[i], 0)));
            }
        });
        QVERIFY(tray.create("Vornex-X", 128));
        QVERIFY(tray.added());
        tray.setTrayIcon(0, 141);
        QCOMPARE(tray.currentIcon(), 141);
        tray.prepareMenu();
        const QList<QAction*> items = tray.menu().actions();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->text(), QString::fromStdString(GetText("MENU_11", 0)));
        QCOMPARE(items[1]->text(), QString::fromStdString(GetText("MENU_22", 0)));
        QCOMPARE(items[2]->text(), QString::fromStdString(GetText("MENU_33", 0)));
        QVERIFY(items[0]->font().bold());
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    // A private X display with a tray host on it.
    const std::string display = ":" + std::to_string(50 + getpid() % 200);
    const pid_t server = spawn({"Xvfb", display, "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    if (server == 0) {
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const pid_t host = spawn({"trayer", "--edge", "top", "--widthtype", "pixel", "--width", "200"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    int result = 1;
    {
        QApplication app(argc, argv);
        // The tray host may take a moment to claim the tray.
        for (int i = 0; i < 50 && !QSystemTrayIcon::isSystemTrayAvailable(); ++i) {
            QTest::qWait(100);
        }
        tavrinex::ui::TrayHostTest tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    stop(host);
    stop(server);
    return result;
}

#include "tray_host_test.moc"
