// A whole configuration write through the full stack — command set,
// transport, the HID service library and the virtual keyboard answering
// after 1 ms per report, like a 1 kHz USB endpoint: the full macro area
// (255 × 128 bytes) and one key table between BeginDeviceWrite and
// EndDeviceWrite. The floor is one millisecond per report plus the fixed
// 10 ms pause before EndDeviceWrite; the ratio shows the software's own
// overhead on top of it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "device/command_set.h"
#include "device/device_events.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"

namespace {

using namespace tavrinex::device;

constexpr double kLatencyMs = 1.0;
constexpr double kFixedPauseMs = 10.0;

bool bindVirtualKeyboard() {
    static bool bound = [] {
        // A private state file and runtime folder: never the person's own
        // virtual keyboard.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("tavrinex-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "runtime");
        std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
        ::setenv("HIDSERV_BACKEND", "virtual", 1);
        ::setenv("HIDSERV_VIRTUAL_LATENCY_US", "1000", 1);
        ::setenv("HIDSERV_VIRTUAL_STATE", (folder / "state").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        if (bindHidServ(hidServLibraryPath(TAVRINEX_BIN_DIR)).result != BindResult::Bound) {
            return false;
        }
        SubscribeControl();
        return true;
    }();
    return bound;
}

void BM_ConfigurationWrite(benchmark::State& state) {
    if (!bindVirtualKeyboard()) {
        state.SkipWithError("libhidserv.so could not be bound");
        return;
    }
    auto clearLog = reinterpret_cast<decltype(&HidServVirtual_ClearLog)>(
        hidServSymbol("HidServVirtual_ClearLog"));
    auto reportCount = reinterpret_cast<decltype(&HidServVirtual_OutputReportCount)>(
        hidServSymbol("HidServVirtual_OutputReportCount"));
    std::vector<std::uint8_t> macros(255 * 128);
    for (std::size_t i = 0; i < macros.size(); ++i) {
        macros[i] = static_cast<std::uint8_t>(i);
    }
    KeyTable table{};
    double reports = 0;
    double wallMs = 0;
    for (auto _ : state) {
        clearLog();
        const auto start = std::chrono::steady_clock::now();
        const bool ok = BeginDeviceWrite() == CommandResult::Ok &&
                        WriteMacroArea(macros) == CommandResult::Ok &&
                        WriteKeyTableBlock(table, 0) == CommandResult::Ok &&
                        EndDeviceWrite() == CommandResult::Ok;
        const auto end = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("the keyboard refused the write");
            return;
        }
        reports = reportCount();
        wallMs = std::chrono::duration<double, std::milli>(end - start).count();
        state.SetIterationTime(wallMs / 1000.0);
    }
    const double floorMs = reports * kLatencyMs + kFixedPauseMs;
    state.counters["reports"] = reports;
    state.counters["wall_ms"] = wallMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = wallMs / floorMs;
    std::printf("configuration write: %.0f reports, %.1f ms, floor %.1f ms, ratio %.4f\n", reports,
                wallMs, floorMs, wallMs / floorMs);
}
BENCHMARK(BM_ConfigurationWrite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
