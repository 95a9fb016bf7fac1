// Any bytes as a user colour file: every value reads within its range (mode
// 0–9, tool 0–1, colour bytes), and nothing reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/app_paths.h"
#include "fuzz/fuzz_folder.h"
#include "lighting/user_colour_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex::lighting;
    tavrinex::appPaths().perUserFolder = tavrinex::fuzzing::fuzzFolder();
    tavrinex::fuzzing::writeInput(userColourFile(0).filename().string(), data, size);
    const int present = ReadPresentMode(0);
    if (present < 0 || present >= kUserModeCount) {
        std::abort();
    }
    for (int mode = 0; mode < kUserModeCount; ++mode) {
        (void)ReadModeName(0, mode);
        const ModeSettings settings = readModeSettings(0, mode);
        if (settings.tool < 0 || settings.tool > 1) {
            std::abort();
        }
        for (int led = 0; led < 126; led += 5) {
            const KeyEntry entry = ReadKeyEntry(0, mode, led);
            (void)formatKeyEntry(entry.colour, entry.baseColoured);
        }
    }
    return 0;
}
