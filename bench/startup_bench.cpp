// What a person waits for when the utility starts, as whole processes on the
// virtual keyboard, against a bare Qt Widgets program (`bare_qt_window`);
// the two run in turn (interleaved pairs), and each reports its own moment:
// - StartToReady: start until the window is ready in the tray (tray icon
//   made; the utility started with "/Start"), against the bare program's
//   event loop running;
// - StartToPainted: start until the shown window painted its first frame
//   with its skin, against the bare dialog's first frame;
// - TrayMemory: resident memory once ready in the tray (after a second to
//   settle), against the bare program's.
// Each runs on the offscreen platform and, where Xvfb is installed, under a
// private Xvfb. Counters: min and median of each program and of the ratio.
// Goals: ratio at most 2 (stretch 1.5); tray memory at most 40 MB.
//
// TAVRINEX_BENCH_BIN=<folder> measures the programs of another build.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

fs::path binFolder() {
    const char* other = std::getenv("TAVRINEX_BENCH_BIN");
    return other != nullptr && *other ? fs::path(other) : fs::path(TAVRINEX_BIN_DIR);
}

// A running program whose stdout is read for its marks.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawnWithPipe(const fs::path& program, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    child.out = pipeEnds[0];
    return child;
}

// The moment named `mark` the program wrote, or nothing when it ended
// without writing it.
std::optional<long long> readMark(int out, const std::string& mark) {
    std::string text;
    char buffer[256];
    for (;;) {
        const std::size_t line = text.find('\n');
        if (line != std::string::npos) {
            const std::string first = text.substr(0, line);
            text.erase(0, line + 1);
            if (first.rfind(mark + " ", 0) == 0) {
                return std::stoll(first.substr(mark.size() + 1));
            }
            continue;
        }
        const ssize_t got = read(out, buffer, sizeof buffer);
        if (got <= 0) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

void finish(Child& child, bool terminate) {
    if (terminate && child.pid > 0) {
        kill(child.pid, SIGTERM);
    }
    if (child.out >= 0) {
        close(child.out);
    }
    int status = 0;
    if (child.pid > 0) {
        waitpid(child.pid, &status, 0);
    }
}

// Milliseconds from start to the program's mark, −1 when it never came.
double timeToMark(const fs::path& program, const std::vector<std::string>& arguments,
                  const std::string& mark) {
    const long long start = monotonicNs();
    Child child = spawnWithPipe(program, arguments);
    const std::optional<long long> at = readMark(child.out, mark);
    finish(child, false);
    return at ? static_cast<double>(*at - start) / 1e6 : -1.0;
}

// Resident and anonymous resident memory in MB, from /proc.
std::pair<double, double> residentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double rss = 0;
    double anon = 0;
    while (status >> key) {
        long value = 0;
        if (key == "VmRSS:" && status >> value) {
            rss = static_cast<double>(value) / 1024.0;
        } else if (key == "RssAnon:" && status >> value) {
            anon = static_cast<double>(value) / 1024.0;
        }
    }
    return {rss, anon};
}

// A private home and runtime folder, a keyboard, and no session bus (a bus
// would add the same cost to every start, and an autolaunched one outlives
// the run).
class Environment {
  public:
    Environment() {
        home_ = fs::temp_directory_path() / ("tavrinex-bench-" + std::to_string(getpid()));
        fs::create_directories(home_ / "runtime");
        fs::permissions(home_ / "runtime", fs::perms::owner_all);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home_ / "runtime").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (home_ / "state").c_str(), 1);
        setenv("HIDSERV_BACKEND", "virtual", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavrinex-bench-bus", 1);
        setenv("LANG", "C", 1);
    }
    ~Environment() {
        stopXvfb();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    // False when the platform cannot be had (no Xvfb).
    bool usePlatform(bool xvfb) {
        if (!xvfb) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            return true;
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return startXvfb();
    }

  private:
    bool startXvfb() {
        if (xvfb_ > 0) {
            return true;
        }
        const fs::path server = "/usr/bin/Xvfb";
        if (!fs::exists(server)) {
            return false;
        }
        for (int display = 91; display < 120; ++display) {
            const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(display);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(display) + "-lock")) {
                continue;
            }
            const std::string name = ":" + std::to_string(display);
            Child child =
                spawnWithPipe(server, {name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
            close(child.out);
            for (int wait = 0; wait < 100 && !fs::exists(socket); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!fs::exists(socket)) {
                kill(child.pid, SIGTERM);
                waitpid(child.pid, nullptr, 0);
                continue;
            }
            xvfb_ = child.pid;
            setenv("DISPLAY", name.c_str(), 1);
            return true;
        }
        return false;
    }
    void stopXvfb() {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            waitpid(xvfb_, nullptr, 0);
            xvfb_ = -1;
        }
    }

    fs::path home_;
    pid_t xvfb_ = -1;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

void report(benchmark::State& state, const std::vector<double>& bare,
            const std::vector<double>& utility, const char* unit) {
    std::vector<double> ratio;
    for (std::size_t i = 0; i < bare.size() && i < utility.size(); ++i) {
        ratio.push_back(bare[i] > 0 ? utility[i] / bare[i] : 0);
    }
    const auto least = [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
    };
    state.counters[std::string("bare_min_") + unit] = least(bare);
    state.counters[std::string("bare_median_") + unit] = median(bare);
    state.counters[std::string("tavrinex_min_") + unit] = least(utility);
    state.counters[std::string("tavrinex_median_") + unit] = median(utility);
    state.counters["ratio_min"] = least(ratio);
    state.counters["ratio_median"] = median(ratio);
}

// The state file of the virtual keyboard is made by the first start; that
// start is not counted.
void warmUp(const fs::path& bin) {
    setenv("TAVRINEX_EXIT_WHEN_READY", "1", 1);
    (void)timeToMark(bin / "tavrinex", {"/Start"}, "ready");
}

void BM_StartToMark(benchmark::State& state, bool xvfb, bool painted) {
    Environment environment;
    if (!environment.usePlatform(xvfb)) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    const fs::path bin = binFolder();
    warmUp(bin);
    // "painted": the utility opens its window once the keyboard is there.
    setenv("TAVRINEX_EXIT_WHEN_READY", painted ? "painted" : "1", 1);
    const std::vector<std::string> arguments =
        painted ? std::vector<std::string>{} : std::vector<std::string>{"/Start"};
    const std::string mark = painted ? "painted" : "ready";
    std::vector<double> bare;
    std::vector<double> utility;
    for (auto _ : state) {
        const double b = timeToMark(bin / "bare_qt_window", {}, mark);
        const double u = timeToMark(bin / "tavrinex", arguments, mark);
        if (b < 0 || u < 0) {
            state.SkipWithError("a program ended without its mark");
            return;
        }
        bare.push_back(b);
        utility.push_back(u);
        state.SetIterationTime((b + u) / 1000.0);
    }
    report(state, bare, utility, "ms");
}

void BM_TrayMemory(benchmark::State& state, bool xvfb) {
    Environment environment;
    if (!environment.usePlatform(xvfb)) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    const fs::path bin = binFolder();
    warmUp(bin);
    setenv("TAVRINEX_EXIT_WHEN_READY", "report", 1);
    std::vector<double> rss;
    std::vector<double> anon;
    for (auto _ : state) {
        Child child = spawnWithPipe(bin / "tavrinex", {"/Start"});
        if (!readMark(child.out, "ready")) {
            finish(child, true);
            state.SkipWithError("the utility ended without being ready");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto [resident, anonymous] = residentMb(child.pid);
        rss.push_back(resident);
        anon.push_back(anonymous);
        finish(child, true);
        state.SetIterationTime(1.0);
    }
    state.counters["rss_median_mb"] = median(rss);
    state.counters["anon_median_mb"] = median(anon);
}

BENCHMARK_CAPTURE(BM_StartToMark, ready_offscreen, false, false)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToMark, ready_xvfb, true, false)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToMark, painted_offscreen, false, true)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartToMark, painted_xvfb, true, true)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrayMemory, offscreen, false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TrayMemory, xvfb, true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
