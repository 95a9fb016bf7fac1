// The start of the process without its windows: which starts run, which are
// answered by the running instance, and which are refused, and what each
// leaves behind.
#include "app/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/window_messages.h"
#include "platform/instance_control.h"
#include "platform/instance_lock.h"
#include "support/process_state.h"

namespace tavrinex {
namespace {

using std::chrono::milliseconds;

class Startup : public ::testing::Test {
  protected:
    void SetUp() override { tavrinex::testing::resetProcessState(); }
    void TearDown() override {
        endProcess();
        appShared().keyStore.reset();
        appShared().settingsKey.reset();
        tavrinex::testing::resetProcessState();
    }
};

// With no instance running this process becomes it, "/Kill" or not; "/Start"
// alone decides whether the window is taken as already opened. The end lets
// go of the lock.
TEST_F(Startup, WithNoInstanceRunningThisProcessRunsAndHoldsTheLockUntilTheEnd) {
    struct Case {
        std::vector<std::string> arguments;
        bool openedOnce;
    };
    const Case cases[] = {
        {{"tavrinex"}, false},
        {{"tavrinex", "/Start"}, true},
        {{"tavrinex", "/Kill"}, false},
        {{"tavrinex", "/kill", "/START"}, true},
        {{}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.back());
        appShared().openedOnce.store(!c.openedOnce);  // whatever a previous run left
        const StartupResult started = startProcess(c.arguments, milliseconds(0));
        EXPECT_EQ(started.decision, StartDecision::Run);
        EXPECT_EQ(started.exitCode, 0);
        EXPECT_TRUE(started.problem.empty());
        EXPECT_EQ(appShared().openedOnce.load(), c.openedOnce);
        EXPECT_NE(appShared().instanceLock, nullptr);
        EXPECT_EQ(platform::instanceLockHolder(), ::getpid());
        EXPECT_FALSE(appPaths().perUserFolder.empty());
        EXPECT_FALSE(appPaths().daemon.empty());
        EXPECT_TRUE(appShared().settingsKey.has_value());

        endProcess();
        EXPECT_EQ(appShared().instanceLock, nullptr);
        EXPECT_EQ(platform::instanceLockHolder(), 0);
        EXPECT_EQ(platform::acquireInstanceLock().state, platform::InstanceLockState::Acquired);
    }
}

// Another holder of the lock that listens takes the message: "KILL" for
// "/Kill", "OPEN" otherwise; this process ends without the lock.
TEST_F(Startup, ARunningInstanceThatListensAnswersTheStart) {
    const platform::InstanceLock running = platform::acquireInstanceLock();
    ASSERT_EQ(running.state, platform::InstanceLockState::Acquired);
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> received;
    const auto listener =
        platform::InstanceListener::start([&](std::uint32_t message, std::uint32_t tag) {
            std::lock_guard lock(mutex);
            received.emplace_back(message, tag);
        });
    ASSERT_NE(listener, nullptr);

    struct Case {
        std::vector<std::string> arguments;
        std::pair<std::uint32_t, std::uint32_t> message;
    };
    const Case cases[] = {
        {{"tavrinex"}, {kMessageOpen, kTagOpen}},
        {{"tavrinex", "/Start"}, {kMessageOpen, kTagOpen}},
        {{"tavrinex", "/Kill"}, {kMessageKill, kTagKill}},
        {{"tavrinex", "/Kill", "/Start"}, {kMessageKill, kTagKill}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        {
            std::lock_guard lock(mutex);
            received.clear();
        }
        const StartupResult started = startProcess(c.arguments, milliseconds(2000));
        EXPECT_EQ(started.decision, StartDecision::AnsweredByRunningInstance);
        EXPECT_EQ(started.exitCode, 0);
        EXPECT_TRUE(started.problem.empty());
        EXPECT_EQ(appShared().instanceLock, nullptr);
        std::lock_guard lock(mutex);
        EXPECT_EQ(received, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{c.message}));
    }
}

// A holder that takes no messages (the command-line tool, a hanging window)
// is waited for, then named: a start says so in a message box as well, a
// "/Kill" only in its line, and neither takes the lock.
TEST_F(Startup, AHolderThatDoesNotAnswerRefusesTheStartAndIsNamed) {
    const platform::InstanceLock tool = platform::acquireInstanceLock();
    ASSERT_EQ(tool.state, platform::InstanceLockState::Acquired);
    const std::string holder = "another Tavrinex program (process " + std::to_string(::getpid()) +
                               ") is using the keyboard and does not answer";

    struct Case {
        std::vector<std::string> arguments;
        std::string problemStart;
        bool prompted;
    };
    const Case cases[] = {
        {{"tavrinex"}, "Tavrinex cannot start: " + holder, true},
        {{"tavrinex", "/Start"}, "Tavrinex cannot start: " + holder, true},
        {{"tavrinex", "/Kill"}, "/Kill: " + holder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const auto begun = std::chrono::steady_clock::now();
        const StartupResult started = startProcess(c.arguments, milliseconds(200));
        EXPECT_GE(std::chrono::steady_clock::now() - begun, milliseconds(200));
        EXPECT_EQ(started.decision, StartDecision::Refused);
        EXPECT_EQ(started.exitCode, 1);
        EXPECT_EQ(started.problem.rfind(c.problemStart, 0), 0u) << started.problem;
        if (c.prompted) {
            EXPECT_EQ(started.prompt, started.problem + " Try again when it has finished.");
        } else {
            EXPECT_NE(started.problem.find("; nothing was closed"), std::string::npos);
            EXPECT_TRUE(started.prompt.empty());
        }
        EXPECT_EQ(appShared().instanceLock, nullptr);
    }
}

}  // namespace
}  // namespace tavrinex
