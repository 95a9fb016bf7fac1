#pragma once
// One instance of the utility per user: the command-line switches, claiming
// the instance lock or handing a message ("OPEN", "KILL") to the process that
// holds it, and the listening side in the running window. The running
// instance is found through what it owns — the process id recorded in the
// lock file, and its socket in the user's private runtime folder (mode 0600,
// every peer's user id checked) — never by a process's name.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/instance_lock.h"

namespace tavrinex::platform {

struct InstanceSwitches {
    bool kill = false;   // "/Kill": tell the running instance to quit, then end
    bool start = false;  // "/Start": stay in the tray when the keyboard is found
};
// The switches among the arguments after the program's name; each must be
// a whole argument, in any case. Other arguments are ignored.
InstanceSwitches parseInstanceSwitches(const std::vector<std::string>& arguments);

// The socket the window of process `pid` listens on.
std::filesystem::path instanceSocketPath(pid_t pid);

// Sends a window message to the running instance `pid` and waits for it to
// be handed over. False when it does not listen (or is not this user's).
[[nodiscard]] bool NotifyInstance(pid_t pid, std::uint32_t message, std::uint32_t wParam);

enum class InstanceClaim {
    Acquired,     // this process holds the lock: it is the instance
    Delivered,    // the lock's holder received the message
    Unreachable,  // another process holds the lock and does not take messages
                  // (the command-line tool, or a window that does not answer)
    Unavailable,  // the lock cannot be had at all (no private runtime folder)
};
struct InstanceClaimResult {
    InstanceClaim outcome = InstanceClaim::Unavailable;
    InstanceLock lock;  // held when Acquired
    pid_t holder = 0;   // the other holder's recorded id, when known
};
// Takes the instance lock or, while another process holds it, hands it
// `message`; tries again for up to `patience` (a holder may be about to let
// go, or its window not yet listening).
[[nodiscard]] InstanceClaimResult claimInstance(std::uint32_t message, std::uint32_t wParam,
                                                std::chrono::milliseconds patience);

// The listening side: a thread that accepts this user's connections and
// hands each message to `receive` (on that thread). Stops and removes the
// socket when destroyed.
class InstanceListener {
  public:
    using Receiver = std::function<void(std::uint32_t message, std::uint32_t wParam)>;
    // Empty when the socket cannot be set up.
    static std::unique_ptr<InstanceListener> start(Receiver receive);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

  private:
    struct State;
    explicit InstanceListener(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The 212 named events "Tavrinex_Event_Main_01" … "_212" for the companion
// program: POSIX named semaphores, in a namespace all users share, so named
// per user ("/Tavrinex_Event_Main_01.<uid>"). Created anew (not signalled,
// mode 0600) — ones a killed run left are replaced; each handle closes and
// removes its semaphore when released, and SIGTERM, SIGINT and SIGHUP remove
// them before the process ends. A name that cannot be created gives a null
// handle. Create them only when the companion exists: nothing else uses them.
std::vector<std::shared_ptr<void>> createNamedEvents();
std::string namedEventName(int number);
// The semaphore's name: "/" + namedEventName(number) + "." + user id.
std::string namedEventObjectName(int number);

// True when the companion `program` exists and may be run.
[[nodiscard]] bool companionPresent(const std::filesystem::path& program);
// Starts `program` (no shell, no arguments) when it exists and may be run;
// its outcome is not followed.
void startCompanion(const std::filesystem::path& program);

}  // namespace tavrinex::platform
