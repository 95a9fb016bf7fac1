#include "cli/bus_client.h"

#include <sys/random.h>
#include <systemd/sd-bus.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>

#include "cli/bus_names.h"

namespace tavrinex::cli {
namespace {

// Flushes queued messages before closing, then drops the reference.
struct BusDeleter {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageDeleter {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;
using Message = std::unique_ptr<sd_bus_message, MessageDeleter>;

class BusError {
  public:
    BusError() = default;
    ~BusError() { sd_bus_error_free(&error_); }
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    sd_bus_error* get() { return &error_; }
    std::string text(int result) const {
        // An error reply may carry no message: its name is the reason then.
        if (error_.message != nullptr && error_.message[0] != '\0') {
            return error_.message;
        }
        if (error_.name != nullptr && error_.name[0] != '\0') {
            return error_.name;
        }
        return std::strerror(-result);
    }
    bool named(const char* name) const {
        return error_.name != nullptr && std::strcmp(error_.name, name) == 0;
    }

  private:
    sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// How long taking a call back may take: the program answers it beside the
// call it runs, at once.
constexpr std::uint64_t kCancelTimeoutUs = 5'000'000;

// A token that names this call among every caller's: 128 random bits.
std::string callToken() {
    unsigned char bytes[16] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) {
            break;  // never short for 16 bytes; the pid and time still tell calls apart
        }
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (const unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 0xF];
    }
    return token + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Takes the call back: NoAnswer when it had not begun (it never will),
// GoesOn when it had, Unknown when the program does not say.
BusReply::State takeBack(sd_bus* bus, const std::string& token, std::string& detail) {
    BusError error;
    sd_bus_message* created = nullptr;
    if (sd_bus_message_new_method_call(bus, &created, kBusName, kBusCallsPath, kBusCallsInterface,
                                       "Cancel") < 0) {
        return BusReply::State::Unknown;
    }
    const Message call(created);
    if (sd_bus_message_append(call.get(), "s", token.c_str()) < 0) {
        return BusReply::State::Unknown;
    }
    sd_bus_message* answer = nullptr;
    const int r = sd_bus_call(bus, call.get(), kCancelTimeoutUs, error.get(), &answer);
    const Message owned(answer);
    int began = 0;
    if (r < 0 || sd_bus_message_read(answer, "b", &began) < 0) {
        detail = error.text(r);
        return BusReply::State::Unknown;
    }
    return began ? BusReply::State::GoesOn : BusReply::State::NoAnswer;
}

// Leaves `state` at its default, NotRunning, and fills in only the reason.
BusReply notRunning(std::string detail) {
    BusReply reply;
    reply.detail = std::move(detail);
    return reply;
}

}  // namespace

BusReply callRunningProgram(const std::vector<std::string>& words, bool json,
                            unsigned timeoutSeconds) {
    sd_bus* opened = nullptr;
    if (const int r = sd_bus_open_user(&opened); r < 0) {
        return notRunning(std::string("no session bus: ") + std::strerror(-r));
    }
    const Bus bus(opened);
    {
        BusError error;
        sd_bus_message* answer = nullptr;
        const int r = sd_bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "NameHasOwner", error.get(),
                                         &answer, "s", kBusName);
        const Message owned(answer);
        int hasOwner = 0;
        if (r < 0 || sd_bus_message_read(answer, "b", &hasOwner) < 0) {
            return notRunning("the session bus does not answer: " + error.text(r));
        }
        if (!hasOwner) {
            return notRunning("Tavrinex is not on the session bus");
        }
    }

    // The call carries a token by which it can be taken back; a program
    // older than that has only "Command", which cannot be.
    const std::string token = callToken();
    BusError error;
    sd_bus_message* answer = nullptr;
    // 0 would mean the bus's default of 25 s; no limit is the largest value.
    const std::uint64_t timeout =
        timeoutSeconds == 0 ? UINT64_MAX : static_cast<std::uint64_t>(timeoutSeconds) * 1000000u;
    auto started = std::chrono::steady_clock::now();
    int r = 0;
    for (const bool withToken : {true, false}) {
        sd_bus_message* created = nullptr;
        if (const int made = sd_bus_message_new_method_call(
                bus.get(), &created, kBusName, withToken ? kBusCallsPath : kBusObjectPath,
                withToken ? kBusCallsInterface : kBusInterface, "Command");
            made < 0) {
            return notRunning(std::string("cannot call Tavrinex: ") + std::strerror(-made));
        }
        const Message call(created);
        std::vector<char*> strv;
        for (const std::string& word : words) {
            strv.push_back(const_cast<char*>(word.c_str()));
        }
        strv.push_back(nullptr);
        if (sd_bus_message_append_strv(call.get(), strv.data()) < 0 ||
            sd_bus_message_append(call.get(), "b", static_cast<int>(json)) < 0 ||
            (withToken && sd_bus_message_append(call.get(), "s", token.c_str()) < 0)) {
            return notRunning("cannot build the call to Tavrinex");
        }
        started = std::chrono::steady_clock::now();
        r = sd_bus_call(bus.get(), call.get(), timeout, error.get(), &answer);
        if (!withToken || r >= 0 ||
            !(error.named("org.freedesktop.DBus.Error.UnknownMethod") ||
              error.named("org.freedesktop.DBus.Error.UnknownObject"))) {
            break;
        }
        sd_bus_error_free(error.get());
    }
    // sd-bus names both a timeout and a peer gone without answering
    // "NoReply"; only the time tells them apart.
    const bool timedOut = timeoutSeconds != 0 && std::chrono::steady_clock::now() - started >=
                                                     std::chrono::seconds(timeoutSeconds);
    const Message owned(answer);
    BusReply reply;
    if (r < 0 && (error.named("org.freedesktop.DBus.Error.ServiceUnknown") ||
                  error.named("org.freedesktop.DBus.Error.NameHasNoOwner"))) {
        return notRunning("Tavrinex left the session bus");  // before it saw the call
    }
    if (r < 0 && timedOut) {
        reply.detail = error.text(r);
        reply.state = takeBack(bus.get(), token, reply.detail);
        return reply;
    }
    if (r < 0) {
        reply.state = BusReply::State::Lost;
        reply.detail = error.text(r);
        return reply;
    }
    std::int32_t code = 0;
    const char* out = nullptr;
    const char* err = nullptr;
    if (sd_bus_message_read(answer, "iss", &code, &out, &err) < 0) {
        reply.state = BusReply::State::Lost;
        reply.detail = "Tavrinex's answer cannot be read";
        return reply;
    }
    reply.state = BusReply::State::Answered;
    reply.code = code;
    reply.out = out;
    reply.err = err;
    return reply;
}

}  // namespace tavrinex::cli
