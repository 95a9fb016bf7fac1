/*
 * Loads the HID service library and publishes its entry points to the whole process through one
 * atomic pointer. Binding takes a mutex, while hidServ() just loads the pointer and can be called
 * from any thread. The pointer is set last, so callers see either null or a filled table.
 */
#include "device/hidserv_binding.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace tavrinex::device {

namespace {

std::mutex g_bindMutex;
HidServLibrary g_library;
std::atomic<const HidServLibrary*> g_bound{nullptr};

template <typename Function>
bool lookUp(void* handle, const char* name, Function& function, std::string& missing) {
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        // Only the first missing name is kept: with Debug and End both absent, the outcome names
        // Debug.
        if (missing.empty()) {
            missing = name;
        }
        return false;
    }
    function = reinterpret_cast<Function>(symbol);
    return true;
}

}  // namespace

std::filesystem::path hidServLibraryPath(const std::filesystem::path& folder) {
    return folder / "libhidserv.so";
}

BindOutcome bindHidServ(const std::filesystem::path& library) {
    std::lock_guard lock(g_bindMutex);
    // A second call after a success changes nothing and ignores its path; after a failure the
    // pointer is still null, so the call tries again.
    if (g_bound.load() != nullptr) {
        return {BindResult::Bound, {}};
    }
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's names from resolving symbols of libraries loaded later.
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = ::dlerror();
        return {BindResult::LibraryMissing, error != nullptr ? error : library.string()};
    }
    HidServLibrary lib;
    lib.handle = handle;
    std::string missing;
    bool all = true;
    // The lookup stands left of && so that it runs even after an earlier one failed.
    all = lookUp(handle, "Init", lib.Init, missing) && all;
    all = lookUp(handle, "RequestGetDeviceCount", lib.RequestGetDeviceCount, missing) && all;
    all = lookUp(handle, "RequestWriteOne", lib.RequestWriteOne, missing) && all;
    all = lookUp(handle, "RequestAsyncRead", lib.RequestAsyncRead, missing) && all;
    all = lookUp(handle, "RequestStatusWrite", lib.RequestStatusWrite, missing) && all;
    all = lookUp(handle, "DeleteRequestFromUnitId", lib.DeleteRequestFromUnitId, missing) && all;
    all = lookUp(handle, "Debug", lib.Debug, missing) && all;
    all = lookUp(handle, "End", lib.End, missing) && all;
    all = lookUp(handle, "DeleteRequestFromHandle", lib.DeleteRequestFromHandle, missing) && all;
    all = lookUp(handle, "RequestWrite", lib.RequestWrite, missing) && all;
    all = lookUp(handle, "RequestStatusGet", lib.RequestStatusGet, missing) && all;
    all = lookUp(handle, "RequestStatusSetFeature", lib.RequestStatusSetFeature, missing) && all;
    if (!all) {
        ::dlclose(handle);
        return {BindResult::EntryPointMissing, missing};
    }
    if (lib.Init(0) <= 0) {
        // The library stays loaded: its threads may already run.
        return {BindResult::InitFailed, "Init"};
    }
    g_library = lib;
    g_bound.store(&g_library);
    return {BindResult::Bound, {}};
}

void bindHidServEntryPoints(const HidServLibrary& library) {
    std::lock_guard lock(g_bindMutex);
    // Unbound while the table is overwritten: a hidServ() call during the copy gets null.
    g_bound.store(nullptr);
    g_library = library;
    g_bound.store(&g_library);
}

const HidServLibrary* hidServ() {
    return g_bound.load();
}

void* hidServSymbol(const char* name) {
    const HidServLibrary* lib = hidServ();
    // Looks in the handle of the current binding, so what it finds depends on the handle the bound
    // table carries.
    return lib != nullptr ? ::dlsym(lib->handle, name) : nullptr;
}

}  // namespace tavrinex::device
