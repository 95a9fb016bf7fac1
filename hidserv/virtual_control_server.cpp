/*
 * Serves line requests on a Unix socket from one background thread. Starting takes the lock file,
 * binds the socket and launches the thread; the thread polls the wake pipe, the listening socket
 * and the clients, collects received bytes per client and passes each complete line to the
 * handler. Stopping writes to the pipe, joins the thread and only then closes descriptors and
 * removes files, so the two threads never work on them at once. The handler runs on the server's
 * thread, and a slow one holds up every client.
 */
#include "hidserv/virtual_control_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavrinex::hidserv {
namespace {

// Counted without the line end: 4096 bytes before it are accepted, 4097 are not.
constexpr std::size_t kMaxLine = 4096;
constexpr std::size_t kMaxClients = 16;
constexpr int kSendTimeoutMs = 2000;
// Poll wakes at least this often even when nothing arrives, which is what lets idle clients be
// noticed.
constexpr int kIdleCheckMs = 1000;
constexpr auto kIdleLimit = std::chrono::seconds(30);

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// How often a host tries again when the lock file it locked was removed
// under it; beyond that others keep taking it.
constexpr int kLockAttempts = 16;

// Whether `fd` is the file `path` names now (not one removed from there).
bool sameFile(int fd, const std::string& path) {
    // Device and inode together identify a file. lstat looks at the name itself, so a symbolic
    // link put there does not pass for the file it points to.
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE could end the
        // whole host process. A send may take only part of the bytes, hence the loop.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool ControlServer::start(const std::filesystem::path& socket, Handler handler) {
    if (serving()) {
        return true;
    }
    sockaddr_un address{};
    const std::string path = socket.string();
    // The terminating zero must fit too, so a path exactly as long as the array is refused.
    if (path.size() >= sizeof address.sun_path) {
        std::fprintf(stderr, "tavrinex virtual keyboard: socket path too long: %s\n", path.c_str());
        return false;
    }
    lockPath_ = path + ".lock";
    // Comes before the unlink below: without the lock, that would remove the socket of a host
    // still serving.
    if (!takeLock()) {
        return false;
    }
    // Holding the lock, any socket file there is left over from a host that
    // is gone.
    ::unlink(path.c_str());
    listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // The steps stop at the first failure, leaving its errno for the message. The mode is set
    // before listen, so no client can connect while the file still has the permissions bind gave
    // it.
    const bool listening =
        listenFd_ >= 0 &&
        ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::chmod(path.c_str(), 0600) == 0 && ::listen(listenFd_, 8) == 0 &&
        ::pipe2(wake_, O_CLOEXEC) == 0;
    if (!listening) {
        std::fprintf(stderr, "tavrinex virtual keyboard: cannot serve %s: %s\n", path.c_str(),
                     std::strerror(errno));
        if (listenFd_ >= 0) {
            ::unlink(path.c_str());
        }
        closeFd(listenFd_);
        closeFd(wake_[0]);
        closeFd(wake_[1]);
        releaseLock();
        return false;
    }
    // Everything the thread reads is set before it starts. From then on thread_ is joinable, which
    // is also what marks the server as serving.
    socket_ = socket;
    handler_ = std::move(handler);
    thread_ = std::thread(&ControlServer::run, this);
    return true;
}

void ControlServer::stop() {
    if (!thread_.joinable()) {
        return;
    }
    // The byte's value does not matter; run() ends as soon as the pipe is readable.
    const char byte = 0;
    while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    // Waits for a handler call in progress to finish. For that reason stop() must not be called
    // from the handler, as a thread cannot join itself.
    thread_.join();
    ::unlink(socket_.c_str());
    closeFd(listenFd_);
    closeFd(wake_[0]);
    closeFd(wake_[1]);
    releaseLock();  // last: the path is free for the next host
}

bool ControlServer::takeLock() {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        lockFd_ = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ < 0) {
            return false;
        }
        // The kernel drops this lock when its holder's descriptor closes, even in a crash, so a
        // leftover lock file does not block the next host.
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
            closeFd(lockFd_);  // a live host serves this path
            return false;
        }
        // Between open and flock the old holder may have unlinked the file. The lock would then be
        // on a nameless file, while another host could create and lock a new one.
        if (sameFile(lockFd_, lockPath_)) {
            return true;
        }
        closeFd(lockFd_);  // removed by the host that let go meanwhile: take the new one
    }
    return false;
}

void ControlServer::releaseLock() {
    // Removed while still held: a host that locked it meanwhile sees that
    // the name has moved on.
    if (lockFd_ >= 0 && sameFile(lockFd_, lockPath_)) {
        ::unlink(lockPath_.c_str());
    }
    closeFd(lockFd_);
}

void ControlServer::run() {
    std::vector<Client> clients;
    for (;;) {
        std::vector<pollfd> fds;
        // Fixed order: 0 is the wake pipe, 1 the listening socket, and client i is at i + 2.
        fds.push_back({wake_[0], POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (const Client& client : clients) {
            fds.push_back({client.fd, POLLIN, 0});
        }
        const int ready = ::poll(fds.data(), fds.size(), kIdleCheckMs);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready > 0 && fds[0].revents != 0) {
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        // The list keeps its size during this loop, so that i + 2 stays right: closed clients are
        // only marked with fd -1, and removal and new connections come afterwards.
        for (std::size_t i = 0; i < clients.size(); ++i) {
            Client& client = clients[i];
            if (ready > 0 && fds[i + 2].revents != 0) {
                client.lastHeard = now;
                if (!serve(client)) {
                    closeFd(client.fd);
                }
            } else if (now - client.lastHeard > kIdleLimit) {
                closeFd(client.fd);
            }
        }
        std::erase_if(clients, [](const Client& client) { return client.fd < 0; });
        if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
            accept(clients);
        }
    }
    for (Client& client : clients) {
        closeFd(client.fd);
    }
}

void ControlServer::accept(std::vector<Client>& clients) {
    int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
        return;
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    // Connections over the limit are accepted and then closed; left in the queue, they would make
    // poll return at once every time.
    if (clients.size() >= kMaxClients ||
        ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof peer || peer.uid != ::getuid()) {
        closeFd(connection);
        return;
    }
    // Answers are sent whole; a client that stops reading is dropped.
    const int flags = ::fcntl(connection, F_GETFL);
    ::fcntl(connection, F_SETFL, flags & ~O_NONBLOCK);
    // Whole seconds: 2000 / 1000 = 2. A send blocked that long fails and the client is dropped, so
    // one that does not read cannot hold the thread forever.
    const timeval timeout{kSendTimeoutMs / 1000, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    clients.push_back({connection, {}, std::chrono::steady_clock::now()});
}

bool ControlServer::serve(Client& client) {
    char buffer[4096];
    ssize_t n;
    do {
        n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // Zero means the peer has closed, which ends the client; having nothing to read just now does
    // not.
    if (n <= 0) {
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    client.pending.append(buffer, static_cast<std::size_t>(n));
    // One read may bring several lines or only part of one. Complete lines are answered in order,
    // and the rest waits in pending.
    for (;;) {
        const std::size_t end = client.pending.find('\n');
        if (end == std::string::npos) {
            break;
        }
        if (end > kMaxLine) {
            writeAll(client.fd, "error request line too long\n");
            return false;
        }
        std::string_view line(client.pending.data(), end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The line is a view into pending, so it may be erased only after the handler has
        // returned.
        if (!writeAll(client.fd, handler_(line) + "\n")) {
            return false;
        }
        client.pending.erase(0, end + 1);
    }
    // Also limits a line whose end has not come yet, so pending cannot grow without bound.
    if (client.pending.size() > kMaxLine) {
        writeAll(client.fd, "error request line too long\n");
        return false;
    }
    return true;
}

}  // namespace tavrinex::hidserv
