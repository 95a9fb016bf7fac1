// Starting programs with an argument vector, never through a shell.
#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_folder.h"

namespace tavrinex::platform {
namespace {

using tavrinex::testing::TempFolder;

// Polls for at most 300 × 10 ms, about three seconds, so a program that never writes its file ends
// in a failed comparison instead of a hang.
std::string waitForFile(const std::filesystem::path& file) {
    for (int i = 0; i < 300 && !std::filesystem::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return TempFolder::read(file);
}

TEST(Launcher, ArgumentsReachTheProgramAsTheyAreInItsWorkingFolder) {
    TempFolder folder;
    // The script writes to a temporary name and renames it at the end, so the awaited file appears
    // only once its content is complete.
    const std::filesystem::path script =
        folder.write("record",
                     "#!/bin/sh\nprintf '%s|%s|%s' \"$1\" \"$2\" \"$(pwd)\" > \"$3.tmp\"\n"
                     "mv \"$3.tmp\" \"$3\"\n");
    // The script is started by its path, which needs the execute permission.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Quotes, semicolons and $(…) are plain text in an argument vector.
    ASSERT_TRUE(startProgram(script.string(),
                             {"a b; rm -rf /", "$(touch pwned)", (folder / "out").string()},
                             folder.path()));
    // The first two arguments must come back unchanged, followed by the working folder.
    EXPECT_EQ(waitForFile(folder / "out"),
              "a b; rm -rf /|$(touch pwned)|" + folder.path().string());
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(Launcher, MissingProgramsAreReportedAndFoundOnlyInPath) {
    EXPECT_FALSE(startProgram("/no/such/program", {}));
    EXPECT_FALSE(startProgram("", {}));
    EXPECT_FALSE(openWithDesktop(""));
    // Candidates that cannot be found are passed over, and the match is returned as the name
    // given, not as a full path.
    EXPECT_EQ(findProgram({"no-such-keyboard", "sh"}), "sh");
    EXPECT_EQ(findProgram({"no-such-keyboard"}), "");
}

}  // namespace
}  // namespace tavrinex::platform
