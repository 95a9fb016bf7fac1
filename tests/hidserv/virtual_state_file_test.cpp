// The virtual keyboard's state file: what is written reads back the same,
// and nothing that breaks the format is ever used.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "hidserv/virtual_keyboard.h"
#include "hidserv/virtual_state_file.h"
#include "support/temp_folder.h"

namespace tavrinex::hidserv {
namespace {

using testing::TempFolder;

// The values sit where a wrong offset or length would show. The last colour byte and the first key
// table byte are set because they lie at the edges of their areas.
VirtualMemory distinctMemory(std::uint8_t macroUnits) {
    VirtualMemory memory = factoryMemory();
    memory.settings[kSettingsActiveProfile] = 2;
    memory.settings[kSettingsMacroUnits] = macroUnits;
    // The product is cut to a byte, so i = 37 gives 259 and stores 3. As 7 is odd, 256
    // neighbouring bytes are all different, and a block shifted by less than that cannot compare
    // equal. The whole storage is filled, even when macroUnits covers less of it.
    for (std::size_t i = 0; i < kMacroStorageSize; ++i) {
        memory.macroStorage[i] = static_cast<std::uint8_t>(i * 7);
    }
    memory.colours[kColoursSize - 1] = 0x99;
    memory.keyTables[0] = 0x33;
    return memory;
}

// Writes the lowest byte first, as the header stores its sizes: 45 becomes 2D 00 00 00. The index
// is not checked, so at + 4 must not exceed the size of bytes.
void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

TEST(VirtualStateFile, RoundTripKeepsEveryArea) {
    // The largest value a byte holds, a small one, and zero, where the macro area is empty.
    for (const std::uint8_t units : {std::uint8_t{255}, std::uint8_t{10}, std::uint8_t{0}}) {
        SCOPED_TRACE(static_cast<int>(units));
        const VirtualMemory memory = distinctMemory(units);
        const std::vector<std::uint8_t> bytes = encodeState(memory);
        // Only the macro part varies, at 128 bytes a unit: 255 units give 35898 bytes in all, 10
        // give 4538 and 0 gives 3258.
        EXPECT_EQ(bytes.size(), kStateHeaderSize + 44 + 126 + 378 + 1134 + units * 128u + 1536);
        std::string why;
        const auto back = decodeState(bytes, why);
        // Has to end the test on failure, since back is dereferenced below.
        ASSERT_TRUE(back.has_value()) << why;
        // Macro bytes past the capacity are not part of the keyboard's memory.
        for (std::uint32_t area = 0; area < kAreaCount; ++area) {
            const auto a = memory.area(static_cast<Area>(area));
            const auto b = back->area(static_cast<Area>(area));
            // The form with both end iterators also fails when the lengths differ.
            EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << area;
        }
    }
    // The header, byte for byte.
    const std::vector<std::uint8_t> bytes = encodeState(factoryMemory());
    // After the magic come version 1 and header size 40 as 16-bit values, then 32-bit sizes from
    // offset 8 on: 44, 126, 378, 1134, 32640 (255 units of 128) and 1536. The last field, at
    // offset 32, is the total with the header: 0x8C3A = 35898.
    const std::uint8_t header[] = {'T',  'V',  'K', 'S', 1,    0, 40, 0, 44,   0,    0, 0,
                                   126,  0,    0,   0,   0x7A, 1, 0,  0, 0x6E, 4,    0, 0,
                                   0x80, 0x7F, 0,   0,   0,    6, 0,  0, 0x3A, 0x8C, 0, 0};
    // Compares the 36 listed bytes; the last four of the 40-byte header are left out.
    EXPECT_TRUE(std::equal(std::begin(header), std::end(header), bytes.begin()));
}

TEST(VirtualStateFile, RefusesDamagedAndForeignFiles) {
    const std::vector<std::uint8_t> good = encodeState(distinctMemory(255));
    using Damage = std::function<void(std::vector<std::uint8_t>&)>;
    // The offsets given to putU32 are header fields: 8 is the settings size, 24 the macro size, 32
    // the total. 0xFFFFFFF0 is so near the 32-bit limit that adding even the 44 settings bytes
    // wraps round. 128 is a whole unit, yet it contradicts the 255 units in the settings.
    const struct {
        const char* name;
        Damage damage;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"header only", [](auto& b) { b.resize(kStateHeaderSize); }},
        {"truncated by one byte", [](auto& b) { b.pop_back(); }},
        {"one byte too many", [](auto& b) { b.push_back(0); }},
        {"wrong magic", [](auto& b) { b[0] = 'X'; }},
        {"newer version", [](auto& b) { b[4] = 2; }},
        {"total size says more", [&](auto& b) { putU32(b, 32, 0xFFFFFFFF); }},
        {"huge macro area", [&](auto& b) { putU32(b, 24, 0xFFFFFFF0); }},
        {"macro area not matching the capacity", [&](auto& b) { putU32(b, 24, 128); }},
        {"settings block of 45 bytes", [&](auto& b) { putU32(b, 8, 45); }},
        {"a flipped bit in a key table", [](auto& b) { b[kStateHeaderSize + 200] ^= 1; }},
        {"capacity byte changed", [](auto& b) { b[kStateHeaderSize + 11] = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one damage cannot hide behind another.
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        std::string why;
        EXPECT_FALSE(decodeState(bytes, why).has_value());
        EXPECT_FALSE(why.empty());
    }
}

TEST(VirtualStateFile, LoadsWhatWasStoredAndRefusesOversizeFiles) {
    TempFolder folder;
    const auto file = folder / "deep" / "state";  // missing folders are made
    EXPECT_FALSE(loadState(file).identity.exists);

    FileIdentity identity;
    ASSERT_TRUE(storeState(file, distinctMemory(255), identity));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const LoadedState loaded = loadState(file);
    // The identity reported by the store must match the one a later load finds.
    EXPECT_TRUE(loaded.identity == identity);
    ASSERT_TRUE(loaded.memory.has_value()) << loaded.problem;
    EXPECT_TRUE(*loaded.memory == distinctMemory(255));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "deep"), {}), 1);

    // One byte over the limit. The content is no valid state either, so the wording of the problem
    // is what shows that the size was the reason.
    const auto huge = folder.write("huge", std::string(kStateMaxSize + 1, 'T'));
    const LoadedState refused = loadState(huge);
    EXPECT_FALSE(refused.memory.has_value());
    EXPECT_NE(refused.problem.find("too large"), std::string::npos);
}

TEST(VirtualStateFile, KeyboardOnADamagedFileStartsFromFactoryMemoryAndSaysSoOnce) {
    TempFolder folder;
    std::vector<std::uint8_t> bytes = encodeState(distinctMemory(255));
    // Keeps 17949 of 35898 bytes. The header and the settings block survive whole, so a loader
    // that took what it could would return the changed settings below.
    bytes.resize(bytes.size() / 2);
    const auto file = folder.write(
        "state", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

    ::testing::internal::CaptureStderr();
    VirtualKeyboard keyboard({file, 0});
    const auto settings = keyboard.readArea(Area::Settings);
    keyboard.readArea(Area::KeyTables);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // One newline covers construction and both reads: later accesses must not repeat the message.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(file.string()), std::string::npos);
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), factoryMemory().settings.begin()));
    // The damaged file stays until the keyboard has something to store.
    EXPECT_EQ(std::filesystem::file_size(file), bytes.size());
}

// A FIFO, a folder, a socket or a device named as the state file is never
// waited on (a FIFO with no writer would hold open() for ever), never read
// and never replaced; the keyboard on it cannot be opened and says why.
TEST(VirtualStateFile, SomethingOtherThanARegularFileIsNeitherWaitedOnNorReplaced) {
    TempFolder folder;
    const auto fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto directory = folder / "folder";
    std::filesystem::create_directory(directory);
    const auto socketFile = folder / "socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the field, so the zero from the initialiser still ends the
    // path.
    std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
    // Binding is what creates the socket file; nothing needs to listen on it.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    for (const std::filesystem::path& file :
         {fifo, directory, socketFile, std::filesystem::path("/dev/null")}) {
        SCOPED_TRACE(file.string());
        const std::filesystem::file_type type = std::filesystem::status(file).type();
        // Runs on its own thread, so that a blocking open() ends in a timeout here and not in a
        // hung test.
        auto loading = std::async(std::launch::async, [&] { return loadState(file); });
        if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Lets the blocked open() return, so that the test can end.
            ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
            // Leaving the scope destroys the future, which waits for its thread; the open() must
            // have been released before this.
            FAIL() << "loadState waits on " << file;
        }
        const LoadedState loaded = loading.get();
        EXPECT_TRUE(loaded.notRegular);
        EXPECT_FALSE(loaded.memory.has_value());
        EXPECT_FALSE(loaded.problem.empty());

        ::testing::internal::CaptureStderr();
        VirtualKeyboard keyboard({file, 0});
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(file.string()), std::string::npos) << said;
        EXPECT_EQ(keyboard.deviceCount(kControlCollection), 0);
        std::string node;
        EXPECT_EQ(keyboard.accessProblem(node), EINVAL);
        EXPECT_EQ(node, file.string());
        const std::uint8_t byte = 1;
        // The write is accepted although the file is unusable. Together with the reset and the
        // store below it gives the keyboard every reason to write its file, and the type check at
        // the end shows that the node was not replaced.
        EXPECT_TRUE(keyboard.writeArea(Area::Colours, 0, {&byte, 1}));
        keyboard.reset();
        keyboard.storeIfChanged();
        EXPECT_EQ(keyboard.deviceCount(kControlCollection), 0);
        EXPECT_EQ(std::filesystem::status(file).type(), type);
    }
    ::close(listener);
}

}  // namespace
}  // namespace tavrinex::hidserv
