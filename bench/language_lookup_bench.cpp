// Cost of filling every text of a language: the window re-reads all of its
// captions, tooltips and labels on every language change, and each lookup
// reads the language file.
#include <benchmark/benchmark.h>

#include "app/language_keys.h"
#include "app/language_texts.h"
#include "platform/atomic_file.h"
#include "platform/ini_document.h"

namespace {

using namespace tavrinex;

void BM_LookUpEveryKey(benchmark::State& state) {
    const LanguageContext context{nullptr, TAVRINEX_BIN_DIR, nullptr};
    const int index = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const LanguageKey& key : languageKeys()) {
            benchmark::DoNotOptimize(
                key.section == TextSection::Text    ? GetText(context, key.key, index)
                : key.section == TextSection::Light ? GetLightText(context, key.key, index)
                                                    : GetModeText(context, key.key, index));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(languageKeys().size()));
}
BENCHMARK(BM_LookUpEveryKey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseLanguageFile(benchmark::State& state) {
    const std::string bytes =
        platform::readWholeFile(std::filesystem::path(TAVRINEX_BIN_DIR) / "Lang0409.ini")
            .value_or("");
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::IniDocument::parse(bytes));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(bytes.size()));
}
BENCHMARK(BM_ParseLanguageFile);

}  // namespace

BENCHMARK_MAIN();
