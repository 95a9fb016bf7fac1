#pragma once
// The client side of the virtual keyboard's control socket.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrinex::hidserv {

class ControlClient {
  public:
    // A connection to the host serving `socket`; nothing when no host does.
    static std::optional<ControlClient> connect(const std::filesystem::path& socket);

    ControlClient(ControlClient&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ControlClient& operator=(ControlClient&&) = delete;
    ControlClient(const ControlClient&) = delete;
    ~ControlClient();

    // Sends one request line and returns the answer line (without its line
    // end); nothing when the host does not answer.
    std::optional<std::string> request(std::string_view line);

  private:
    explicit ControlClient(int fd) : fd_(fd) {}
    int fd_;
    std::string pending_;
};

}  // namespace tavrinex::hidserv
