// Leftovers of processes that died part-way: temporaries of atomic writes
// and the command-line tool's configuration copies.
#include "platform/stale_files.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/temporary_name.h"
#include "support/child_processes.h"
#include "support/temp_folder.h"

namespace tavrinex::platform {
namespace {

using tavrinex::testing::TempFolder;

// The round trip shows that temporaryNameFor keeps just the last path component as the target and
// puts the calling process's id into the name. The sweeps below depend on that id to tell a
// leftover from a write still in progress.
TEST(StaleFiles, TemporaryNamesCarryTheWriterAndOnlyOurFormParses) {
    const std::optional<TemporaryName> own =
        parseTemporaryName(temporaryNameFor("/some/folder/registry.ini"));
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->target, "registry.ini");
    EXPECT_EQ(own->writer, ::getpid());

    struct Case {
        const char* name;
        bool ours;
        pid_t writer;
    };
    // The last ".tmp-" marks the split: ".a.b.tmp-7-x.tmp-12-z9" belongs to writer 12, not 7.
    // Refused are names without the leading dot or a target, an empty writer or tail, writer 0, a
    // ten-digit writer, capitals in the tail, and an older form with nine characters instead of
    // ten.
    for (const Case& c :
         {Case{".a.tmp-12-0123456789", true, 12}, Case{".a.b.tmp-7-x.tmp-12-z9", true, 12},
          Case{".a.tmp-abcdefghij", true, 0},  // older form, no writer
          Case{"a.tmp-12-0123456789", false, 0}, Case{".tmp-12-0123456789", false, 0},
          Case{".a.tmp-12-", false, 0}, Case{".a.tmp--abc", false, 0},
          Case{".a.tmp-0-abc", false, 0}, Case{".a.tmp-12-ABC", false, 0},
          Case{".a.tmp-1234567890-abc", false, 0}, Case{".a.tmp-abcdefghi", false, 0}}) {
        const std::optional<TemporaryName> parsed = parseTemporaryName(c.name);
        EXPECT_EQ(parsed.has_value(), c.ours) << c.name;
        // A refused name has no writer to compare, so the 0 in those rows is just filler, while
        // for the older form 0 is the expected result.
        if (parsed) {
            EXPECT_EQ(parsed->writer, c.writer) << c.name;
        }
    }
}

TEST(StaleFiles, OnlyLeftoversOfWritersThatAreGoneAreRemoved) {
    // One id belongs to a process that has ended, the other to this test, which is sure to be
    // running during the sweep.
    const std::string dead = std::to_string(testing::endedProcessId());
    const std::string alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        bool removedHere;    // in a folder of our own
        bool removedShared;  // in the shared runtime folder
        bool old = false;    // last written two hours ago
    };
    // A name with a writer is judged by whether that process lives. The older form has no writer,
    // so age decides: the fresh ".registry.ini.tmp-abcdefghij" stays and the one two hours old
    // goes. In the shared folder even that one stays, because there just the tavrinexctl names are
    // ours to remove.
    const Case cases[] = {
        {".registry.ini.tmp-" + dead + "-0123456789", true, false},
        {".registry.ini.tmp-" + alive + "-0123456789", false, false},
        {".registry.ini.tmp-abcdefghij", false, false},
        {".registry.ini.tmp-abcdefghij", true, false, true},
        {"registry.ini.tmp-" + dead + "-0123456789", false, false},
        {"registry.ini", false, false, true},
        {".tavrinexctl-" + dead + ".fwc.tmp-" + dead + "-abc", true, true},
        {"tavrinexctl-" + dead + ".fwc", false, true},
        {"tavrinexctl-" + alive + ".fwc", false, false},
        {"tavrinexctl-x.fwc", false, false},
        {"other-" + dead + ".fwc", false, false},
    };
    for (const bool shared : {false, true}) {
        TempFolder folder;
        // Each case gets a numbered subfolder because two rows have the same file name and differ
        // in age alone; in one folder the second would overwrite the first.
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::filesystem::path file =
                folder.write(std::to_string(i) + "/" + cases[i].name, "part");
            // Setting the write time back makes the file old without waiting.
            if (cases[i].old) {
                std::filesystem::last_write_time(
                    file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
            }
        }
        // A folder of a temporary's name is nobody's leftover.
        std::filesystem::create_directories(folder / "dir" / (".a.tmp-" + dead + "-abc"));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const std::filesystem::path sub = folder / std::to_string(i);
            // The shared column gives the combined effect of both sweeps. The finished copy
            // "tavrinexctl-<dead>.fwc" stays in a folder of our own, where the sweep for
            // command-line copies is not run.
            if (shared) {
                removeStaleTemporaries(sub, true);
                removeStaleCommandLineCopies(sub);
            } else {
                removeStaleTemporaries(sub);
            }
            EXPECT_EQ(!std::filesystem::exists(sub / cases[i].name),
                      shared ? cases[i].removedShared : cases[i].removedHere)
                << cases[i].name << (shared ? " (shared folder)" : "");
        }
        removeStaleTemporaries(folder / "dir");
        EXPECT_TRUE(std::filesystem::exists(folder / "dir" / (".a.tmp-" + dead + "-abc")));
    }
}

// A window killed outright leaves its instance socket; only sockets of that
// name whose window is gone are removed.
TEST(StaleFiles, SocketsOfWindowsThatAreGoneAreRemoved) {
    TempFolder folder;
    const std::string dead = std::to_string(testing::endedProcessId());
    // Binding creates the socket's file and closing the descriptor does not remove it, so this
    // leaves what a killed window leaves. Nothing listens on either socket afterwards; the two
    // differ just in the process id in their names.
    const auto bindAt = [](const std::filesystem::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string text = path.string();
        // The path needs room for its terminating zero as well, so a text exactly as long as
        // sun_path is refused too.
        if (text.size() >= sizeof address.sun_path) {
            return false;
        }
        std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    };
    const std::filesystem::path gone = folder / ("tavrinex-" + dead + ".socket");
    const std::filesystem::path running =
        folder / ("tavrinex-" + std::to_string(::getpid()) + ".socket");
    ASSERT_TRUE(bindAt(gone));
    ASSERT_TRUE(bindAt(running));
    // The plain file has a dead process's id in its name, so its type alone must save it. It lies
    // in a subfolder because the socket already has that name in the main one.
    const std::filesystem::path notASocket =
        folder.write("file/tavrinex-" + dead + ".socket", "a file of that name");
    removeStaleInstanceSockets(folder.path());
    removeStaleInstanceSockets(folder / "file");
    // symlink_status looks at the directory entry itself and does not follow a link.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(gone)));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(running)));
    EXPECT_TRUE(std::filesystem::exists(notASocket));
}

}  // namespace
}  // namespace tavrinex::platform
