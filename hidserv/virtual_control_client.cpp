/*
 * Sends request lines over a Unix stream socket and collects the answer lines. connect() yields an
 * object that owns the descriptor; request() then writes one line and blocks until a line end
 * arrives, keeping bytes received past it in pending_ for the next call.
 */
#include "hidserv/virtual_control_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrinex::hidserv {
namespace {

constexpr int kAnswerTimeoutMs = 5000;
constexpr std::size_t kMaxAnswer = 1 << 20;

}  // namespace

std::optional<ControlClient> ControlClient::connect(const std::filesystem::path& socket) {
    sockaddr_un address{};
    const std::string path = socket.string();
    // An equal size is refused too, because the terminating zero must fit.
    if (path.size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return ControlClient(fd);
}

ControlClient::~ControlClient() {
    // A moved-from object holds -1 and has nothing to close.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<std::string> ControlClient::request(std::string_view line) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    std::string out(line);
    out += '\n';
    std::string_view rest = out;
    while (!rest.empty()) {
        // MSG_NOSIGNAL turns a vanished host into an error return here instead of a SIGPIPE that
        // would by default end the process.
        const ssize_t n = ::send(fd_, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return std::nullopt;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    char buffer[4096];
    for (;;) {
        // Look before polling: the line may already be here, and poll() would then wait for bytes
        // that need not come.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string answer = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return answer;
        }
        if (pending_.size() > kMaxAnswer) {
            return std::nullopt;
        }
        pollfd fds{fd_, POLLIN, 0};
        const int ready = ::poll(&fds, 1, kAnswerTimeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // 0 means the host closed the connection before a whole line came.
        if (n <= 0) {
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace tavrinex::hidserv
