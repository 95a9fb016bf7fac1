#pragma once
// Binds the HID service library at run time and looks up its entry points.

#include <filesystem>
#include <string>

#include "hidserv/hidserv_api.h"

namespace tavrinex::device {

// The twelve entry points of the HID service library, looked up by name.
struct HidServLibrary {
    decltype(&::Init) Init = nullptr;
    decltype(&::RequestGetDeviceCount) RequestGetDeviceCount = nullptr;
    decltype(&::RequestWriteOne) RequestWriteOne = nullptr;
    decltype(&::RequestAsyncRead) RequestAsyncRead = nullptr;
    decltype(&::RequestStatusWrite) RequestStatusWrite = nullptr;
    decltype(&::DeleteRequestFromUnitId) DeleteRequestFromUnitId = nullptr;
    decltype(&::Debug) Debug = nullptr;
    decltype(&::End) End = nullptr;
    decltype(&::DeleteRequestFromHandle) DeleteRequestFromHandle = nullptr;
    decltype(&::RequestWrite) RequestWrite = nullptr;
    decltype(&::RequestStatusGet) RequestStatusGet = nullptr;
    decltype(&::RequestStatusSetFeature) RequestStatusSetFeature = nullptr;

    void* handle = nullptr;  // of the loaded library; looks up further names
};

enum class BindResult { Bound, LibraryMissing, EntryPointMissing, InitFailed };

struct BindOutcome {
    BindResult result = BindResult::LibraryMissing;
    std::string detail;  // the loader's message or the missing name
};

// Loads the library, looks up all twelve entry points and calls Init(0).
// On success the process-wide binding (hidServ()) is set; on any failure it
// stays unbound and the outcome says why.
BindOutcome bindHidServ(const std::filesystem::path& library);

// Binds entry points that live in this process instead of a loaded library
// (a fuzzer's scripted keyboard), replacing any earlier binding. Init is not
// called.
void bindHidServEntryPoints(const HidServLibrary& library);

// "libhidserv.so" in `folder` (the executable's folder).
std::filesystem::path hidServLibraryPath(const std::filesystem::path& folder);

// The process-wide binding; null until bindHidServ succeeded.
const HidServLibrary* hidServ();

// A name the library exports besides the twelve (the virtual keyboard's
// controls); null when it is not there or nothing is bound.
void* hidServSymbol(const char* name);

}  // namespace tavrinex::device
