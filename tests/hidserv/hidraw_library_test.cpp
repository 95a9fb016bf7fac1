// The built libhidserv.so, loaded as the program loads it, on the default
// backend and the machine's real devices.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <hidapi/hidapi.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "hidserv/hidserv_api.h"

namespace {

class ScopedUnsetEnv {
  public:
    explicit ScopedUnsetEnv(const char* name) : name_(name) {
        if (const char* value = ::getenv(name)) {
            saved_ = value;
        }
        ::unsetenv(name);
    }
    ~ScopedUnsetEnv() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

bool keyboardListed() {
    hid_device_info* list = hid_enumerate(0x0C45, 0x5004);
    hid_free_enumeration(list);
    return list != nullptr;
}

TEST(HidrawLibraryTest, DefaultBackendStartsAndCountsNoKeyboardWhenNoneIsAttached) {
    const ScopedUnsetEnv backend("HIDSERV_BACKEND");
    void* library = ::dlopen(TAVRINEX_BIN_DIR "/libhidserv.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto init = reinterpret_cast<decltype(&Init)>(::dlsym(library, "Init"));
    const auto end = reinterpret_cast<decltype(&End)>(::dlsym(library, "End"));
    const auto count = reinterpret_cast<decltype(&RequestGetDeviceCount)>(
        ::dlsym(library, "RequestGetDeviceCount"));
    const auto check =
        reinterpret_cast<decltype(&HidServRequestCheck)>(::dlsym(library, "HidServRequestCheck"));
    ASSERT_TRUE(init && end && count && check);

    ASSERT_GT(init(0), 0);
    const HidServSelector control{HIDSERV_MATCH_ALL, 0x0C45, 0x5004, 0xFF1C, 0x0092, 0};
    const int attached = count(&control, nullptr, 0, check(&control, nullptr, 0, nullptr, 0), 0);
    EXPECT_GE(attached, 0);
    if (!keyboardListed()) {
        EXPECT_EQ(attached, 0);
    }
    // Beside the twelve: why a plugged-in keyboard is not counted.
    const auto accessProblem = reinterpret_cast<decltype(&HidServ_AccessProblem)>(
        ::dlsym(library, "HidServ_AccessProblem"));
    ASSERT_NE(accessProblem, nullptr) << "not exported";
    if (!keyboardListed()) {
        char node[16] = "stale";
        EXPECT_EQ(accessProblem(node, sizeof node), 0);
        EXPECT_STREQ(node, "");
    }
    EXPECT_EQ(end(), 1);
    // Not unloaded: nothing of the library may run after this, and keeping
    // it loaded costs nothing in a test process.
}

}  // namespace
