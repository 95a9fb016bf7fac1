// Preloaded into the programs the kernel stage runs: when one of them dies
// of a fault, it prints its call stack to stderr before it ends, as lines
//   crash-frame <module path> 0x<offset in the module>
// which scripts/test-kernel turns into function, file and line on the host
// (the test machine has no debugger). The signal is raised again after, so
// the exit status stays what the fault makes it.
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

void writeText(const char* text) {
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

void onFault(int signal) {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    char line[512];
    std::snprintf(line, sizeof line, "crash-trace: signal %d, %d frames\n", signal, count);
    writeText(line);
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        // The return address points past the call; one byte back is inside it.
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]) - (i > 0 ? 1 : 0);
        if (::dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname != nullptr) {
            std::snprintf(line, sizeof line, "crash-frame %s 0x%lx\n", info.dli_fname,
                          static_cast<unsigned long>(
                              address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
        } else {
            std::snprintf(line, sizeof line, "crash-frame ? 0x%lx\n",
                          static_cast<unsigned long>(address));
        }
        writeText(line);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

[[gnu::constructor]] void installCrashTrace() {
    // backtrace() loads libgcc on its first call; that must not happen
    // inside the handler.
    void* warm[1];
    ::backtrace(warm, 1);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        std::signal(signal, onFault);
    }
}

}  // namespace
