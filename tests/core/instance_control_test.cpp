// One instance per user: switches, finding the other instance, its messages,
// the named events and the companion program.
#include "platform/instance_control.h"

#include <gtest/gtest.h>
#include <semaphore.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "support/temp_folder.h"

extern char** environ;

namespace tavrinex::platform {
namespace {

using tavrinex::testing::TempFolder;

TEST(InstanceControl, SwitchesAreWholeArgumentsInAnyCase) {
    struct Case {
        std::vector<std::string> arguments;
        bool kill;
        bool start;
    };
    const Case cases[] = {
        {{}, false, false},
        {{"/kill"}, true, false},
        {{"/KILL", "/sTaRt"}, true, true},
        {{"/Start"}, false, true},
        {{"/Killer", "Start", "-Start", "/Start "}, false, false},
        {{"something", "/Kill"}, true, false},
    };
    for (const Case& c : cases) {
        const InstanceSwitches switches = parseInstanceSwitches(c.arguments);
        EXPECT_EQ(switches.kill, c.kill);
        EXPECT_EQ(switches.start, c.start);
    }
}

TEST(InstanceControl, FindsAnotherProcessByItsExecutableNameButNotItself) {
    // A program of a name nothing else on the machine runs.
    TempFolder folder;
    const std::string name = "Probe-" + std::to_string(::getpid());
    std::filesystem::copy_file("/bin/sleep", folder / name);
    std::filesystem::permissions(folder / name, std::filesystem::perms::owner_all);
    std::string program = (folder / name).string();
    char seconds[] = "5";
    char* argv[] = {program.data(), seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // The child may still be starting: give /proc a moment.
    pid_t found = 0;
    std::string upper = name;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (int i = 0; i < 100 && found != child; ++i) {
        found = FindOtherInstance(upper);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(found, child);
    ::kill(child, SIGTERM);
    ::waitpid(child, nullptr, 0);

    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string ownName = std::filesystem::path(self).filename();
    // Other test processes of this program may run at the same time; this
    // one is never the other instance.
    EXPECT_NE(FindOtherInstance(ownName), ::getpid());
    EXPECT_EQ(FindOtherInstance("no-such-program-anywhere"), 0);
}

TEST(InstanceControl, TheRunningInstanceReceivesItsMessages) {
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> received;
    {
        auto listener = InstanceListener::start([&](std::uint32_t message, std::uint32_t wParam) {
            std::lock_guard lock(mutex);
            received.emplace_back(message, wParam);
        });
        ASSERT_NE(listener, nullptr);
        const std::filesystem::path socket = instanceSocketPath(::getpid());
        EXPECT_EQ(std::filesystem::status(socket).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                      std::filesystem::perms::owner_exec);
        // The message has been handed over when NotifyInstance returns.
        EXPECT_TRUE(NotifyInstance(::getpid(), 0x5350, 0x4F50454E));
        EXPECT_TRUE(NotifyInstance(::getpid(), 0x4D4B, 0x4C4C494B));
        std::lock_guard lock(mutex);
        EXPECT_EQ(received, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                {0x5350, 0x4F50454E}, {0x4D4B, 0x4C4C494B}}));
    }
    // Gone with the listener.
    EXPECT_FALSE(std::filesystem::exists(instanceSocketPath(::getpid())));
    EXPECT_FALSE(NotifyInstance(::getpid(), 0x5350, 0x4F50454E));
    EXPECT_FALSE(NotifyInstance(0, 0x5350, 0x4F50454E));
}

TEST(InstanceControl, NamedEventsExistWhileHeldAndAreRemovedAfter) {
    EXPECT_EQ(namedEventName(1), "Tavrinex_Event_Main_01");
    EXPECT_EQ(namedEventName(212), "Tavrinex_Event_Main_212");
    {
        const auto events = createNamedEvents();
        ASSERT_EQ(events.size(), 212u);
        for (const auto& event : events) {
            ASSERT_NE(event, nullptr);
        }
        int value = -1;
        sem_getvalue(static_cast<sem_t*>(events[0].get()), &value);
        EXPECT_EQ(value, 0);  // not signalled
        sem_t* again = ::sem_open("/Tavrinex_Event_Main_212", O_CREAT | O_EXCL, 0600, 0);
        EXPECT_EQ(again, SEM_FAILED);  // it exists
    }
    sem_t* fresh = ::sem_open("/Tavrinex_Event_Main_212", O_CREAT | O_EXCL, 0600, 0);
    ASSERT_NE(fresh, SEM_FAILED);  // removed at release
    ::sem_close(fresh);
    ::sem_unlink("/Tavrinex_Event_Main_212");
}

TEST(InstanceControl, TheCompanionStartsWhenPresentAndIsNotMissedWhenAbsent) {
    TempFolder folder;
    startCompanion(folder / "KbDaemon");  // absent: nothing happens
    const std::filesystem::path program =
        folder.write("KbDaemon", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    startCompanion(program);
    bool started = false;
    for (int i = 0; i < 200 && !started; ++i) {
        started = std::filesystem::exists(folder / "started");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(started);
}

}  // namespace
}  // namespace tavrinex::platform
