// The program as a process: a start without the HID service library, a
// second start, and "/Kill".
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/instance_control.h"
#include "support/private_home.h"
#include "support/temp_folder.h"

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
        QCOMPARE(waitExit(pid, 20), 0);
        const std::string err = TempFolder::read(folder / "stderr");
        QVERIFY2(err.find("libhidserv.so") != std::string::npos, err.c_str());
        QCOMPARE(std::count(err.begin(), err.end(), '\n'), 1L);
    }

    void aSecondStartShowsTheFirstAndKillEndsBoth() {
        TempFolder folder;
        qputenv("HIDSERV_VIRTUAL_STATE", (folder / "keyboard.state").c_str());
        const std::filesystem::path program = std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex";
        const pid_t first = start(program, {"/Start"}, folder / "first");
        QVERIFY(first > 0);
        // Ready once its window listens.
        for (int i = 0; i < 500 && !std::filesystem::exists(platform::instanceSocketPath(first));
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QVERIFY(std::filesystem::exists(platform::instanceSocketPath(first)));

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
