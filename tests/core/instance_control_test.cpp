// One instance per user: switches, claiming the lock or reaching its holder,
// its messages, the named events and the companion program.
#include "platform/instance_control.h"

#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "support/child_processes.h"
#include "support/named_events_lock.h"
#include "support/temp_folder.h"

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

// The running instance is whoever holds the lock, found through the id it
// records there and reached through its socket — never by a process name.
// A holder that does not listen (the command-line tool) is unreachable once
// the patience is spent; one that lets go meanwhile leaves the lock to us.
TEST(InstanceControl, AStartClaimsTheLockOrReachesItsHolder) {
    using std::chrono::milliseconds;
    EXPECT_EQ(instanceLockHolder(), 0);
    {
        const InstanceClaimResult first = claimInstance(0x5350, 0x4F50454E, milliseconds(0));
        ASSERT_EQ(first.outcome, InstanceClaim::Acquired);
        EXPECT_EQ(first.lock.state, InstanceLockState::Acquired);
        EXPECT_EQ(instanceLockHolder(), ::getpid());

        // Held, nobody listening: another start tries for the patience, then
        // says who holds it.
        const auto begun = std::chrono::steady_clock::now();
        const InstanceClaimResult busy = claimInstance(0x5350, 0x4F50454E, milliseconds(300));
        EXPECT_EQ(busy.outcome, InstanceClaim::Unreachable);
        EXPECT_EQ(busy.holder, ::getpid());
        EXPECT_EQ(busy.lock.handle, nullptr);
        EXPECT_GE(std::chrono::steady_clock::now() - begun, milliseconds(300));

        // Held by a listening window: the message is handed over.
        std::mutex mutex;
        std::vector<std::uint32_t> received;
        auto listener = InstanceListener::start([&](std::uint32_t message, std::uint32_t) {
            std::lock_guard lock(mutex);
            received.push_back(message);
        });
        ASSERT_NE(listener, nullptr);
        const InstanceClaimResult kill = claimInstance(0x4D4B, 0x4C4C494B, milliseconds(0));
        EXPECT_EQ(kill.outcome, InstanceClaim::Delivered);
        std::lock_guard lock(mutex);
        EXPECT_EQ(received, std::vector<std::uint32_t>{0x4D4B});
    }
    EXPECT_EQ(instanceLockHolder(), 0);                         // the record goes with the lock
    EXPECT_FALSE(std::filesystem::exists(instanceLockFile()));  // and so does the file

    // A holder that lets go within the patience leaves the lock to the start.
    InstanceLock held = acquireInstanceLock();
    ASSERT_EQ(held.state, InstanceLockState::Acquired);
    std::thread finishing([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        held = {};
    });
    const InstanceClaimResult after = claimInstance(0x5350, 0x4F50454E, milliseconds(5000));
    finishing.join();
    EXPECT_EQ(after.outcome, InstanceClaim::Acquired);
    EXPECT_EQ(instanceLockHolder(), ::getpid());
}

// Processes that take the lock and let it go, all at once: each removes the
// file as it lets go, and still there is never more than one holder — a
// start that locked a file just removed takes the one now there instead.
// Nothing is left once all have let go.
TEST(InstanceControl, RacingStartsNeverHoldTheLockTogether) {
    struct Counts {
        std::atomic<int> holders;
        std::atomic<int> together;  // times a holder found another one
        std::atomic<int> taken;
    };
    void* shared =
        ::mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    Counts* counts = new (shared) Counts{};
    const bool ran = tavrinex::testing::runInChildProcesses(8, [counts](int) {
        for (int attempt = 0; attempt < 400; ++attempt) {
            const InstanceLock lock = acquireInstanceLock();
            if (lock.state == InstanceLockState::Unavailable) {
                return false;
            }
            if (lock.state == InstanceLockState::Acquired) {
                if (counts->holders.fetch_add(1) != 0) {
                    ++counts->together;
                }
                ++counts->taken;
                std::this_thread::yield();
                --counts->holders;
            }
        }
        return true;
    });
    EXPECT_TRUE(ran);
    EXPECT_GT(counts->taken.load(), 0);
    EXPECT_EQ(counts->together.load(), 0) << "of " << counts->taken.load();
    EXPECT_FALSE(std::filesystem::exists(instanceLockFile()));
    ::munmap(shared, sizeof(Counts));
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

// Per user in a namespace all users share; one a killed run left is
// replaced by a fresh one, not signalled.
TEST(InstanceControl, NamedEventsArePerUserExistWhileHeldAndAreRemovedAfter) {
    const tavrinex::testing::NamedEventsLock alone;
    EXPECT_EQ(namedEventName(1), "Tavrinex_Event_Main_01");
    EXPECT_EQ(namedEventName(212), "Tavrinex_Event_Main_212");
    const std::string last = "/Tavrinex_Event_Main_212." + std::to_string(::getuid());
    EXPECT_EQ(namedEventObjectName(212), last);
    sem_t* leftover = ::sem_open(namedEventObjectName(1).c_str(), O_CREAT, 0600, 3);
    ASSERT_NE(leftover, SEM_FAILED);
    ::sem_close(leftover);
    {
        const auto events = createNamedEvents();
        ASSERT_EQ(events.size(), 212u);
        for (const auto& event : events) {
            ASSERT_NE(event, nullptr);
        }
        int value = -1;
        sem_getvalue(static_cast<sem_t*>(events[0].get()), &value);
        EXPECT_EQ(value, 0);  // not signalled
        sem_t* again = ::sem_open(last.c_str(), O_CREAT | O_EXCL, 0600, 0);
        EXPECT_EQ(again, SEM_FAILED);  // it exists
    }
    for (const std::string& name : {namedEventObjectName(1), last}) {
        sem_t* fresh = ::sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0);
        ASSERT_NE(fresh, SEM_FAILED) << name;  // removed at release
        ::sem_close(fresh);
        ::sem_unlink(name.c_str());
    }
}

// Killed by a signal, the process removes them on its way out.
TEST(InstanceControl, NamedEventsGoWhenTheProcessIsEndedByASignal) {
    const tavrinex::testing::NamedEventsLock alone;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t child = ::fork();
        if (child == 0) {
            const auto events = createNamedEvents();
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        sem_t* fresh = ::sem_open(namedEventObjectName(7).c_str(), O_CREAT | O_EXCL, 0600, 0);
        EXPECT_NE(fresh, SEM_FAILED) << signal;
        if (fresh != SEM_FAILED) {
            ::sem_close(fresh);
            ::sem_unlink(namedEventObjectName(7).c_str());
        }
    }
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
