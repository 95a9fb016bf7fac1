#include "platform/diagnostics.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace tavrinex::platform {

namespace {

std::mutex g_sinkMutex;
DiagnosticSink g_sink;
std::atomic<bool> g_enabled{false};

}  // namespace

void setDiagnosticSink(DiagnosticSink sink) {
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
    g_enabled.store(static_cast<bool>(g_sink));
}

bool diagnosticsEnabled() {
    return g_enabled.load();
}

void diagnose(std::string_view line) {
    if (!g_enabled.load()) {
        return;
    }
    // Held while the sink runs: lines of several threads never interleave,
    // and a sink being replaced is not called any more once that returns.
    std::lock_guard lock(g_sinkMutex);
    if (g_sink) {
        g_sink(line);
    }
}

bool diagnosticsRequested(bool verbose) {
    if (verbose) {
        return true;
    }
    const char* level = std::getenv("HIDSERV_DEBUG");
    return level != nullptr && std::atoi(level) > 0;
}

}  // namespace tavrinex::platform
