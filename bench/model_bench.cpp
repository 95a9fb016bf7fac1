// The configuration model at its largest: a profile file of 100 macros with
// 2000 events each and a string on every record, the full macro area, and a
// key table built from a block where every key has a function.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "model/config_image.h"
#include "model/image_file.h"
#include "model/key_table_codec.h"
#include "model/macro_area.h"
#include "platform/atomic_file.h"

namespace {

using namespace tavrinex::model;

// Macro ids start at 1, so index 0 gets id 1 and the last macro gets id kMaxMacros. Each name has
// kMacroNameChars characters, and every event is the same triple.
std::vector<MacroRecord> largestMacroList() {
    std::vector<MacroRecord> macros(kMaxMacros);
    for (std::size_t i = 0; i < macros.size(); ++i) {
        macros[i].name = std::u16string(kMacroNameChars, u'm');
        macros[i].macroId = static_cast<std::uint16_t>(i + 1);
        macros[i].events.resize(kMaxMacroEvents, {120, 0x01E, 0});
    }
    return macros;
}

const std::vector<std::uint8_t>& largestImageFile() {
    // Built on the first call only; later calls return a reference to the same bytes, so repeated
    // runs of the benchmark function don't serialize the image again.
    static const std::vector<std::uint8_t> bytes = [] {
        ConfigImage image;
        buildEmptyHeaderBlock(image);
        // Even records become TextBlock and odd ones LaunchProgram: record 0 is a text block,
        // record 1 a program launch.
        for (std::size_t i = 0; i < kRecordCount; ++i) {
            image.records[i].type = static_cast<std::uint16_t>(
                i % 2 ? KeyFunctionType::LaunchProgram : KeyFunctionType::TextBlock);
            setRecordString(image, i, std::u16string(259, u'x'));
        }
        image.macros = largestMacroList();
        return serializeImageFile(image);
    }();
    return bytes;
}

void BM_ValidateAndLoadLargestFile(benchmark::State& state) {
    // The process id in the name keeps two runs at the same time from overwriting or removing each
    // other's file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tavrinex-bench-" + std::to_string(::getpid()) + ".fwc");
    const auto& bytes = largestImageFile();
    tavrinex::platform::writeFileAtomically(
        file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    for (auto _ : state) {
        // Only a result of 1 counts as valid. The break leaves the loop but not the function, so
        // the file is still removed below.
        if (ValidateImageFile(file) != 1) {
            state.SkipWithError("the file did not validate");
            break;
        }
        // Lives until the end of the iteration, so its destructor runs after the discard and the
        // load, and within the measured time.
        const LockedImage held = workingImage();
        DiscardWorkingImage();
        benchmark::DoNotOptimize(LoadImageFile(file));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ValidateAndLoadLargestFile)->Unit(benchmark::kMillisecond);

void BM_EncodeFullMacroArea(benchmark::State& state) {
    const auto macros = largestMacroList();
    const MacroAreaSizes sizes = macroAreaSize(macros);
    // Sized with names because the encoder below is called with true; one buffer serves all
    // iterations, which keeps its allocation out of the timing.
    std::vector<std::uint8_t> area(sizes.withNames);
    for (auto _ : state) {
        encodeMacroArea(macros, area, true);
        benchmark::DoNotOptimize(area.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(area.size()));
}
BENCHMARK(BM_EncodeFullMacroArea)->Unit(benchmark::kMicrosecond);

void BM_BuildKeyTable(benchmark::State& state) {
    std::array<KeyFunctionRecord, kRecordsPerProfile> block{};
    for (auto& record : block) {
        record.type = static_cast<std::uint16_t>(KeyFunctionType::KeyRemap);
        record.value = 0x01E;
    }
    const KeyTable& defaults = builtInDefaultKeyTable();
    for (auto _ : state) {
        // The callback returns 0 for any argument, so it adds almost nothing to the measured time.
        benchmark::DoNotOptimize(buildKeyTable(block, defaults, [](std::uint32_t) { return 0; }));
    }
}
BENCHMARK(BM_BuildKeyTable);

}  // namespace

BENCHMARK_MAIN();
