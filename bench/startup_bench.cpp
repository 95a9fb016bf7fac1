// Start of the utility until its window is ready (tray icon created), as a
// whole process on the offscreen platform and the virtual keyboard, against
// a bare Qt Widgets program on the same platform; the two run in turn. The
// goal: at most twice the bare program (counter "ratio").
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

double runMs(const std::string& program) {
    std::string word = program;
    char* argv[] = {word.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_StartToReady(benchmark::State& state) {
    const std::filesystem::path bin = TAVRINEX_BIN_DIR;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("tavrinex-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HIDSERV_BACKEND", "virtual", 1);
    setenv("TAVRINEX_EXIT_WHEN_READY", "1", 1);
    double bare = 0;
    double utility = 0;
    for (auto _ : state) {
        const double b = runMs((bin / "bare_qt_window").string());
        const double u = runMs((bin / "tavrinex").string());
        bare += b;
        utility += u;
        state.SetIterationTime((b + u) / 1000.0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare / n;
    state.counters["tavrinex_ms"] = utility / n;
    state.counters["ratio"] = utility / bare;
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_StartToReady)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
