// The core (app, device, model, lighting without lighting/panel, platform
// without platform/qt) must
// build and run without Qt: it is driven from tests, benchmarks, fuzzers and
// the command-line tool without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/atomic_file.h"

namespace tavrinex {
namespace {

TEST(Layering, CoreSourcesDoNotIncludeQt) {
    const std::filesystem::path root = TAVRINEX_SOURCE_DIR;
    const std::regex qtInclude(R"(#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)[^>"]*[>"])");
    for (const char* folder : {"app", "device", "model", "lighting", "platform"}) {
        if (!std::filesystem::exists(root / folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || path.find("/lighting/panel/") != std::string::npos ||
                path.find("/platform/qt/") != std::string::npos) {
                continue;
            }
            const std::string source = platform::readWholeFile(entry.path()).value_or("");
            std::smatch match;
            EXPECT_FALSE(std::regex_search(source, match, qtInclude))
                << entry.path() << " includes " << match.str();
        }
    }
}

// The model builds on the device layer, never the reverse: what the device
// layer reads for the model goes through a callback the application wires.
TEST(Layering, DeviceSourcesDoNotIncludeTheModel) {
    const std::filesystem::path root = TAVRINEX_SOURCE_DIR;
    const std::regex modelInclude(R"(#\s*include\s*"model/[^"]*")");
    for (const auto& entry : std::filesystem::directory_iterator(root / "device")) {
        const std::string source = platform::readWholeFile(entry.path()).value_or("");
        std::smatch match;
        EXPECT_FALSE(std::regex_search(source, match, modelInclude))
            << entry.path() << " includes " << match.str();
    }
}

}  // namespace
}  // namespace tavrinex
