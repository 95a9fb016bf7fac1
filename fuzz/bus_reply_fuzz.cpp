// tavrinexctl's side of the session bus: what it makes of any answer the
// bus and the running program give. A bus is played in this process (a
// socket named by DBUS_SESSION_BUS_ADDRESS, served by sd-bus on a thread):
// the call carries exactly the command's words and --json; only an answer
// that starts with (iss) counts as the program's result, and then as it
// was sent; no name owner, or a bus that does not answer that question, means
// the program is not running; an error reply or a connection closed is a
// lost call with the reason; nothing here takes the time-out.
//
// Input: byte 0: how NameHasOwner is answered (true, false, an error, a
// string), byte 1: how Command is answered (an (iss) return, another
// signature, an error with a name of its own or one of the bus's "no owner"
// names, the connection closed); then the exit code (4 bytes) and strings
// apart by NUL bytes: the command's words up to an empty one, then what the
// answer carries.
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-id128.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/bus_client.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"

namespace {

using tavrinex::cli::BusReply;

int g_listener = -1;

void setUpOnce() {
    const std::string path = (tavrinex::fuzzing::fuzzFolder() / "bus").string();
    g_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    FUZZ_CHECK(path.size() < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    FUZZ_CHECK(::bind(g_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
               0);
    FUZZ_CHECK(::listen(g_listener, 4) == 0);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);
}

// Valid UTF-8 from any bytes (a bus refuses anything else): bytes above
// 0x7F stand for the code points of the same value.
std::string utf8(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
        } else {
            text.push_back(static_cast<char>(0xC0 | byte >> 6));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

struct Script {
    int ownerAnswer = 0;
    int commandAnswer = 0;
    std::int32_t code = 0;
    std::vector<std::string> words;
    bool json = false;
    std::string out;
    std::string err;
    std::string errorName;
    // What the bus saw.
    std::vector<std::string> calledWords;
    int calledJson = -1;
    bool commandCalled = false;
};

constexpr const char* kNoOwnerNames[] = {"org.freedesktop.DBus.Error.ServiceUnknown",
                                         "org.freedesktop.DBus.Error.NameHasNoOwner"};

// Answers one method call; false once the connection is to be closed.
bool answer(sd_bus_message* call, Script& script) {
    const char* member = sd_bus_message_get_member(call);
    if (member == nullptr) {
        return true;
    }
    const std::string_view name = member;
    if (name == "Hello") {
        FUZZ_CHECK(sd_bus_reply_method_return(call, "s", ":1.7") >= 0);
        return true;
    }
    if (name == "NameHasOwner") {
        const char* asked = nullptr;
        FUZZ_CHECK(sd_bus_message_read(call, "s", &asked) >= 0);
        FUZZ_CHECK(std::string_view(asked) == "org.tavrinex.Tavrinex");
        switch (script.ownerAnswer % 4) {
            case 0:
                FUZZ_CHECK(sd_bus_reply_method_return(call, "b", 1) >= 0);
                break;
            case 1:
                FUZZ_CHECK(sd_bus_reply_method_return(call, "b", 0) >= 0);
                break;
            case 2:
                FUZZ_CHECK(sd_bus_reply_method_errorf(call, "org.freedesktop.DBus.Error.Failed",
                                                      "%s", script.err.c_str()) >= 0);
                break;
            default:
                FUZZ_CHECK(sd_bus_reply_method_return(call, "s", "yes") >= 0);
                break;
        }
        return true;
    }
    if (name != "Command") {
        sd_bus_reply_method_errorf(call, "org.freedesktop.DBus.Error.UnknownMethod", "no");
        return true;
    }
    script.commandCalled = true;
    char** words = nullptr;
    int json = 0;
    // An empty array reads as no list at all.
    if (sd_bus_message_read_strv(call, &words) >= 0) {
        for (char** word = words; word != nullptr && *word != nullptr; ++word) {
            script.calledWords.emplace_back(*word);
            std::free(*word);
        }
        std::free(words);
        if (sd_bus_message_read(call, "b", &json) >= 0) {
            script.calledJson = json;
        }
    }
    const char* out = script.out.c_str();
    const char* err = script.err.c_str();
    switch (script.commandAnswer % 7) {
        case 0:
            FUZZ_CHECK(sd_bus_reply_method_return(call, "iss", script.code, out, err) >= 0);
            break;
        case 1:
            FUZZ_CHECK(sd_bus_reply_method_return(call, "is", script.code, out) >= 0);
            break;
        case 2:
            FUZZ_CHECK(sd_bus_reply_method_return(call, "sss", out, out, err) >= 0);
            break;
        case 3:
            FUZZ_CHECK(sd_bus_reply_method_return(call, "issi", script.code, out, err, 1) >= 0);
            break;
        case 4:
            FUZZ_CHECK(sd_bus_reply_method_errorf(call, script.errorName.c_str(), "%s", err) >= 0);
            break;
        case 5:
            FUZZ_CHECK(
                sd_bus_reply_method_errorf(call, kNoOwnerNames[script.code & 1], "%s", err) >= 0);
            break;
        default:
            return false;
    }
    return true;
}

void serve(int fd, Script& script) {
    sd_bus* bus = nullptr;
    FUZZ_CHECK(sd_bus_new(&bus) >= 0);
    sd_id128_t id;
    FUZZ_CHECK(sd_id128_randomize(&id) >= 0);
    FUZZ_CHECK(sd_bus_set_fd(bus, fd, fd) >= 0);
    FUZZ_CHECK(sd_bus_set_server(bus, 1, id) >= 0);
    FUZZ_CHECK(sd_bus_start(bus) >= 0);
    bool open = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (open && std::chrono::steady_clock::now() < deadline) {
        sd_bus_message* message = nullptr;
        const int r = sd_bus_process(bus, &message);
        if (r < 0) {
            break;  // the client went away
        }
        if (message != nullptr) {
            if (sd_bus_message_is_method_call(message, nullptr, nullptr) > 0) {
                open = answer(message, script);
                if (script.commandCalled && open) {
                    sd_bus_flush(bus);
                }
            }
            sd_bus_message_unref(message);
            continue;
        }
        if (r == 0 && sd_bus_wait(bus, 100000) < 0) {
            break;
        }
    }
    sd_bus_flush_close_unref(bus);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUpOnce(), true);
    (void)ready;
    if (size < 6) {
        return 0;
    }
    Script script;
    script.ownerAnswer = data[0];
    script.commandAnswer = data[1];
    script.json = (data[0] & 0x80) != 0;
    std::memcpy(&script.code, data + 2, 4);
    std::vector<std::string> strings;
    std::string_view rest(reinterpret_cast<const char*>(data) + 6, size - 6);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        strings.push_back(utf8(rest.substr(0, end)));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    std::size_t at = 0;
    while (at < strings.size() && !strings[at].empty()) {
        script.words.push_back(strings[at++]);
    }
    ++at;
    script.out = at < strings.size() ? strings[at] : "";
    script.err = at + 1 < strings.size() ? strings[at + 1] : "";
    // An error name of a valid form: "a.b" with the fuzzer's letters.
    std::string letters;
    for (const char c : at + 2 < strings.size() ? strings[at + 2] : "") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            letters.push_back(c);
        }
    }
    script.errorName = "org.example." + (letters.empty() ? std::string("Failed") : letters);

    std::thread server([&] {
        const int fd = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
        FUZZ_CHECK(fd >= 0);
        serve(fd, script);
    });
    const auto started = std::chrono::steady_clock::now();
    const BusReply reply = tavrinex::cli::callRunningProgram(script.words, script.json, 5);
    server.join();
    FUZZ_CHECK(std::chrono::steady_clock::now() - started < std::chrono::seconds(4));
    FUZZ_CHECK(reply.state != BusReply::State::NoAnswer);

    if (script.ownerAnswer % 4 != 0) {
        FUZZ_CHECK(reply.state == BusReply::State::NotRunning && !reply.detail.empty());
        FUZZ_CHECK(!script.commandCalled);
        return 0;
    }
    FUZZ_CHECK(script.commandCalled);
    FUZZ_CHECK(script.calledWords == script.words);
    FUZZ_CHECK(script.calledJson == (script.json ? 1 : 0));
    switch (script.commandAnswer % 7) {
        case 0:
        case 3:  // a value after the three is left unread
            FUZZ_CHECK(reply.state == BusReply::State::Answered);
            FUZZ_CHECK(reply.code == script.code && reply.out == script.out &&
                       reply.err == script.err);
            break;
        case 5:
            FUZZ_CHECK(reply.state == BusReply::State::NotRunning && !reply.detail.empty());
            break;
        case 4:
            FUZZ_CHECK(reply.state == BusReply::State::Lost);
            FUZZ_CHECK(reply.detail == (script.err.empty() ? reply.detail : script.err));
            FUZZ_CHECK(!reply.detail.empty());
            break;
        default:
            FUZZ_CHECK(reply.state == BusReply::State::Lost && !reply.detail.empty());
            break;
    }
    return 0;
}
