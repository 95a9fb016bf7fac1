#pragma once
// The user-only Unix socket through which tavrinex-vkbd reaches the virtual
// keyboard of the process that hosts it. One line in, one line out (see
// virtual_control_protocol.h). Up to 16 connections are served at once by
// one thread, only from processes of the same user (checked with
// SO_PEERCRED); a connection idle for 30 seconds is closed.
//
// One host per socket path: the server holds an exclusive lock on
// "<socket>.lock" for as long as it serves, and removes both files when it
// stops (the lock file while still holding it: a host that locked it
// meanwhile sees that the name has moved on and takes the new one). When
// another live host holds it, this one does not serve; a socket file left
// by a host that died is replaced.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavrinex::hidserv {

class ControlServer {
  public:
    using Handler = std::function<std::string(std::string_view line)>;

    ControlServer() = default;
    ~ControlServer() { stop(); }
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Serves at `socket` on a thread of its own; false when it does not
    // serve (another live host, or the socket cannot be made).
    bool start(const std::filesystem::path& socket, Handler handler);
    // Stops serving and removes the socket file.
    void stop();
    bool serving() const { return thread_.joinable(); }

  private:
    struct Client {
        int fd = -1;
        std::string pending;  // received, not yet a whole line
        std::chrono::steady_clock::time_point lastHeard;
    };

    void run();
    void accept(std::vector<Client>& clients);
    // Answers the client's complete lines; false when it is to be closed.
    bool serve(Client& client);
    // Takes the lock on lockPath_ without waiting; false when another host
    // holds it or it cannot be opened.
    bool takeLock();
    void releaseLock();

    std::filesystem::path socket_;
    std::string lockPath_;
    Handler handler_;
    int listenFd_ = -1;
    int lockFd_ = -1;
    int wake_[2] = {-1, -1};  // written once to stop the thread
    std::thread thread_;
};

}  // namespace tavrinex::hidserv
