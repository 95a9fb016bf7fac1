// The twelve entry points of libhidserv.so and the access question beside
// them: check every request, then hand it to the backend chosen at Init.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "hidserv/backend.h"
#include "hidserv/c_text.h"
#include "hidserv/hidserv_api.h"
#include "hidserv/subscriptions.h"

namespace tavrinex::hidserv {
namespace {

// The state behind all entry points. Init sets backend and subscriptions together once the backend
// has started, and End clears both, so outside those two calls either both are set or both are
// null.
struct Library {
    std::mutex mutex;  // guards start and end
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Subscriptions> subscriptions;
    // Messages with a level up to this value are printed: 0 still shows why Init failed, 1 adds
    // refused requests, 2 adds accepted ones. End does not reset it.
    int debugLevel = 0;
};

// The instance is not destroyed at exit, so code that runs late, such as a static destructor or a
// remaining thread, still finds it.
Library& library() {
    static Library* instance = new Library();  // lives until the process ends
    return *instance;
}

void trace(int level, const char* format, auto... arguments) {
    if (library().debugLevel >= level) {
        std::fprintf(stderr, "hidserv: ");
        std::fprintf(stderr, format, arguments...);
        std::fputc('\n', stderr);
    }
}

// The request's selector as a collection, or nothing when the request is
// malformed or its check value does not match.
bool accept(const char* entry, const HidServSelector* selector, HidServCallback callback,
            uint32_t tag, const uint8_t* data, size_t length, uint32_t check,
            Collection& collection) {
    // The order of the tests matters: selector and data are checked for null before the check
    // value is computed over them. The test for a backend means that a caller may use
    // library().backend and subscriptions once this returns true. On false, `collection` is left
    // untouched.
    if (selector == nullptr || selector->matchFlags != HIDSERV_MATCH_ALL) {
        trace(1, "%s: refused, selector missing or not matching on all four fields", entry);
        return false;
    }
    if (length > 0 && data == nullptr) {
        trace(1, "%s: refused, no data", entry);
        return false;
    }
    // Callers must pass exactly what the client summed, for example null data and length 0 for a
    // device count or a subscription.
    if (HidServRequestCheck(selector, callback, tag, data, length) != check) {
        trace(1, "%s: refused, check value does not match", entry);
        return false;
    }
    if (library().backend == nullptr) {
        trace(1, "%s: refused, library not started", entry);
        return false;
    }
    collection =
        Collection{selector->vendorId, selector->productId, selector->usagePage, selector->usage};
    trace(2, "%s %04x:%04x %04x/%04x tag %08x, %zu bytes", entry, collection.vendorId,
          collection.productId, collection.usagePage, collection.usage, tag, length);
    return true;
}

}  // namespace
}  // namespace tavrinex::hidserv

using namespace tavrinex::hidserv;

extern "C" {

int Init(int /*flags*/) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // While started, a further Init keeps the running backend and does not read the environment
    // again.
    if (lib.backend != nullptr) {
        return 1;
    }
    // Without the variable, a level set earlier through Debug stays in force. Text that is not a
    // number gives level 0.
    if (const char* level = std::getenv("HIDSERV_DEBUG")) {
        lib.debugLevel = std::atoi(level);
    }
    const char* choice = std::getenv("HIDSERV_BACKEND");
    const std::string_view name = choice != nullptr ? choice : "hidraw";
    std::unique_ptr<Backend> backend;
    if (name == "virtual") {
        backend = makeVirtualBackend();
    } else if (name == "hidraw" || name.empty()) {
        backend = makeHidrawBackend();
    } else {
        trace(0, "unknown HIDSERV_BACKEND \"%.*s\" (use hidraw or virtual)",
              static_cast<int>(name.size()), name.data());
        return 0;
    }
    if (backend == nullptr) {
        trace(0, "the %.*s backend is not available", static_cast<int>(name.size()), name.data());
        return 0;
    }
    // The lambda holds a plain pointer because ownership moves to lib below. Moving the unique_ptr
    // leaves the object where it is, so the pointer stays valid until End destroys the backend.
    Backend* raw = backend.get();
    auto subscriptions =
        std::make_unique<Subscriptions>([raw](const Collection& c) { return raw->deviceCount(c); });
    // The backend is given the subscriptions here, so they must exist first. If it fails, both
    // locals are destroyed and lib's pointers stay null, so Init can be tried again.
    if (!backend->start(*subscriptions)) {
        trace(0, "the %.*s backend could not start", static_cast<int>(name.size()), name.data());
        return 0;
    }
    lib.subscriptions = std::move(subscriptions);
    lib.backend = std::move(backend);
    return 1;
}

int End(void) {
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Requests end first, while the backend their device-count function points to still exists.
    // The backend is then stopped and destroyed before the subscriptions it was started with.
    // Without a prior Init both tests fail and End just returns 1.
    if (lib.subscriptions) {
        lib.subscriptions->endAll();
    }
    if (lib.backend) {
        lib.backend->stop();
    }
    lib.backend.reset();
    lib.subscriptions.reset();
    return 1;
}

int Debug(int level) {
    const int previous = library().debugLevel;
    library().debugLevel = level;
    return previous;
}

int RequestGetDeviceCount(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                          uint32_t check, int /*reserved*/) {
    Collection collection;
    if (!accept("RequestGetDeviceCount", selector, callback, tag, nullptr, 0, check, collection)) {
        return 0;
    }
    const int count = library().backend->deviceCount(collection);
    // A negative result is reported as no devices, so clients see only counts of 0 or more.
    return count < 0 ? 0 : count;
}

int RequestWriteOne(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                    const uint8_t* data, uint32_t length, uint32_t check, int /*reserved*/) {
    Collection collection;
    // accept lets a length of 0 through, since requests without data need that, so an empty report
    // has to be refused here.
    if (length == 0 ||
        !accept("RequestWriteOne", selector, callback, tag, data, length, check, collection)) {
        return 0;
    }
    // The false asks for the first matching device only, where RequestWrite passes true for all of
    // them. Any positive result becomes 1.
    return library().backend->writeOutput(collection, {data, length}, false) > 0 ? 1 : 0;
}

int RequestWrite(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                 const uint8_t* data, uint32_t length, uint32_t check, int /*reserved*/) {
    Collection collection;
    if (length == 0 ||
        !accept("RequestWrite", selector, callback, tag, data, length, check, collection)) {
        return 0;
    }
    // The backend's count is passed on unchanged: 2 when two devices took the report.
    return library().backend->writeOutput(collection, {data, length}, true);
}

int RequestAsyncRead(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                     uint32_t check, uint32_t* unitId) {
    Collection collection;
    // accept allows a null callback, but a subscription needs one to deliver its events to.
    if (callback == nullptr ||
        !accept("RequestAsyncRead", selector, callback, tag, nullptr, 0, check, collection)) {
        return 0;
    }
    // The id is what DeleteRequestFromUnitId takes later. A client that passes a null unitId can
    // still end the subscription by its callback, through DeleteRequestFromHandle.
    const uint32_t id = library().subscriptions->subscribe(collection, callback, tag);
    if (unitId != nullptr) {
        *unitId = id;
    }
    return 1;
}

int RequestStatusWrite(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                       const uint8_t* data, uint32_t length, uint32_t check, uint32_t* unitId) {
    Collection collection;
    if (length == 0 ||
        !accept("RequestStatusWrite", selector, callback, tag, data, length, check, collection)) {
        return 0;
    }
    const int written = library().backend->writeOutput(collection, {data, length}, true);
    // The write has already been done when the id is recorded. The id is handed out even if no
    // device took the report, so a result of 0 can come with *unitId set.
    const uint32_t id = library().subscriptions->recordOneShot(callback);
    if (unitId != nullptr) {
        *unitId = id;
    }
    return written > 0 ? 1 : 0;
}

int RequestStatusGet(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                     uint8_t* data, uint32_t capacity, uint32_t check, uint32_t* length) {
    Collection collection;
    // Cleared before any check, so a refused or failed request leaves 0 here and not an old value.
    if (length != nullptr) {
        *length = 0;
    }
    // The check covers the requested report id only: the rest of the buffer
    // is where the answer goes.
    if (capacity == 0 ||
        !accept("RequestStatusGet", selector, callback, tag, data, 1, check, collection)) {
        return 0;
    }
    // The backend gets the whole buffer: with capacity 64 and data[0] = 5, the check covered just
    // the 5, but the answer may fill all 64 bytes.
    const int read = library().backend->getFeature(collection, {data, capacity});
    if (read <= 0) {
        return 0;
    }
    if (length != nullptr) {
        *length = static_cast<uint32_t>(read);
    }
    return read;
}

int RequestStatusSetFeature(const HidServSelector* selector, HidServCallback callback, uint32_t tag,
                            const uint8_t* data, uint32_t length, uint32_t check,
                            int /*reserved*/) {
    Collection collection;
    if (length == 0 || !accept("RequestStatusSetFeature", selector, callback, tag, data, length,
                               check, collection)) {
        return 0;
    }
    return library().backend->sendFeature(collection, {data, length}) > 0 ? 1 : 0;
}

int DeleteRequestFromUnitId(uint32_t unitId) {
    Library& lib = library();
    // Unit id 0 stands for no request. The id alone names the request, so no selector or check
    // value is needed.
    if (unitId == 0 || lib.subscriptions == nullptr) {
        return 0;
    }
    return lib.subscriptions->end(unitId) ? 1 : 0;
}

int DeleteRequestFromHandle(HidServCallback callback) {
    Library& lib = library();
    // RequestStatusWrite can record a request without a callback; refusing null here keeps it from
    // being used to select those.
    if (callback == nullptr || lib.subscriptions == nullptr) {
        return 0;
    }
    return lib.subscriptions->endAllFor(callback);
}

int HidServ_KeyboardName(char* name, uint32_t capacity) {
    copyCText({}, name, capacity);
    Backend* backend = library().backend.get();
    if (backend == nullptr) {
        return 0;
    }
    const std::string text = backend->keyboardName();
    copyCText(text, name, capacity);
    return static_cast<int>(text.size());
}

int HidServ_AccessProblem(char* node, uint32_t capacity) {
    // The client's buffer is emptied first, so a result of 0 comes with an empty string. The path
    // is copied only along with a non-zero errno.
    copyCText({}, node, capacity);
    Backend* backend = library().backend.get();
    if (backend == nullptr) {
        return 0;
    }
    std::string path;
    const int error = backend->accessProblem(path);
    if (error != 0) {
        copyCText(path, node, capacity);
    }
    return error;
}

}  // extern "C"
