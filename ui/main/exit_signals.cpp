/*
 * Turns termination signals into a Qt signal emitted from the event loop. install() makes a socket
 * pair and sets the handler, the handler writes one byte into end 0, and a notifier on end 1 wakes
 * readSignals(), which emits exitRequested(). The pair is file-wide because a signal handler gets
 * no object pointer, so it serves one installed object at a time.
 */
#include "ui/main/exit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tavrinex::ui {
namespace {

// The pipe's two ends; the handler may only write to the first.
int signalPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// write() can change errno, and the signal may land between another call's failure and the check
// of errno, so the old value is put back.
void onSignal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request to exit.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &number, 1);
    errno = saved;
}

}  // namespace

ExitSignals::ExitSignals(QObject* parent) : QObject(parent) {}

ExitSignals::~ExitSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    // Default actions return before the ends close, so that no handler is left to write to a
    // closed descriptor.
    for (int signal : kSignals) {
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(signal, &standard, nullptr);
    }
    notifier_.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

bool ExitSignals::install() {
    if (notifier_ != nullptr) {
        return true;
    }
    // Non-blocking at both ends: the handler must not stall on a full buffer, and the read loop
    // must stop once the buffer is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readSignals(); });
    for (int signal : kSignals) {
        struct sigaction request {};
        request.sa_handler = onSignal;
        sigemptyset(&request.sa_mask);
        request.sa_flags = SA_RESTART;
        ::sigaction(signal, &request, nullptr);
    }
    return true;
}

void ExitSignals::readSignals() {
    unsigned char numbers[16];
    ssize_t count = 0;
    // One wake-up can cover several bytes: SIGINT then SIGTERM gives exitRequested(2), then
    // exitRequested(15).
    while ((count = ::read(signalPipe[1], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            emit exitRequested(numbers[i]);
        }
    }
}

}  // namespace tavrinex::ui
