// The program as a process: a start without the HID service library, a
// second start, "/Kill", the end by a signal and the start after a kill -9.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/instance_control.h"
#include "platform/instance_lock.h"
#include "support/named_events_lock.h"
#include "support/private_home.h"
#include "support/temp_folder.h"
#include "x_server.h"

extern char** environ;

namespace tavrinex::ui {
namespace {

using tavrinex::testing::TempFolder;

pid_t start(const std::filesystem::path& program, std::vector<std::string> arguments,
            const std::filesystem::path& errFile) {
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& word : arguments) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

// The exit code, or −1 when the process has not ended within `seconds`.
int waitExit(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// True once the window of `pid` listens for instance messages.
bool waitListening(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (std::filesystem::exists(platform::instanceSocketPath(pid))) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

class AppProcessTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("HIDSERV_BACKEND", "virtual");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    void withoutTheLibraryTheProgramEndsBeforeAnyWindow() {
        TempFolder folder;
        const std::filesystem::path bin = TAVRINEX_BIN_DIR;
        std::filesystem::copy_file(bin / "tavrinex", folder / "tavrinex");
        std::filesystem::create_directory_symlink(bin / "Skins", folder / "Skins");
        const pid_t pid = start(folder / "tavrinex", {}, folder / "stderr");
        QVERIFY(pid > 0);
        QCOMPARE(waitExit(pid, 20), 1);
        const std::string err = TempFolder::read(folder / "stderr");
        QVERIFY2(err.find("libhidserv.so") != std::string::npos, err.c_str());
        QCOMPARE(std::count(err.begin(), err.end(), '\n'), 1L);
    }

    // The running instance is the holder of the instance lock, never a
    // process found by its name: a program merely called "tavrinex" is left
    // alone, and "/Kill" with no instance starts this one. The start waits
    // for a holder that lets go. A second start shows the first, and
    // "/Kill" ends it.
    void aSecondStartShowsTheFirstAndKillEndsBoth() {
        TempFolder folder;
        qputenv("HIDSERV_VIRTUAL_STATE", (folder / "keyboard.state").c_str());
        std::filesystem::create_directory(folder / "decoy");
        std::filesystem::copy_file("/bin/sleep", folder / "decoy" / "tavrinex");
        const pid_t decoy = start(folder / "decoy" / "tavrinex", {"60"}, folder / "decoy.err");
        QVERIFY(decoy > 0);

        platform::InstanceLock tool = platform::acquireInstanceLock();
        QCOMPARE(tool.state, platform::InstanceLockState::Acquired);
        const std::filesystem::path program = std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex";
        const pid_t first = start(program, {"/kill", "/Start"}, folder / "first");
        QVERIFY(first > 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        QVERIFY(!std::filesystem::exists(platform::instanceSocketPath(first)));
        tool = {};  // the command-line tool finishes
        QVERIFY2(waitListening(first, 30), TempFolder::read(folder / "first").c_str());
        QCOMPARE(waitExit(decoy, 0), -1);  // untouched

        const pid_t second = start(program, {}, folder / "second");
        QCOMPARE(waitExit(second, 20), 0);
        QCOMPARE(waitExit(first, 0), -1);  // still running

        const pid_t killer = start(program, {"/kIlL"}, folder / "killer");
        QCOMPARE(waitExit(killer, 20), 0);
        const int firstExit = waitExit(first, 20);
        if (firstExit == -1) {
            kill(first, SIGKILL);
            waitpid(first, nullptr, 0);
        }
        QCOMPARE(firstExit, 0);
        kill(decoy, SIGKILL);
        waitpid(decoy, nullptr, 0);
    }

    // SIGTERM, SIGINT and SIGHUP end the program through its exit sequence:
    // its socket, its named events (made because a companion program is
    // there), its record in the lock file and the lock file itself are gone.
    void aSignalEndsTheProgramAndLeavesNothingBehind_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void aSignalEndsTheProgramAndLeavesNothingBehind() {
        QFETCH(int, signal);
        const tavrinex::testing::NamedEventsLock alone;  // the program makes them
        TempFolder folder;
        qputenv("HIDSERV_VIRTUAL_STATE", (folder / "keyboard.state").c_str());
        const std::filesystem::path bin = TAVRINEX_BIN_DIR;
        std::filesystem::copy_file(bin / "tavrinex", folder / "tavrinex");
        for (const char* shared : {"libhidserv.so", "Lang0409.ini", "Lang1046.ini"}) {
            std::filesystem::create_symlink(bin / shared, folder / shared);
        }
        std::filesystem::create_directory_symlink(bin / "Skins", folder / "Skins");
        {
            std::ofstream companion(folder / "KbDaemon");
            companion << "#!/bin/sh\nexit 0\n";
        }
        std::filesystem::permissions(folder / "KbDaemon", std::filesystem::perms::owner_all);
        const std::filesystem::path semaphore =
            "/dev/shm/sem." + platform::namedEventObjectName(1).substr(1);

        const pid_t program = start(folder / "tavrinex", {"/Start"}, folder / "stderr");
        QVERIFY2(waitListening(program, 30), TempFolder::read(folder / "stderr").c_str());
        QVERIFY(std::filesystem::exists(semaphore));
        QCOMPARE(platform::instanceLockHolder(), program);
        QCOMPARE(kill(program, signal), 0);
        const int exit = waitExit(program, 20);
        if (exit == -1) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        QCOMPARE(exit, 0);
        QVERIFY(!std::filesystem::exists(platform::instanceSocketPath(program)));
        QVERIFY(!std::filesystem::exists(semaphore));
        QCOMPARE(platform::instanceLockHolder(), pid_t{0});
        QVERIFY(!std::filesystem::exists(platform::instanceLockFile()));
    }

    // A FIFO as the virtual keyboard's memory file: the program neither
    // waits on it (it would, deaf to SIGTERM, in open() on its main thread)
    // nor replaces it; it runs without a keyboard and ends on SIGTERM.
    void aFifoAsTheKeyboardsMemoryFileHoldsNothingUp() {
        TempFolder folder;
        const std::filesystem::path fifo = folder / "keyboard.state";
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        qputenv("HIDSERV_VIRTUAL_STATE", fifo.c_str());
        const pid_t program = start(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex",
                                    {"/Start"}, folder / "stderr");
        const bool listening = waitListening(program, 30);
        kill(program, SIGTERM);
        int exit = waitExit(program, 20);
        if (exit == -1) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        const std::string said = TempFolder::read(folder / "stderr");
        QVERIFY2(listening, said.c_str());
        QCOMPARE(exit, 0);
        QVERIFY2(said.find(fifo.string()) != std::string::npos, said.c_str());
        QCOMPARE(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    }

    // A run killed outright (kill -9) leaves its socket; the next start
    // takes over, clears it, and "/Kill" reaches the new instance.
    void aKilledRunIsTakenOver() {
        TempFolder folder;
        qputenv("HIDSERV_VIRTUAL_STATE", (folder / "keyboard.state").c_str());
        const std::filesystem::path program = std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex";
        const pid_t killed = start(program, {"/Start"}, folder / "killed");
        QVERIFY2(waitListening(killed, 30), TempFolder::read(folder / "killed").c_str());
        kill(killed, SIGKILL);
        waitpid(killed, nullptr, 0);
        QVERIFY(std::filesystem::exists(platform::instanceSocketPath(killed)));

        const pid_t next = start(program, {"/Start"}, folder / "next");
        QVERIFY2(waitListening(next, 30), TempFolder::read(folder / "next").c_str());
        QVERIFY(!std::filesystem::exists(platform::instanceSocketPath(killed)));
        QCOMPARE(platform::instanceLockHolder(), next);
        const pid_t killer = start(program, {"/Kill"}, folder / "killer");
        QCOMPARE(waitExit(killer, 20), 0);
        const int exit = waitExit(next, 20);
        if (exit == -1) {
            kill(next, SIGKILL);
            waitpid(next, nullptr, 0);
        }
        QCOMPARE(exit, 0);
        QVERIFY(!std::filesystem::exists(platform::instanceLockFile()));  // a normal exit too
    }

    // Started from a menu with the real hidraw backend on a machine without
    // the keyboard, on an X server with no tray: the window is on screen
    // (never a program running unseen), and SIGTERM ends it.
    void withoutAKeyboardOrATrayTheWindowIsOnScreen() {
        if (!tavrinex::testing::x11::onPath("Xvfb") || !tavrinex::testing::x11::onPath("xdotool")) {
            QSKIP("Xvfb and xdotool are needed (scripts/bootstrap installs them)");
        }
        TempFolder folder;
        tavrinex::testing::x11::XServer server = tavrinex::testing::x11::startXvfb();
        QVERIFY(!server.display.empty());
        qputenv("HIDSERV_BACKEND", "hidraw");
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", server.display.c_str());
        const pid_t program =
            start(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex", {}, folder / "stderr");
        qputenv("HIDSERV_BACKEND", "virtual");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Xvfb ends when its last client leaves: xdotool asks only once the
        // program (which listens after it has connected) holds the display.
        const bool listening = waitListening(program, 30);
        bool shown = false;
        for (int i = 0; listening && i < 300 && !shown; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            shown = tavrinex::testing::x11::run({"xdotool", "search", "--onlyvisible", "--pid",
                                                 std::to_string(program), "--name", "Tavrinex"});
        }
        kill(program, SIGTERM);
        const int exit = waitExit(program, 20);
        if (exit == -1) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
        }
        tavrinex::testing::x11::stop(server.pid);
        QVERIFY2(listening && shown, TempFolder::read(folder / "stderr").c_str());
        QCOMPARE(exit, 0);
    }

    // Held by a program that takes no messages (the command-line tool): a
    // start does not talk to the keyboard but says so, in a message box that
    // stays until answered; "/Kill" reports that it closed nothing.
    void whileTheCommandLineToolHoldsTheLockNothingStarts() {
        TempFolder folder;
        qputenv("HIDSERV_VIRTUAL_STATE", (folder / "keyboard.state").c_str());
        platform::InstanceLock tool = platform::acquireInstanceLock();
        QCOMPARE(tool.state, platform::InstanceLockState::Acquired);
        const std::filesystem::path program = std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex";

        const pid_t killer = start(program, {"/Kill"}, folder / "killer");
        QCOMPARE(waitExit(killer, 30), 1);
        const std::string said = TempFolder::read(folder / "killer");
        QVERIFY2(said.find("nothing was closed") != std::string::npos, said.c_str());
        QVERIFY2(said.find(std::to_string(::getpid())) != std::string::npos, said.c_str());

        const pid_t other = start(program, {}, folder / "other");
        std::string err;
        for (int i = 0; i < 3000 && err.find("cannot start") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            err = TempFolder::read(folder / "other");
        }
        QVERIFY2(err.find("cannot start") != std::string::npos, err.c_str());
        QCOMPARE(waitExit(other, 1), -1);  // the message box waits for the person
        QVERIFY(!std::filesystem::exists(platform::instanceSocketPath(other)));
        QVERIFY(!std::filesystem::exists(folder / "keyboard.state"));
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QCoreApplication app(argc, argv);
    tavrinex::ui::AppProcessTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "app_process_test.moc"
