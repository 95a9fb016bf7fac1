/*
 * Writes a timestamped line to stdout when the window reaches a start-up moment and, except in
 * report mode, then ends the program. The constructor arms a single watcher: a 1 ms poll for tray
 * readiness, or an event filter for the first visible paint. Either one leads to writeMark once.
 */
#include "ui/main/startup_marks.h"

#include <unistd.h>
#include <QEvent>
#include <QMetaObject>

#include <cstdio>
#include <ctime>

#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {
namespace {

void writeMark(const char* moment) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    // Seconds are widened before the multiplication so a 32-bit time_t cannot overflow: 12 s and 5
    // ns give 12000000005. A longer moment name must still fit the 64 bytes, because length counts
    // the untruncated text.
    const int length =
        std::snprintf(line, sizeof line, "%s %lld\n", moment,
                      static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (length > 0) {
        // One write, unbuffered: the reader takes the time from the line,
        // not from when it arrives.
        (void)!::write(STDOUT_FILENO, line, static_cast<std::size_t>(length));
    }
}

}  // namespace

StartupMarks::Mode StartupMarks::modeFromEnvironment() {
    const QByteArray value = qgetenv("TAVRINEX_EXIT_WHEN_READY");
    if (value == "1") {
        return Mode::ExitWhenReady;
    }
    if (value == "painted") {
        return Mode::ExitWhenPainted;
    }
    if (value == "report") {
        return Mode::ReportReady;
    }
    // An unset variable or any other value leaves the marks off.
    return Mode::None;
}

StartupMarks::StartupMarks(CTavrinexDlg& window, Mode mode) : window_(window), mode_(mode) {
    if (mode_ == Mode::None) {
        return;
    }
    if (mode_ == Mode::ExitWhenPainted) {
        window_.installEventFilter(this);
        return;
    }
    connect(&readyPoll_, &QTimer::timeout, this, [this] { checkReady(); });
    readyPoll_.start(1);
}

void StartupMarks::checkReady() {
    if (!window_.trayReady()) {
        return;
    }
    // Stopped first, so report mode, which runs on, writes one mark.
    readyPoll_.stop();
    writeMark("ready");
    if (mode_ == Mode::ExitWhenReady) {
        window_.exitApplication();
    }
}

bool StartupMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Paint && !paintSeen_ &&
        window_.isVisible()) {
        paintSeen_ = true;
        // The window's children paint in the same pass, after the window:
        // the frame is whole once the event loop comes back.
        QMetaObject::invokeMethod(
            this, [this] { framePainted(); }, Qt::QueuedConnection);
    }
    // The base filter returns false, so the window still gets its paint event.
    return QObject::eventFilter(watched, event);
}

void StartupMarks::framePainted() {
    writeMark("painted");
    window_.exitApplication();
}

}  // namespace tavrinex::ui
