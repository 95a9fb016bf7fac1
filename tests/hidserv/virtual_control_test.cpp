// The virtual keyboard from outside: the exported control functions on a
// library started with HIDSERV_BACKEND=virtual, the control socket's line
// protocol, and the tavrinex-vkbd tool with and without a host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hidserv/hidserv_api.h"
#include "hidserv/hidserv_virtual.h"
#include "hidserv/virtual_backend.h"
#include "hidserv/virtual_control_client.h"
#include "hidserv/virtual_control_protocol.h"
#include "hidserv/virtual_control_server.h"
#include "hidserv/virtual_paths.h"
#include "hidserv/virtual_state_file.h"
#include "support/temp_folder.h"

// These tests run one library instance and look at its virtual keyboard by three routes: the
// exported C functions, the control socket and the spawned tool. The environment is what ties the
// routes together. The fixture names a state file there before Init runs, and the tool inherits
// the same variables, so both work out the same file and socket. Events come back through a global
// record that the tests wait on under its mutex. The fixture calls End after each of its tests, so
// a test may return early and leave the library running.
extern char** environ;

namespace tavrinex::hidserv {
namespace {

using testing::TempFolder;

// The three selectors share vendor and product; the usage page and usage in the fourth and fifth
// values pick the collection a request goes to.
constexpr HidServSelector kControl{HIDSERV_MATCH_ALL, 0x0C45, 0x5004, 0xFF1C, 0x0092, 0};
constexpr HidServSelector kConsumer{HIDSERV_MATCH_ALL, 0x0C45, 0x5004, 0x000C, 0x0001, 0};
constexpr HidServSelector kLed{HIDSERV_MATCH_ALL, 0x0C45, 0x5004, 0x0008, 0x0089, 0};

// Events the library delivered to the test's callback.
struct Events {
    // Guards the three vectors below. Hold it for every read once the library is running, as the
    // callback may append at the same time.
    std::mutex mutex;
    std::condition_variable changed;
    // The bytes are copied, so a test can look at them long after the callback has returned.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> inputs;  // tag, bytes
    // Filled only for input tagged HIDSERV_TAG_CONS, in addition to the entry in inputs.
    std::vector<std::uint16_t> usageCodes;
    // One entry for each event that is not input, so a change reported to two subscriptions counts
    // twice.
    std::vector<std::uint32_t> deviceCounts;
};
// Global because onEvent is a plain function with no way to reach the fixture.
Events events;

int onEvent(const HidServEvent* event) {
    std::lock_guard lock(events.mutex);
    const HidServRequest& request = *event->request;
    if (event->kind == HIDSERV_EVENT_INPUT) {
        events.inputs.emplace_back(
            request.tag, std::vector<std::uint8_t>(request.data, request.data + request.count));
        // usageCode is followed only for consumer input; the control collection's reports are
        // recorded as bytes alone.
        if (request.tag == HIDSERV_TAG_CONS) {
            events.usageCodes.push_back(*request.report->usageCode);
        }
    } else {
        // Every kind other than input is taken as a device change, whose count field holds the
        // number of devices now present.
        events.deviceCounts.push_back(request.count);
    }
    events.changed.notify_all();
    return 1;
}

// Calls done with events.mutex held, so the predicate reads events directly and must not lock the
// mutex itself. It is tested before the first wait, so an event that came earlier is not missed.
// The result is false only if it still fails after five seconds.
template <typename Predicate>
bool waitFor(Predicate done) {
    std::unique_lock lock(events.mutex);
    return events.changed.wait_for(lock, std::chrono::seconds(5), done);
}

struct ToolRun {
    // Stays -1 when the tool could not be started, and is also -1 when a signal ended it, so it
    // differs from any real exit code.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built tavrinex-vkbd with this process's environment.
ToolRun runTool(std::vector<std::string> arguments) {
    const std::string tool = std::string(TAVRINEX_BIN_DIR) + "/tavrinex-vkbd";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    // Taken by reference: argv keeps pointers into these strings, which have to live until the
    // spawn. Pointers into loop copies would dangle.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    TempFolder folder;
    const auto outFile = folder / "out";
    const auto errFile = folder / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's output goes to files, not pipes, so it cannot block on a full pipe while this
    // process sits in waitpid. The opens take place in the child, on descriptors 1 and 2.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT, 0600);
    ToolRun run;
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. There is no child to wait for in that case, so
    // the function leaves with exitCode still at -1.
    if (spawned != 0) {
        run.err = "cannot start " + tool;
        return run;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TempFolder::read(outFile);
    run.err = TempFolder::read(errFile);
    return run;
}

// The line the tool prints for an untouched area: name, colon, space, hex bytes, newline.
std::string factoryLine(Area area) {
    return std::string(areaName(area)) + ": " + hexBytes(factoryMemory().area(area)) + "\n";
}

// A library started on the virtual keyboard, with a state file of its own.
class VirtualLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("HIDSERV_BACKEND", "virtual", 1);
        ::setenv("HIDSERV_VIRTUAL_STATE", (state_ / "keyboard.state").c_str(), 1);
        // gtest builds a new fixture, and so a new state folder, for each test, but events is
        // shared and has to be emptied by hand.
        std::lock_guard lock(events.mutex);
        events.inputs.clear();
        events.usageCodes.clear();
        events.deviceCounts.clear();
    }
    void TearDown() override {
        // Runs as well after tests that have called End themselves or never called Init, so End
        // has to accept a library that is not running.
        End();
        ::unsetenv("HIDSERV_VIRTUAL_STATE");
    }
    // Needs controlSocketPath to yield a path, which depends on XDG_RUNTIME_DIR naming a folder
    // that only the user can enter.
    static std::filesystem::path socketPath() { return *controlSocketPath(); }

    TempFolder state_;
};

// Goes through the three states in order: before Init, running, and after End. The functions
// answer 0 in the first and last rather than failing.
TEST_F(VirtualLibrary, ControlFunctionsActOnlyOnARunningVirtualBackend) {
    std::uint8_t buffer[64];
    EXPECT_EQ(HidServVirtual_Reset(), 0);
    EXPECT_EQ(HidServVirtual_ReadArea(HIDSERV_AREA_SETTINGS, nullptr, 0), 0);
    EXPECT_EQ(HidServVirtual_PressBankKey(), 0);
    EXPECT_EQ(HidServVirtual_OutputReportCount(), 0u);
    ASSERT_EQ(Init(0), 1);
    EXPECT_EQ(HidServVirtual_Reset(), 1);
    // The buffer is larger than the area, so the result is the area's 44 bytes and not the
    // capacity.
    EXPECT_EQ(HidServVirtual_ReadArea(HIDSERV_AREA_SETTINGS, buffer, sizeof buffer), 44);
    End();
    EXPECT_EQ(HidServVirtual_Reset(), 0);
}

TEST_F(VirtualLibrary, AreasReadAndWriteWithinTheirBounds) {
    ASSERT_EQ(Init(0), 1);
    const struct {
        std::uint32_t area;
        int size;
    } areas[] = {{HIDSERV_AREA_SETTINGS, 44},      {HIDSERV_AREA_PROFILES, 126},
                 {HIDSERV_AREA_DEFAULT_KEYS, 378}, {HIDSERV_AREA_KEY_TABLES, 1134},
                 {HIDSERV_AREA_MACROS, 32640},     {HIDSERV_AREA_COLOURS, 1536}};
    for (const auto& a : areas) {
        SCOPED_TRACE(a.area);
        // A null buffer with capacity 0 asks for the size only.
        EXPECT_EQ(HidServVirtual_ReadArea(a.area, nullptr, 0), a.size);
        const std::uint8_t byte = 0x3C;
        // For settings, size 44 gives last = 43: a one-byte write at 43 is accepted and one at 44
        // is refused.
        const auto last = static_cast<std::uint32_t>(a.size - 1);
        EXPECT_EQ(HidServVirtual_WriteArea(a.area, last, &byte, 1), 1);
        EXPECT_EQ(HidServVirtual_WriteArea(a.area, last + 1, &byte, 1), 0);
        EXPECT_EQ(HidServVirtual_WriteArea(a.area, last, nullptr, 1), 0);
        // Eight spare bytes, all preset to 0xEE, so that a write past the stated capacity would
        // show.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(a.size) + 8, 0xEE);
        EXPECT_EQ(HidServVirtual_ReadArea(a.area, bytes.data(), 16), 16);
        EXPECT_EQ(bytes[16], 0xEE);  // nothing past the capacity
        // A capacity far above the area's size must still copy no more than the area, which is all
        // the buffer has room for.
        EXPECT_EQ(HidServVirtual_ReadArea(a.area, bytes.data(), 0xFFFF), a.size);
        EXPECT_EQ(bytes[last], 0x3C);
    }
    // The six areas above are the ones that exist; an unknown number reads as size 0.
    EXPECT_EQ(HidServVirtual_ReadArea(6, nullptr, 0), 0);
    // The capacity byte sizes the macro area.
    const std::uint8_t tenUnits = 10;
    HidServVirtual_WriteArea(HIDSERV_AREA_SETTINGS, 11, &tenUnits, 1);
    // 10 units give 1280 bytes, so a unit is 128 bytes; the 32640 seen above is 255 units.
    EXPECT_EQ(HidServVirtual_ReadArea(HIDSERV_AREA_MACROS, nullptr, 0), 1280);
}

// Follows one request out and its reply back, then a key press, an LED write and an unplug. The
// order matters: after the unplug the writes are refused.
TEST_F(VirtualLibrary, ReportsTravelThroughTheLibrary) {
    ASSERT_EQ(Init(0), 1);
    HidServVirtual_Reset();
    std::uint32_t unit = 0;
    // The check value is computed from the same selector, callback, tag and data as the call it
    // goes with. Whoever changes one argument has to change it in both places.
    ASSERT_EQ(RequestAsyncRead(
                  &kControl, onEvent, HIDSERV_TAG_CTRL,
                  HidServRequestCheck(&kControl, onEvent, HIDSERV_TAG_CTRL, nullptr, 0), &unit),
              1);
    ASSERT_EQ(RequestAsyncRead(
                  &kConsumer, onEvent, HIDSERV_TAG_CONS,
                  HidServRequestCheck(&kConsumer, onEvent, HIDSERV_TAG_CONS, nullptr, 0), &unit),
              1);

    // Byte 0 is the report id, byte 3 the command and byte 4 the length: a read of the 44 settings
    // bytes from offset 0.
    std::uint8_t frame[64] = {4, 0, 0, 3, 44};
    // The checksum is the sum of the bytes from the command on. All others are zero, so it is 3 +
    // 44 = 47, which fits the low byte.
    frame[1] = 3 + 44;
    ASSERT_EQ(RequestWriteOne(&kControl, nullptr, 0, frame, 64,
                              HidServRequestCheck(&kControl, nullptr, 0, frame, 64), 0),
              1);
    // The reply arrives through the callback after the write has returned its result, so the test
    // has to wait before it looks.
    ASSERT_TRUE(waitFor([] { return !events.inputs.empty(); }));
    {
        std::lock_guard lock(events.mutex);
        EXPECT_EQ(events.inputs[0].first, HIDSERV_TAG_CTRL);
        ASSERT_EQ(events.inputs[0].second.size(), 64u);
        EXPECT_EQ(events.inputs[0].second[3], 3);
        // The payload starts at byte 8 of the frame and the version sits at offset 8 of the
        // settings, hence byte 16.
        EXPECT_EQ(events.inputs[0].second[8 + 8], 0x01);  // firmware version, low byte
    }
    // Counts what was written to the control collection; the two read subscriptions added nothing.
    ASSERT_EQ(HidServVirtual_OutputReportCount(), 1u);
    std::uint8_t logged[64] = {};
    EXPECT_EQ(HidServVirtual_OutputReport(0, logged, sizeof logged), 64);
    EXPECT_EQ(std::memcmp(logged, frame, 64), 0);

    EXPECT_EQ(HidServVirtual_PressBankKey(), 1);
    ASSERT_TRUE(waitFor([] { return !events.usageCodes.empty(); }));
    // The consumer report carries the code low byte first, and the library hands it over joined
    // into one number.
    EXPECT_EQ(events.usageCodes[0], 0x02FF);

    const std::uint8_t led[2] = {0x05, 0x03};
    RequestStatusWrite(&kLed, onEvent, HIDSERV_TAG_LED, led, 2,
                       HidServRequestCheck(&kLed, onEvent, HIDSERV_TAG_LED, led, 2), &unit);
    std::uint8_t payload[8] = {};
    // Returns the payload's own length, 2, though the buffer has room for 8.
    ASSERT_EQ(HidServVirtual_LedPayload(payload, sizeof payload), 2);
    EXPECT_EQ(payload[1], 0x03);

    EXPECT_EQ(HidServVirtual_Unplug(), 1);
    ASSERT_TRUE(waitFor([] { return events.deviceCounts.size() == 2; }));  // both subscriptions
    EXPECT_EQ(events.deviceCounts[0], 0u);
    // An unplugged keyboard is counted as no device, and the write below it is refused instead of
    // being queued.
    EXPECT_EQ(RequestGetDeviceCount(&kControl, nullptr, 0,
                                    HidServRequestCheck(&kControl, nullptr, 0, nullptr, 0), 0),
              0);
    EXPECT_EQ(RequestWriteOne(&kControl, nullptr, 0, frame, 64,
                              HidServRequestCheck(&kControl, nullptr, 0, frame, 64), 0),
              0);
}

TEST_F(VirtualLibrary, SocketAnswersTheLineProtocol) {
    ASSERT_EQ(Init(0), 1);
    auto client = ControlClient::connect(socketPath());
    ASSERT_TRUE(client.has_value());
    // The same keyboard the socket acts on, used to check effects that an answer of "ok" does not
    // prove.
    const auto keyboard = runningVirtualKeyboard();
    // The lines run in this order on one connection and lean on each other: "bank" fails or works
    // according to the unplug, plug, deny and allow before it. Fault kinds go by name or number,
    // and numbers may be decimal or hex. The refused values lie past the limits: 70000 is above
    // 0xFFFF, and 256 does not fit a status byte.
    const struct {
        const char* line;
        std::string answer;
    } cases[] = {
        {"unplug", "ok"},
        {"bank", "error the virtual keyboard is unplugged"},
        {"plug", "ok"},
        {"deny", "ok"},  // plugged in, but not this user's to open
        {"bank", "error the virtual keyboard is unplugged"},
        {"allow", "ok"},
        {"bank", "ok"},
        {"lighting", "ok"},
        {"consumer 0x1811", "ok"},
        {"consumer 70000", "error consumer takes one code, 0 to 0xFFFF"},
        {"latency 250", "ok"},
        {"latency", "error latency takes microseconds, 0 to 10000000"},
        {"fault drop 2", "ok"},
        {"fault 3 1 0xFE", "ok"},
        {"fault error-status 1 256", "error the fault's parameter is out of range"},
        {"fault bogus 1", "error unknown fault kind or bad number"},
        {"plug now", "error plug takes no arguments"},
        {"dump settings", "ok " + hexBytes(factoryMemory().settings)},
        {"dump everything",
         "error dump takes one area: settings, profiles, default-keys, "
         "key-tables, macros, colours"},
        {"", "error empty request"},
        {"frobnicate", "error unknown request \"frobnicate\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // request gives an optional, so a lost connection compares unequal and fails here as well.
        EXPECT_EQ(client->request(c.line), c.answer);
    }
    // Three "bank" lines were sent but two were refused, so the bank flipped once, from 0 to 1.
    EXPECT_EQ(keyboard->bank(), 1);
    // The bare "latency" that was refused after "latency 250" must not have changed the value.
    EXPECT_EQ(keyboard->latencyUs(), 250u);
    // "lighting" moved the first profile byte from 1 to 2.
    EXPECT_EQ(keyboard->readArea(Area::Profiles)[0], 2);

    // A line without end that goes on and on is cut off.
    auto flood = ControlClient::connect(socketPath());
    EXPECT_EQ(flood->request(std::string(5000, 'x')), "error request line too long");
    // "reset" last: the dump before it saw factory settings, this clears the rest.
    EXPECT_EQ(client->request("reset"), std::optional<std::string>("ok"));
    EXPECT_EQ(keyboard->readArea(Area::Profiles)[0], 1);
}

TEST_F(VirtualLibrary, SocketIsUserOnlyWithOneHostAndReplacesAStaleOne) {
    ASSERT_EQ(Init(0), 1);
    struct stat info {};
    ASSERT_EQ(::stat(socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second host of the same path does not serve while the first does.
    ControlServer second;
    // The handler answers "x", so if the second server had taken over, the next request would show
    // it instead of "ok".
    EXPECT_FALSE(second.start(socketPath(), [](std::string_view) { return std::string("x"); }));
    EXPECT_EQ(ControlClient::connect(socketPath())->request("latency 7"), "ok");
    End();
    // A clean stop takes both files away; the stale socket below is then made on a free path.
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
    EXPECT_FALSE(std::filesystem::exists(socketPath().string() + ".lock"));

    // A socket file nobody listens on any more is replaced.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socketPath().c_str());
    // bind creates the socket file and closing the descriptor does not remove it, which leaves
    // what a host that died would leave.
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    // The file exists but nothing listens, so connecting yields no client.
    EXPECT_FALSE(ControlClient::connect(socketPath()).has_value());
    ASSERT_EQ(Init(0), 1);
    EXPECT_EQ(ControlClient::connect(socketPath())->request("latency 7"), "ok");
}

// Hosts that start and stop on one path at the same time, each removing
// the lock file as it stops: never two serving at once, and nothing left.
TEST(VirtualControlServer, RacingHostsNeverServeTogether) {
    TempFolder folder;
    const std::filesystem::path socket = folder / "racing.sock";
    // Hosts between their start and stop at this moment; together counts the times a second one
    // was found there.
    std::atomic<int> serving{0};
    std::atomic<int> together{0};
    std::atomic<int> served{0};
    std::vector<std::thread> hosts;
    for (int i = 0; i < 4; ++i) {
        hosts.emplace_back([&] {
            for (int round = 0; round < 100; ++round) {
                ControlServer server;
                // A start that fails because another host holds the path is expected, and the
                // round is simply spent.
                if (server.start(socket, [](std::string_view) { return std::string("ok"); })) {
                    // fetch_add returns the value before the addition, so anything but 0 means
                    // another host was serving already.
                    if (serving.fetch_add(1) != 0) {
                        ++together;
                    }
                    ++served;
                    // Gives the other threads a chance to run while this host is still serving, so
                    // an overlap is more likely to be seen.
                    std::this_thread::yield();
                    // Must come before stop. Were it after, another host could start as soon as
                    // the path was free, find the count still at 1 and report an overlap that
                    // never was.
                    --serving;
                    server.stop();
                }
            }
        });
    }
    for (std::thread& host : hosts) {
        host.join();
    }
    // Without this the test would pass if no host had ever started.
    EXPECT_GT(served.load(), 0);
    EXPECT_EQ(together.load(), 0) << "of " << served.load();
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_FALSE(std::filesystem::exists(socket.string() + ".lock"));
}

TEST(VirtualControlPaths, RuntimeFolderMustBeTheUsersOwn) {
    TempFolder folder;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, since the setenv calls below may invalidate the pointer getenv returned.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0700));
    EXPECT_EQ(controlSocketPath(), folder.path() / "tavrinex-vkbd.sock");
    // 0755 lets other users into the folder, so no socket path is given at all.
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    EXPECT_FALSE(controlSocketPath().has_value());
    ::setenv("XDG_RUNTIME_DIR", "relative/runtime", 1);
    EXPECT_FALSE(controlSocketPath().has_value());
    ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
}

TEST_F(VirtualLibrary, ToolDrivesTheHost) {
    ASSERT_EQ(Init(0), 1);
    // The tool is a separate process that finds the host's socket through the inherited
    // environment.
    ToolRun run = runTool({"dump", "settings"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, factoryLine(Area::Settings));

    run = runTool({"unplug"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Asked of the keyboard in this process, which shows that the tool changed the host and not a
    // copy of its own.
    EXPECT_FALSE(runningVirtualKeyboard()->plugged());
    run = runTool({"lighting"});
    // Exit code 1 means that the request was understood but failed; wrong usage gives 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("unplugged"), std::string::npos);
    EXPECT_EQ(runTool({"plug"}).exitCode, 0);
    EXPECT_EQ(runTool({"fault", "delay", "1", "5000"}).exitCode, 0);
    // A start, as its help says: the fault waits for two replies that behave.
    EXPECT_EQ(runTool({"fault", "error-status", "1", "0xFF", "2"}).exitCode, 0);
    // Clears the faults queued just above, so they cannot touch later replies.
    EXPECT_EQ(runTool({"fault", "none", "0"}).exitCode, 0);

    // Only the host knows this: the file has not changed.
    runningVirtualKeyboard()->setLatencyUs(0);
    const std::uint8_t profile = 2;
    HidServVirtual_WriteArea(HIDSERV_AREA_SETTINGS, 10, &profile, 1);
    // An old firmware, as a keyboard that wants an update reports it.
    EXPECT_EQ(runTool({"firmware", "0x0100"}).exitCode, 0);
    run = runTool({"dump", "all"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string expected;
    // Starts from factory memory and changes only what took effect. The "lighting" above was
    // refused while unplugged, so the profiles are still as they were.
    VirtualMemory memory = factoryMemory();
    memory.settings[kSettingsActiveProfile] = 2;
    // The version is stored low byte first: 0x0100 becomes 0x00, then 0x01.
    memory.settings[kSettingsVersion] = 0x00;
    memory.settings[kSettingsVersion + 1] = 0x01;
    // "dump all" prints the areas in the order of their numbers, one line each.
    for (std::uint32_t area = 0; area < kAreaCount; ++area) {
        expected += std::string(areaName(static_cast<Area>(area))) + ": " +
                    hexBytes(memory.area(static_cast<Area>(area))) + "\n";
    }
    EXPECT_EQ(run.out, expected);
}

TEST_F(VirtualLibrary, ToolWithoutHostReadsTheStateFile) {
    // No Init in this test, so no host answers. With no state file yet either, the tool shows
    // factory memory.
    ToolRun run = runTool({"dump", "settings"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, factoryLine(Area::Settings));

    VirtualMemory memory = factoryMemory();
    memory.settings[kSettingsActiveProfile] = 1;
    memory.colours[0] = 0xAB;
    FileIdentity identity;
    ASSERT_TRUE(storeState(virtualStatePath(), memory, identity));
    run = runTool({"dump", "colours"});
    // The first byte is spelled out as text and the rest comes from hexBytes; substr(2) skips the
    // two digits that stand for that byte.
    EXPECT_EQ(run.out, "colours: AB" + hexBytes(memory.colours).substr(2) + "\n");
    run = runTool({"dump", "settings"});
    EXPECT_EQ(run.out, "settings: " + hexBytes(memory.settings) + "\n");

    // Damaged contents are not an error for dump: it prints factory memory, exits with 0 and puts
    // a warning on stderr.
    TempFolder::writeAt(virtualStatePath(), "TVKS but not really");
    run = runTool({"dump", "settings"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, factoryLine(Area::Settings));
    EXPECT_NE(run.err.find("ignoring"), std::string::npos);

    // Dump can fall back on the file; a key press needs a running keyboard.
    run = runTool({"bank"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no program hosts the virtual keyboard"), std::string::npos);
}

// A FIFO as the state file: dump neither waits for a writer nor shows
// factory memory as if it were the keyboard's, but fails and says why.
TEST_F(VirtualLibrary, ToolWithoutHostRefusesAStateFileThatIsNoRegularFile) {
    std::filesystem::remove(virtualStatePath());
    std::filesystem::create_directories(virtualStatePath().parent_path());
    ASSERT_EQ(::mkfifo(virtualStatePath().c_str(), 0600), 0);
    // Run on another thread because a tool stuck on the FIFO would keep waitpid, and so the whole
    // test, from returning.
    auto running = std::async(std::launch::async, [] { return runTool({"dump", "settings"}); });
    // On a timeout the FIFO's write end is opened and closed, which releases a reader blocked in
    // open. This is needed because FAIL returns from the test, and the destructor of a future from
    // std::async waits for its task.
    if (running.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ::close(::open(virtualStatePath().c_str(), O_WRONLY | O_NONBLOCK));
        FAIL() << "tavrinex-vkbd dump waits on a FIFO";
    }
    const ToolRun run = running.get();
    EXPECT_EQ(run.exitCode, 1);
    // Nothing on stdout, so a script cannot mistake the failure for a dump.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(virtualStatePath().string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    std::filesystem::remove(virtualStatePath());
}

// No host is started here, so each refusal has to come before the tool looks for one; otherwise it
// would exit with 1 and not 2.
TEST(VirtualTool, RefusesBadUsageAndExplainsItself) {
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        const char* said;  // on stderr, or on stdout for --help
    } cases[] = {
        {{"--help"}, 0, "dump AREA"},
        {{}, 2, "no command given"},
        {{"jump"}, 2, "unknown command \"jump\""},
        {{"dump"}, 2, "dump takes one AREA"},
        {{"dump", "keys"}, 2, "unknown AREA \"keys\""},
        {{"consumer", "0x10000"}, 2, "CODE must be a number"},
        {{"fault", "drop"}, 2, "fault takes KIND COUNT [PARAM [AFTER]]"},
        {{"fault", "drop", "1", "0", "4", "9"}, 2, "fault takes KIND COUNT [PARAM [AFTER]]"},
        {{"fault", "drop", "1", "0", "soon"}, 2, "COUNT, PARAM and AFTER must be numbers"},
        {{"fault", "melt", "1"}, 2, "unknown KIND \"melt\""},
        {{"latency", "-5"}, 2, "US must be a number"},
        {{"firmware", "0x10000"}, 2, "VERSION must be a number from 0 to 0xFFFF"},
        {{"firmware"}, 2, "firmware takes 1 argument"},
        {{"plug", "in"}, 2, "plug takes no arguments"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Help is asked for and goes to stdout; complaints go to stderr. Each text is looked up on
        // its own stream only.
        EXPECT_NE((c.exitCode == 0 ? run.out : run.err).find(c.said), std::string::npos)
            << run.out << run.err;
    }
}

}  // namespace
}  // namespace tavrinex::hidserv
