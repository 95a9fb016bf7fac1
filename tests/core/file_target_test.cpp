/*
 * Runs one table of paths through the read check, the replace check and the functions that really
 * read and replace, so that the checks and the operations cannot drift apart. Reading follows a
 * symbolic link to its target, while replacing looks at the link itself and refuses it. The cases
 * share one folder and run in table order, and a successful replacement changes what later cases
 * find there.
 */
#include "platform/file_target.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "model/image_file.h"
#include "platform/atomic_file.h"
#include "support/temp_folder.h"

namespace tavrinex::platform {
namespace {

using tavrinex::testing::TempFolder;

// What each kind of path allows: reading a profile file, replacing it with
// a new one. Nothing here may wait on a FIFO or replace anything but a
// regular file.
TEST(FileTarget, OnlyRegularFilesAreReadOrReplaced) {
    TempFolder folder;
    folder.write("regular", "bytes");
    // Nobody opens the other end, so a plain blocking open for reading would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    std::filesystem::create_symlink(folder / "regular", folder / "link");
    std::filesystem::create_symlink(folder / "fifo", folder / "link-to-fifo");

    struct Case {
        const char* name;
        FileProblem read;
        FileProblem replace;
        PathKind kind;  // as the replace check sees it
    };
    // A missing file can be replaced, meaning created, but only if its folder exists. A parent
    // that is itself a regular file, as in "regular/new", counts as missing as well.
    const Case cases[] = {
        {"regular", FileProblem::None, FileProblem::None, PathKind::Regular},
        {"new", FileProblem::Missing, FileProblem::None, PathKind::Missing},
        {"fifo", FileProblem::NotRegular, FileProblem::NotRegular, PathKind::Fifo},
        {"folder", FileProblem::NotRegular, FileProblem::NotRegular, PathKind::Directory},
        {"link", FileProblem::None, FileProblem::NotRegular, PathKind::SymbolicLink},
        {"link-to-fifo", FileProblem::NotRegular, FileProblem::NotRegular, PathKind::SymbolicLink},
        {"no-folder/new", FileProblem::Missing, FileProblem::Missing, PathKind::Missing},
        {"regular/new", FileProblem::Missing, FileProblem::Missing, PathKind::Missing},
    };
    for (const Case& c : cases) {
        const std::filesystem::path path = folder / c.name;
        EXPECT_EQ(checkReadableFile(path).problem, c.read) << c.name;
        const FileCheck replace = checkReplaceableFile(path);
        EXPECT_EQ(replace.problem, c.replace) << c.name;
        EXPECT_EQ(replace.kind, c.kind) << c.name;

        const bool regular = c.read == FileProblem::None;
        // Reading has to come before the replacement below, which creates "new" and would make it
        // readable.
        EXPECT_EQ(readWholeFile(path).has_value(), regular) << c.name;
        EXPECT_EQ(model::ValidateImageFile(path), 0) << c.name;  // none is a profile file
        // symlink_status looks at the link and not its target, so a refused link that had been
        // turned into a regular file would show up as a changed type.
        const auto before = std::filesystem::symlink_status(path).type();
        EXPECT_EQ(replaceRegularFile(path, "new bytes").problem, c.replace) << c.name;
        if (c.replace != FileProblem::None) {
            EXPECT_EQ(std::filesystem::symlink_status(path).type(), before) << c.name;
        } else {
            EXPECT_EQ(TempFolder::read(path), "new bytes") << c.name;
        }
    }
    EXPECT_EQ(TempFolder::read(folder / "regular"), "new bytes");  // not through the link
    EXPECT_EQ(describeFileProblem(checkReplaceableFile(folder / "fifo"), folder / "fifo", true),
              (folder / "fifo").string() + " is a FIFO, not a regular file");
    EXPECT_EQ(describeFileProblem(checkReadableFile(folder / "gone"), folder / "gone", false),
              (folder / "gone").string() + " does not exist");
    // A system error is described by its errno text, and the last argument picks the wording for
    // writing.
    EXPECT_EQ(describeFileProblem({FileProblem::System, PathKind::Missing, ENOSPC}, "f", true),
              "cannot write f: No space left on device");
}

}  // namespace
}  // namespace tavrinex::platform
