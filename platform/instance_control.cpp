/*
 * Finds and messages the running instance, and provides named semaphores for a companion program.
 * claimInstance tries the lock and, while another process holds it, sends eight bytes through
 * NotifyInstance to the socket named after the holder's process id. In that process the
 * InstanceListener thread accepts the connection, checks the peer's user id, runs the receiver and
 * answers with one byte, which ends the sender's wait. Separately, createNamedEvents makes the
 * semaphores and installs signal handlers that unlink them by paths prepared beforehand; a shared
 * counter tells the handler whether a set is live.
 */
#include "platform/instance_control.h"

#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/diagnostics.h"
#include "platform/ini_document.h"
#include "platform/launcher.h"
#include "platform/paths.h"

namespace tavrinex::platform {
namespace {

// A message on the socket: message and wParam, little-endian.
constexpr std::size_t kMessageSize = 8;

// Lowest byte first: 0x01020304 is stored as 04 03 02 01. getU32 must mirror this order.
void putU32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t getU32(const std::uint8_t* in) {
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

bool socketAddress(const std::filesystem::path& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The terminating zero must fit as well, so a path as long as sun_path is refused rather than
    // cut. An empty path, as instanceSocketPath gives without a runtime folder, is refused here
    // too.
    if (text.empty() || text.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Reads exactly `size` bytes within one second.
bool readAll(int fd, std::uint8_t* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 1000) <= 0) {
            return false;
        }
        // A stream socket may deliver the bytes in pieces, so each read continues after those
        // already there. Zero means the peer closed early and counts as failure.
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

InstanceSwitches parseInstanceSwitches(const std::vector<std::string>& arguments) {
    InstanceSwitches switches;
    for (const std::string& argument : arguments) {
        if (equalsIgnoreCase(argument, "/Kill")) {
            switches.kill = true;
        } else if (equalsIgnoreCase(argument, "/Start")) {
            switches.start = true;
        }
    }
    return switches;
}

// Sender and listener both derive the name here, so they meet without further agreement: process
// 4321 listens on tavrinex-4321.socket.
std::filesystem::path instanceSocketPath(pid_t pid) {
    const std::optional<std::filesystem::path> folder = runtimeFolder();
    if (!folder) {
        return {};
    }
    return *folder / ("tavrinex-" + std::to_string(pid) + ".socket");
}

bool NotifyInstance(pid_t pid, std::uint32_t message, std::uint32_t wParam) {
    sockaddr_un address{};
    if (pid <= 0 || !socketAddress(instanceSocketPath(pid), address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    std::array<std::uint8_t, kMessageSize> bytes{};
    putU32(bytes.data(), message);
    putU32(bytes.data() + 4, wParam);
    // MSG_NOSIGNAL turns a peer that has closed into a failed send; without it SIGPIPE could end
    // this process.
    bool sent =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    if (sent) {
        // Wait for the listener's one-byte acknowledgement: the message has
        // been handed over when this returns.
        std::uint8_t ack = 0;
        sent = readAll(fd, &ack, 1);
    }
    ::close(fd);
    return sent;
}

InstanceClaimResult claimInstance(std::uint32_t message, std::uint32_t wParam,
                                  std::chrono::milliseconds patience) {
    // The steady clock keeps the waiting time right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        InstanceClaimResult claim;
        claim.lock = acquireInstanceLock();
        if (claim.lock.state == InstanceLockState::Acquired) {
            claim.outcome = InstanceClaim::Acquired;
            return claim;
        }
        if (claim.lock.state == InstanceLockState::Unavailable) {
            claim.outcome = InstanceClaim::Unavailable;
            return claim;
        }
        // The id is read afresh on each round, as the holder may have changed. 0 means none is
        // recorded yet, so the round counts as undelivered and is repeated.
        claim.holder = instanceLockHolder();
        if (claim.holder != 0 && NotifyInstance(claim.holder, message, wParam)) {
            claim.outcome = InstanceClaim::Delivered;
            return claim;
        }
        // Checked after an attempt, so even a patience of zero tries once. With 120 ms and instant
        // attempts, the tries fall at about 0, 50, 100 and 150 ms, and the last one gives
        // Unreachable.
        if (std::chrono::steady_clock::now() >= deadline) {
            claim.outcome = InstanceClaim::Unreachable;
            return claim;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Shared by the listener and its thread. The fields are set before the thread starts and stay as
// they are until it has been joined, so they need no lock.
struct InstanceListener::State {
    int fd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::filesystem::path path;
    Receiver receive;
    std::thread thread;

    void run() {
        for (;;) {
            std::array<pollfd, 2> waiting{{{fd, POLLIN, 0}, {wakeRead, POLLIN, 0}}};
            if (::poll(waiting.data(), waiting.size(), -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            // The wake pipe is looked at before the socket, so a stop wins over connections still
            // queued.
            if (waiting[1].revents != 0) {
                return;
            }
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            ucred peer{};
            socklen_t length = sizeof peer;
            std::array<std::uint8_t, kMessageSize> bytes{};
            // The kernel supplies the peer's user id, so the sender cannot simply claim one. A
            // connection of another user, or a message that is not complete, is closed without an
            // acknowledgement.
            if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
                peer.uid == ::getuid() && readAll(client, bytes.data(), bytes.size())) {
                // Runs before the acknowledgement, so the sender knows the message was handed
                // over. The receiver should return quickly: the sender waits only one second for
                // that byte, and further connections wait meanwhile.
                receive(getU32(bytes.data()), getU32(bytes.data() + 4));
                const std::uint8_t ack = 1;
                (void)::send(client, &ack, 1, MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }
};

std::unique_ptr<InstanceListener> InstanceListener::start(Receiver receive) {
    auto state = std::make_unique<State>();
    state->path = instanceSocketPath(::getpid());
    sockaddr_un address{};
    if (!socketAddress(state->path, address)) {
        return nullptr;
    }
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return nullptr;
    }
    state->wakeRead = pipe[0];
    state->wakeWrite = pipe[1];
    state->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(state->path.c_str());  // left by a process of the same id that died
    // bind creates the socket file under this mask, which leaves group and others no access from
    // the first moment. The mask belongs to the whole process, so it is put back right after.
    const mode_t old = ::umask(0077);
    const bool bound =
        state->fd >= 0 &&
        ::bind(state->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(old);
    if (!bound || ::listen(state->fd, 8) != 0) {
        if (state->fd >= 0) {
            ::close(state->fd);
        }
        ::close(state->wakeRead);
        ::close(state->wakeWrite);
        return nullptr;
    }
    state->receive = std::move(receive);
    // The thread keeps a plain pointer: moving the unique_ptr does not move the State, and the
    // destructor joins before the State is freed.
    State* raw = state.get();
    state->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<InstanceListener>(new InstanceListener(std::move(state)));
}

InstanceListener::InstanceListener(std::unique_ptr<State> state) : state_(std::move(state)) {}

InstanceListener::~InstanceListener() {
    // The listening thread waits on the pipe as well as the socket; an
    // interrupted write is tried again, as the join waits for the thread.
    const std::uint8_t wake = 1;
    ssize_t written = -1;
    do {
        written = ::write(state_->wakeWrite, &wake, 1);
    } while (written < 0 && errno == EINTR);
    if (written != 1) {
        diagnose(std::string("instance listener: cannot wake its thread: ") + std::strerror(errno));
    }
    // The descriptors are closed only after the join, since the thread still polls them until then
    // and a closed number could be reused for something else.
    state_->thread.join();
    ::close(state_->fd);
    ::close(state_->wakeRead);
    ::close(state_->wakeWrite);
    ::unlink(state_->path.c_str());
}

// At least two digits: 7 gives Tavrinex_Event_Main_07, 212 gives Tavrinex_Event_Main_212.
std::string namedEventName(int number) {
    char name[64];
    std::snprintf(name, sizeof name, "%sMain_%02d", "Tavrinex_Event_", number);
    return name;
}

std::string namedEventObjectName(int number) {
    return "/" + namedEventName(number) + "." + std::to_string(::getuid());
}

namespace {

constexpr int kNamedEventCount = 212;

// What a signal handler may do: unlink files by names made beforehand. The
// system keeps a named semaphore "/NAME" as the file /dev/shm/sem.NAME.
struct SemaphoreFiles {
    // The longest path takes 47 characters, with a three-digit number and a ten-digit user id, so
    // 96 leaves room.
    std::array<std::array<char, 96>, kNamedEventCount> paths{};
    std::atomic<int> liveSets{0};
};
SemaphoreFiles& semaphoreFiles() {
    static SemaphoreFiles files;
    return files;
}

// Sticks to calls allowed in a signal handler. The static it uses was built before the handler was
// installed, so no initialisation happens here. The raised signal stays blocked until this handler
// returns and then takes its default action.
void removeNamedEventsAndEnd(int signal) {
    SemaphoreFiles& files = semaphoreFiles();
    if (files.liveSets.load() > 0) {
        for (const auto& path : files.paths) {
            ::unlink(path.data());
        }
    }
    // End as the signal would have ended the process.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

void removeNamedEventsOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        SemaphoreFiles& files = semaphoreFiles();
        for (int number = 1; number <= kNamedEventCount; ++number) {
            // The + 1 skips the leading slash: for number 7 and user 1000 the path is
            // /dev/shm/sem.Tavrinex_Event_Main_07.1000.
            std::snprintf(files.paths[number - 1].data(), files.paths[number - 1].size(),
                          "/dev/shm/sem.%s", namedEventObjectName(number).c_str() + 1);
        }
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction current {};
            // A handler someone else set stays.
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
                struct sigaction cleanup {};
                cleanup.sa_handler = removeNamedEventsAndEnd;
                sigemptyset(&cleanup.sa_mask);
                cleanup.sa_flags = SA_RESETHAND;
                ::sigaction(signal, &cleanup, nullptr);
            }
        }
    });
}

}  // namespace

std::vector<std::shared_ptr<void>> createNamedEvents() {
    removeNamedEventsOnSignals();
    SemaphoreFiles& files = semaphoreFiles();
    // Counted before the first semaphore exists, so a signal during the loop still removes those
    // already made.
    ++files.liveSets;
    // One release of the whole set tells the signal handler it is gone.
    const std::shared_ptr<void> set(nullptr, [&files](void*) { --files.liveSets; });
    std::vector<std::shared_ptr<void>> events;
    for (int number = 1; number <= kNamedEventCount; ++number) {
        const std::string name = namedEventObjectName(number);
        ::sem_unlink(name.c_str());  // left by a run of ours that was killed
        // O_EXCL makes the call fail rather than adopt an existing semaphore. The initial count of
        // 0 makes a wait block until someone posts.
        sem_t* semaphore = ::sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0);
        if (semaphore == SEM_FAILED) {
            // The null handle keeps positions aligned: event number n is at index n - 1 even after
            // failures.
            events.push_back(nullptr);
            continue;
        }
        // Each deleter holds a copy of set, so liveSets drops only when the last handle is gone.
        // If no semaphore could be created, it drops as this function returns.
        events.push_back(std::shared_ptr<void>(semaphore, [name, set](void* handle) {
            ::sem_close(static_cast<sem_t*>(handle));
            ::sem_unlink(name.c_str());
        }));
    }
    return events;
}

// access checks with the real user id; an empty path means no companion.
bool companionPresent(const std::filesystem::path& program) {
    return !program.empty() && ::access(program.c_str(), X_OK) == 0;
}

void startCompanion(const std::filesystem::path& program) {
    if (companionPresent(program)) {
        startProgram(program.string(), {});
    }
}

}  // namespace tavrinex::platform
