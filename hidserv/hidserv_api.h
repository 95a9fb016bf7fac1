#pragma once
// The C interface of libhidserv.so, the HID service library through which
// the program reaches the keyboard. Shared by the library and the program:
// one definition of every record, tag and the check-value weights.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Which collection a request addresses. 16 bytes, little-endian.
typedef struct HidServSelector {
    uint32_t matchFlags;  // always 0x0000000F: the four fields below apply
    uint16_t vendorId;
    uint16_t productId;
    uint16_t usagePage;
    uint16_t usage;
    uint32_t reserved;  // 0
} HidServSelector;

#define HIDSERV_MATCH_ALL 0x0000000Fu

// Channel tags: four letters, the first in the most significant byte.
#define HIDSERV_TAG_NONE 0u
#define HIDSERV_TAG_CONS 0x434F4E53u /* "CONS" */
#define HIDSERV_TAG_CTRL 0x4354524Cu /* "CTRL" */
#define HIDSERV_TAG_LED 0x004C4544u  /* "LED" */

// Event kinds.
#define HIDSERV_EVENT_DEVICE_COUNT 0u
#define HIDSERV_EVENT_INPUT 1u

// The input report behind an event. Only `usageCode` (+28) is part of the
// interface: for a consumer-control report it points at the report's 16-bit
// usage code.
#pragma pack(push, 4)
typedef struct HidServReport {
    uint32_t reportId;          // +0: 0 when the collection uses no report ids
    uint32_t length;            // +4: bytes of the report, report id included
    const uint8_t* bytes;       // +8
    uint16_t usagePage;         // +16: the collection the report came from
    uint16_t usage;             // +18
    uint32_t reserved[2];       // +20
    const uint16_t* usageCode;  // +28
} HidServReport;
#pragma pack(pop)

// The request an event belongs to.
typedef struct HidServRequest {
    uint32_t tag;                 // +0: tag of the subscription
    uint32_t count;               // +4: kind 1: data bytes; kind 0: matching devices attached now
    const uint8_t* data;          // +8: kind 1: the report, report id first
    const HidServReport* report;  // +16: kind 1 only
} HidServRequest;

typedef struct HidServEvent {
    uint32_t kind;  // +0: HIDSERV_EVENT_DEVICE_COUNT or HIDSERV_EVENT_INPUT
    uint32_t reserved;
    const HidServRequest* request;  // +8
} HidServEvent;

// The program's one callback. Called on threads of the library's own, one
// thread per subscription; always returns 1. The event and everything it
// points to are valid only during the call.
typedef int (*HidServCallback)(const HidServEvent* event);

// Weights of the request check value, shared by library and program.
extern const uint8_t kHidServCheckWeights[256];

// The check value every request carries: the wrapping sum of the weights of
// every byte of the selector, the callback's address (its low 32 bits,
// little-endian; 0 without callback), the tag (little-endian) and the data.
uint32_t HidServRequestCheck(const HidServSelector* selector, HidServCallback callback,
                             uint32_t tag, const uint8_t* data, size_t length);

// ---- The twelve entry points, looked up by name. ----
// Results: a positive value is success unless stated otherwise; a request
// whose check value does not match is refused with 0.

// Starts the library (backend from HIDSERV_BACKEND: "hidraw", the default,
// or "virtual"). > 0: ready. Calling it again while started returns 1.
int Init(int flags);
// Number of attached devices matching the selector; 0 = none.
int RequestGetDeviceCount(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                          uint32_t check, int reserved);
// Sends one output report to the first matching device. 1 = sent.
int RequestWriteOne(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                    const uint8_t* data, uint32_t length, uint32_t check, int reserved);
// Subscribes to the collection: each input report arrives as a kind-1 event
// and each change of the number of matching devices as a kind-0 event, both
// with this tag, on a thread of the subscription's own. *unitId names it.
int RequestAsyncRead(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                     uint32_t check, uint32_t* unitId);
// Sends the data once, as an output report, to every matching device.
// *unitId names the request.
int RequestStatusWrite(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                       const uint8_t* data, uint32_t length, uint32_t check, uint32_t* unitId);
// Ends the request with that unit id; 0 or an id already ended is ignored.
// Returns 1 when a request ended, else 0.
int DeleteRequestFromUnitId(uint32_t unitId);

// Entry points the program does not use; they work for other clients.
// Sets the diagnostic level (0 quiet, 1 problems, 2 every request, printed
// on stderr); returns the previous level.
int Debug(int level);
// Ends every request, stops the library's threads and closes the devices.
// Init may start it again. Returns 1.
int End(void);
// Ends every request that delivers to `callback`; returns how many ended.
int DeleteRequestFromHandle(HidServCallback callback);
// Sends one output report to every matching device; returns how many took it.
int RequestWrite(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                 const uint8_t* data, uint32_t length, uint32_t check, int reserved);
// Reads a feature report into `data` (data[0] holds the report id to read);
// returns the number of bytes read, 0 on failure; *length receives it too.
int RequestStatusGet(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                     uint8_t* data, uint32_t capacity, uint32_t check, uint32_t* length);
// Sends a feature report (data[0] = report id) to the first matching device.
int RequestStatusSetFeature(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                            const uint8_t* data, uint32_t length, uint32_t check, int reserved);

// ---- Beside the twelve: looked up by name too, and may be absent. ----

// Whether a keyboard is plugged in whose node this user may not open (no
// udev rule grants access), as the library saw it at its last look at the
// devices. Returns that open's errno (EACCES or EPERM), or 0 when there is
// no such node, the library is not started or its backend has no nodes (the
// virtual keyboard). With a non-zero result the node's path is copied to
// `node` (`capacity` bytes, always NUL-terminated, cut when longer; `node`
// may be null). A change of the answer comes with a device-count event on
// every subscription, even when no count changed.
int HidServ_AccessProblem(char* node, uint32_t capacity);

// What tells the attached keyboard from another one of its kind: its USB
// serial number ("serial:…") when it has one, else the USB port it is
// plugged into ("port:…", the device's sysfs path), or for the virtual
// keyboard its state file ("virtual:…"). Copied to `name` (`capacity`
// bytes, always NUL-terminated, cut when longer). Returns the length of
// the whole name, or 0 when no keyboard is attached or the library is not
// started.
int HidServ_KeyboardName(char* name, uint32_t capacity);

#ifdef __cplusplus
}  // extern "C"
#endif

#ifdef __cplusplus
static_assert(sizeof(HidServSelector) == 16, "selector is 16 bytes");
static_assert(offsetof(HidServEvent, request) == 8, "event: request record at +8");
static_assert(offsetof(HidServRequest, count) == 4, "request: count at +4");
static_assert(offsetof(HidServRequest, data) == 8, "request: data at +8");
static_assert(offsetof(HidServRequest, report) == 16, "request: report record at +16");
static_assert(offsetof(HidServReport, usageCode) == 28, "report: usage code pointer at +28");
#endif
