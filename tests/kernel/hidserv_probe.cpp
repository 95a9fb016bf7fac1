// hidserv-probe: a small host program on libhidserv.so for the kernel stage.
//
//   hidserv-probe count   prints "control N consumer N led N", the device
//                         count of each collection the program selects
//   hidserv-probe watch   subscribes to the control and consumer
//                         collections and prints each event as a line:
//                           count CTRL|CONS N      the device count changed
//                           consumer XXXX          a consumer usage code
//                           control N              a control report of N bytes
//                         and takes commands on stdin, one a line:
//                           led XX    sends the LED report 05 XX (prints "led R")
//                           count     prints the counts as `count` does
//                           access    prints "access ERRNO NODE": a keyboard
//                                     node this user may not open (0: none)
//                         until stdin ends.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "hidserv/hidserv_api.h"

namespace {

constexpr HidServSelector selector(uint16_t page, uint16_t usage) {
    return {HIDSERV_MATCH_ALL, 0x0C45, 0x5004, page, usage, 0};
}
constexpr HidServSelector kControl = selector(0xFF1C, 0x0092);
constexpr HidServSelector kConsumer = selector(0x000C, 0x0001);
constexpr HidServSelector kLed = selector(0x0008, 0x0089);

std::mutex g_print;

void line(const char* format, auto... arguments) {
    std::lock_guard lock(g_print);
    std::printf(format, arguments...);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

extern "C" int onEvent(const HidServEvent* event) {
    const HidServRequest& request = *event->request;
    const char* tag = request.tag == HIDSERV_TAG_CTRL ? "CTRL" : "CONS";
    if (event->kind == HIDSERV_EVENT_DEVICE_COUNT) {
        line("count %s %u", tag, request.count);
    } else if (request.tag == HIDSERV_TAG_CONS && request.report != nullptr &&
               request.report->usageCode != nullptr) {
        uint16_t code = 0;
        std::memcpy(&code, request.report->usageCode, sizeof code);
        line("consumer %04x", code);
    } else {
        line("control %u", request.count);
    }
    return 1;
}

int count(const HidServSelector& s) {
    return RequestGetDeviceCount(&s, nullptr, 0, HidServRequestCheck(&s, nullptr, 0, nullptr, 0),
                                 0);
}

void printCounts() {
    line("control %d consumer %d led %d", count(kControl), count(kConsumer), count(kLed));
}

bool subscribe(const HidServSelector& s, uint32_t tag) {
    uint32_t unit = 0;
    return RequestAsyncRead(&s, &onEvent, tag, HidServRequestCheck(&s, &onEvent, tag, nullptr, 0),
                            &unit) == 1;
}

int watch() {
    if (!subscribe(kControl, HIDSERV_TAG_CTRL) || !subscribe(kConsumer, HIDSERV_TAG_CONS)) {
        line("subscribe failed");
        return 1;
    }
    line("watching");
    char text[128];
    while (std::fgets(text, sizeof text, stdin) != nullptr) {
        unsigned value = 0;
        if (std::sscanf(text, "led %x", &value) == 1) {
            const uint8_t report[2] = {0x05, static_cast<uint8_t>(value)};
            uint32_t unit = 0;
            const int sent = RequestStatusWrite(
                &kLed, &onEvent, HIDSERV_TAG_LED, report, sizeof report,
                HidServRequestCheck(&kLed, &onEvent, HIDSERV_TAG_LED, report, sizeof report),
                &unit);
            line("led %d", sent);
        } else if (std::strncmp(text, "count", 5) == 0) {
            printCounts();
        } else if (std::strncmp(text, "access", 6) == 0) {
            char node[256];
            const int error = HidServ_AccessProblem(node, sizeof node);
            line("access %d %s", error, node);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode != "count" && mode != "watch") {
        std::fprintf(stderr, "usage: hidserv-probe count|watch\n");
        return 2;
    }
    if (Init(0) <= 0) {
        std::fprintf(stderr, "hidserv-probe: the library did not start\n");
        return 1;
    }
    int result = 0;
    if (mode == "count") {
        printCounts();
    } else {
        result = watch();
    }
    End();
    return result;
}
