// One tick of the lighting preview for every effect code, in both colour
// forms where the effect has two. A tick must fit well within the 50 ms
// timer period.
//
// `preview_bench --ticks=N --code=C --multi=M` runs N ticks of one effect
// in `runTicks` and nothing else, for counting instructions:
//   valgrind --tool=callgrind --toggle-collect='*runTicks*' preview_bench --ticks=1000 --code=5
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "lighting/preview.h"

namespace {

using tavrinex::lighting::makeColour;
using tavrinex::lighting::Preview;
using tavrinex::lighting::PreviewFrame;
using tavrinex::lighting::PreviewInput;

bool hasMultiColourForm(int code) {
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 6:
        case 10:
        case 13:
        case 14:
        case 15:
        case 16:
            return true;
        default:
            return false;
    }
}

PreviewInput inputFor(int code, bool multiColour) {
    return PreviewInput{true, code, 0xFF, multiColour, makeColour(200, 100, 50)};
}

void BM_PreviewTick(benchmark::State& state) {
    const PreviewInput input = inputFor(static_cast<int>(state.range(0)), state.range(1) != 0);
    Preview preview;
    PreviewFrame frame;
    for (auto _ : state) {
        preview.tick(input, frame);
        benchmark::DoNotOptimize(frame);
    }
}

void everyEffect(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"code", "multi"});
    for (int code = 1; code <= 20; ++code) {
        benchmark->Args({code, 0});
        if (hasMultiColourForm(code)) {
            benchmark->Args({code, 1});
        }
    }
}
BENCHMARK(BM_PreviewTick)->Apply(everyEffect);

[[gnu::noinline]] void runTicks(Preview& preview, const PreviewInput& input, PreviewFrame& frame,
                                long ticks) {
    for (long i = 0; i < ticks; ++i) {
        preview.tick(input, frame);
        benchmark::DoNotOptimize(frame);
    }
}

const char* optionValue(int argc, char** argv, std::string_view name) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
            argument[name.size()] == '=') {
            return argv[i] + name.size() + 1;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* ticks = optionValue(argc, argv, "--ticks")) {
        const char* code = optionValue(argc, argv, "--code");
        const char* multi = optionValue(argc, argv, "--multi");
        const PreviewInput input =
            inputFor(code ? std::atoi(code) : 1, multi != nullptr && std::strcmp(multi, "0") != 0);
        Preview preview;
        PreviewFrame frame;
        // The first tick builds the look-up tables; it is not counted.
        preview.tick(input, frame);
        runTicks(preview, input, frame, std::atol(ticks));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
