// The device link through the full stack — command set, transport, the HID
// service library and the virtual keyboard answering after 1 ms per report,
// like a 1 kHz USB endpoint.
//
// A whole configuration write: the full macro area (255 × 128 bytes) and
// one key table between BeginDeviceWrite and EndDeviceWrite. The floor is
// one millisecond per report plus the fixed 10 ms pause before
// EndDeviceWrite; the ratio shows the software's own overhead on top of it.
//
// Painting five keys by a drag: written key by key as they are crossed, or
// together when the stroke ends.
//
// The read commands of tavrinexctl (info, keys, lighting show) on a
// keyboard whose macro area is full, run as the tool runs them (the
// process's profile cache cleared, as in a new process): the reports each
// sends against the fewest it needs for what it prints.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_shared.h"
#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/keyboard_session.h"
#include "device/command_set.h"
#include "device/device_events.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "model/key_function.h"
#include "model/little_endian.h"
#include "model/macro.h"
#include "model/macro_area.h"

namespace {

using namespace tavrinex::device;

constexpr double kLatencyMs = 1.0;
constexpr double kFixedPauseMs = 10.0;
constexpr std::size_t kChunk = 56;

double chunks(std::size_t bytes) {
    return static_cast<double>((bytes + kChunk - 1) / kChunk);
}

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
        ::setenv("HOME", folder.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        if (bindHidServ(hidServLibraryPath(TAVRINEX_BIN_DIR)).result != BindResult::Bound) {
            return false;
        }
        SubscribeControl();
        return true;
    }();
    return bound;
}

// The virtual keyboard's log of the reports it was sent: emptied before a
// measured edit, counted after it.
struct ReportLog {
    decltype(&HidServVirtual_ClearLog) clear;
    decltype(&HidServVirtual_OutputReportCount) count;
};

ReportLog reportLog() {
    return {reinterpret_cast<decltype(&HidServVirtual_ClearLog)>(
                hidServSymbol("HidServVirtual_ClearLog")),
            reinterpret_cast<decltype(&HidServVirtual_OutputReportCount)>(
                hidServSymbol("HidServVirtual_OutputReportCount"))};
}

void BM_ConfigurationWrite(benchmark::State& state) {
    if (!bindVirtualKeyboard()) {
        state.SkipWithError("libhidserv.so could not be bound");
        return;
    }
    const ReportLog log = reportLog();
    std::vector<std::uint8_t> macros(255 * 128);
    for (std::size_t i = 0; i < macros.size(); ++i) {
        macros[i] = static_cast<std::uint8_t>(i);
    }
    KeyTable table{};
    double reports = 0;
    double wallMs = 0;
    for (auto _ : state) {
        log.clear();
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
        reports = log.count();
        wallMs = std::chrono::duration<double, std::milli>(end - start).count();
        state.SetIterationTime(wallMs / 1000.0);
    }
    const double floorMs = reports * kLatencyMs + kFixedPauseMs;
    // Begin, the area and the table in chunks of 56 bytes, End.
    const double fewest = 1 + chunks(macros.size()) + chunks(kKeyTableSize) + 1;
    state.counters["reports"] = reports;
    state.counters["min_reports"] = fewest;
    state.counters["wall_ms"] = wallMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = wallMs / floorMs;
    std::printf("configuration write: %.0f reports, %.1f ms, floor %.1f ms, ratio %.4f\n", reports,
                wallMs, floorMs, wallMs / floorMs);
}
BENCHMARK(BM_ConfigurationWrite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Painting five neighbouring keys (Q to T) by dragging across them: each
// key written as it is crossed (a write sequence per key, as a click
// writes one), against the five written together when the stroke ends.
// Both run on the window thread; the figures are the whole cost and the
// longest single stall.
void BM_PaintFiveKeys(benchmark::State& state, bool together) {
    if (!bindVirtualKeyboard()) {
        state.SkipWithError("libhidserv.so could not be bound");
        return;
    }
    const ReportLog log = reportLog();
    const std::vector<int> leds{43, 44, 45, 46, 47};
    double reports = 0;
    double wallMs = 0;
    double longestMs = 0;
    for (auto _ : state) {
        log.clear();
        longestMs = 0;
        const auto start = std::chrono::steady_clock::now();
        if (together) {
            for (const int led : leds) {
                tavrinex::lighting::lightingState().keyColours.setColour(0, led, 0x00FF00);
            }
            static_cast<void>(tavrinex::lighting::SendKeyColours(0, leds));
        } else {
            for (const int led : leds) {
                const auto keyStart = std::chrono::steady_clock::now();
                tavrinex::lighting::SendKeyColour(led, 0x00FF00);
                longestMs = std::max(longestMs, std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - keyStart)
                                                    .count());
            }
        }
        const auto end = std::chrono::steady_clock::now();
        reports = log.count();
        wallMs = std::chrono::duration<double, std::milli>(end - start).count();
        longestMs = together ? wallMs : longestMs;
        state.SetIterationTime(wallMs / 1000.0);
    }
    state.counters["reports"] = reports;
    state.counters["wall_ms"] = wallMs;
    state.counters["longest_stall_ms"] = longestMs;
    std::printf("paint five keys %s: %.0f reports, %.1f ms, longest stall %.1f ms\n",
                together ? "at the release" : "key by key", reports, wallMs, longestMs);
}
BENCHMARK_CAPTURE(BM_PaintFiveKeys, key_by_key, false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintFiveKeys, at_the_release, true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The keyboard for the read commands: a macro area filled to the last of
// its 255 × 128 bytes by 20 named macros, five of them played by G1–G5 of
// profile 0. Returns the area.
std::vector<std::uint8_t> seedFullKeyboard() {
    auto writeArea = reinterpret_cast<decltype(&HidServVirtual_WriteArea)>(
        hidServSymbol("HidServVirtual_WriteArea"));
    auto readArea = reinterpret_cast<decltype(&HidServVirtual_ReadArea)>(
        hidServSymbol("HidServVirtual_ReadArea"));
    constexpr std::size_t kMacros = 20;
    constexpr std::size_t kArea = 255 * 128;
    std::vector<tavrinex::model::MacroRecord> macros(kMacros);
    for (std::size_t i = 0; i < kMacros; ++i) {
        const std::string name = "Macro " + std::to_string(10 + i);
        macros[i].name.assign(name.begin(), name.end());
        macros[i].macroId = static_cast<std::uint16_t>(i + 1);
    }
    // Events of four bytes each until the area is full.
    std::size_t room = kArea - tavrinex::model::macroAreaSize(macros).withNames;
    for (std::size_t i = 0; room >= 4; ++i, room -= 4) {
        macros[i % kMacros].events.push_back({10, 0x01E, static_cast<std::uint16_t>(i % 2)});
    }
    std::vector<std::uint8_t> area(tavrinex::model::macroAreaSize(macros).withNames);
    tavrinex::model::encodeMacroArea(macros, area, true);
    writeArea(HIDSERV_AREA_MACROS, 0, area.data(), static_cast<std::uint32_t>(area.size()));

    KeyTable defaults{};
    readArea(HIDSERV_AREA_DEFAULT_KEYS, defaults.data(), defaults.size());
    KeyTable table = defaults;
    for (std::size_t i = 0; i < tavrinex::model::kKeyPositions; ++i) {
        const tavrinex::model::KeySlot slot = tavrinex::model::slotFromKeyCode(
            tavrinex::model::keyCodeFromAction(tavrinex::model::actionAt(defaults, i)));
        if (slot >= tavrinex::model::kGKeySlotA && slot < tavrinex::model::kGKeySlotA + 5) {
            const auto position =
                static_cast<std::uint8_t>((slot - tavrinex::model::kGKeySlotA) * 4);
            tavrinex::model::setActionAt(table, i, {5, 1, position});
        }
    }
    writeArea(HIDSERV_AREA_KEY_TABLES, 0, table.data(), table.size());
    return area;
}

// The fewest reports that name the macros G1–G5 play and check that the
// area is whole: the header and offset table, every macro's 4-byte head
// and the played names, each report carrying up to 56 consecutive bytes.
double fewestMacroNameReports(const std::vector<std::uint8_t>& area) {
    using tavrinex::model::getU16;
    std::vector<std::pair<std::size_t, std::size_t>> needed;
    const std::size_t count = getU16(area, 4);
    needed.emplace_back(0, 16 + 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = getU16(area, 16 + 2 * i);
        needed.emplace_back(offset, offset + 4);
        if (i % 4 == 0 && i < 20) {
            const std::size_t nameAt = offset + 4 + 4 * getU16(area, offset);
            needed.emplace_back(nameAt, nameAt + 2 * area[offset + 3]);
        }
    }
    double reports = 0;
    std::size_t covered = 0;  // bytes below this are read
    for (const auto& [from, to] : needed) {
        for (std::size_t at = std::max(from, covered); at < to; at += kChunk) {
            ++reports;
            covered = at + kChunk;
        }
    }
    return reports;
}

struct ReadCommand {
    std::vector<std::string> words;
    double fewest;  // reports
};

void BM_ToolReadCommand(benchmark::State& state, ReadCommand command) {
    if (!bindVirtualKeyboard()) {
        state.SkipWithError("libhidserv.so could not be bound");
        return;
    }
    static tavrinex::cli::StderrPrompts prompts;
    static const std::vector<std::uint8_t> area = [] {
        tavrinex::cli::setUpProcess(prompts);
        return seedFullKeyboard();
    }();
    if (command.fewest < 0) {
        command.fewest = 1 + chunks(kKeyTableSize) * 2 + fewestMacroNameReports(area);
    }
    const ReportLog log = reportLog();
    double reports = 0;
    double wallMs = 0;
    for (auto _ : state) {
        // A new tool process knows nothing of the keyboard yet.
        tavrinex::appShared().currentProfile.store(-1);
        tavrinex::appShared().macroAreaCapacity.store(0);
        log.clear();
        tavrinex::cli::CapturedOutput output;
        const auto start = std::chrono::steady_clock::now();
        int code = 0;
        {
            const tavrinex::cli::OutputCapture capture(output);
            tavrinex::cli::Invocation invocation;
            invocation.resident = true;
            code = tavrinex::cli::runCommand(command.words, invocation);
        }
        const auto end = std::chrono::steady_clock::now();
        if (code != tavrinex::cli::kExitOk) {
            state.SkipWithError(("the command failed: " + output.err).c_str());
            return;
        }
        reports = log.count();
        wallMs = std::chrono::duration<double, std::milli>(end - start).count();
        state.SetIterationTime(wallMs / 1000.0);
    }
    state.counters["reports"] = reports;
    state.counters["min_reports"] = command.fewest;
    state.counters["wall_ms"] = wallMs;
    std::string name;
    for (const std::string& word : command.words) {
        name += (name.empty() ? "" : " ") + word;
    }
    std::printf("tavrinexctl %s: %.0f reports (fewest %.0f), %.1f ms\n", name.c_str(), reports,
                command.fewest, wallMs);
}
// info: the settings block. lighting show: the settings block (effects,
// active profile), then the shown profile's record inside the write
// sequence that brackets the lighting read. keys: the settings block, the
// factory table, the shown profile's table and the macro names (−1: worked
// out from the seeded area).
BENCHMARK_CAPTURE(BM_ToolReadCommand, info, ReadCommand{{"info"}, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToolReadCommand, lighting_show, ReadCommand{{"lighting", "show"}, 4})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToolReadCommand, keys, ReadCommand{{"keys"}, -1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
