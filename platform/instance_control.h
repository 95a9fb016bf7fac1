#pragma once
// One instance of the utility per user: the command-line switches, finding
// another running instance by its executable's name, and the messages
// ("OPEN", "KILL") the running instance's window receives. A running window
// listens on a socket in the user's private runtime folder (mode 0600, and
// every peer's user id is checked), so no other user can reach it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinex::platform {

struct InstanceSwitches {
    bool kill = false;   // "/Kill": tell the running instance to quit, then end
    bool start = false;  // "/Start": stay in the tray when the keyboard is found
};
// The switches among the arguments after the program's name; each must be
// a whole argument, in any case. Other arguments are ignored.
InstanceSwitches parseInstanceSwitches(const std::vector<std::string>& arguments);

// The first process other than this one whose executable file name equals
// `executableName` without regard to case; 0 when there is none.
pid_t FindOtherInstance(std::string_view executableName);

// The socket the window of process `pid` listens on.
std::filesystem::path instanceSocketPath(pid_t pid);

// Sends a window message to the running instance `pid`. False when it does
// not listen (or is not this user's).
bool NotifyInstance(pid_t pid, std::uint32_t message, std::uint32_t wParam);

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

// The 212 named events "Tavrinex_Event_Main_01" … "_212": POSIX named
// semaphores, created not signalled; each handle closes and removes its
// semaphore when released. A name that cannot be created gives a null handle.
std::vector<std::shared_ptr<void>> createNamedEvents();
std::string namedEventName(int number);

// Starts `program` (no shell, no arguments) when it exists and may be run;
// its outcome is not followed.
void startCompanion(const std::filesystem::path& program);

}  // namespace tavrinex::platform
