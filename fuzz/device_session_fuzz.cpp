// A whole session against a keyboard whose every answer comes from the
// fuzzer: what the program does when a keyboard arrives (factory key table,
// settings block, the whole configuration, the lighting), then a change of
// a key written back. Whatever the keyboard answers, nothing reads or
// writes outside its buffers and the image stays within its limits.
//
// Input: for each report the program sends, one byte says how the keyboard
// answers it: 0 echoes the request's header with the next byte as status and
// the next 56 bytes as payload; 1 sends the next 64 bytes as they are;
// 2 sends nothing; 3 echoes another offset. When the input is used up the
// keyboard is gone.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "device/command_set.h"
#include "device/hidserv_binding.h"
#include "device/transport.h"
#include "fuzz/fuzz_folder.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/key_button_marks.h"
#include "model/key_function.h"
#include "model/model_ui.h"

namespace {

using namespace tavrinex;

std::span<const std::uint8_t> g_input;

bool take(std::size_t count, std::span<const std::uint8_t>& bytes) {
    if (g_input.size() < count) {
        return false;
    }
    bytes = g_input.first(count);
    g_input = g_input.subspan(count);
    return true;
}

int deviceCount(const HidServSelector*, HidServCallback, std::uint32_t, std::uint32_t, int) {
    return g_input.empty() ? 0 : 1;
}

// The answer goes to the transport before the send returns: the hand-off is
// armed by then, so the wait finds it at once.
int writeOne(const HidServSelector*, HidServCallback, std::uint32_t, const std::uint8_t* data,
             std::uint32_t length, std::uint32_t, int) {
    std::span<const std::uint8_t> op;
    if (length < 8 || !take(1, op)) {
        return 0;
    }
    std::array<std::uint8_t, 64> reply{};
    std::span<const std::uint8_t> bytes;
    switch (op[0] % 4) {
        case 0:
        case 3:
            std::copy_n(data, 7, reply.begin());
            if (op[0] % 4 == 3) {
                reply[5] = static_cast<std::uint8_t>(reply[5] + 56);
            }
            if (take(1, bytes)) {
                reply[7] = bytes[0];
            }
            bytes = g_input.first(std::min<std::size_t>(56, g_input.size()));
            g_input = g_input.subspan(bytes.size());
            std::copy(bytes.begin(), bytes.end(), reply.begin() + 8);
            break;
        case 1:
            bytes = g_input.first(std::min<std::size_t>(64, g_input.size()));
            g_input = g_input.subspan(bytes.size());
            std::copy(bytes.begin(), bytes.end(), reply.begin());
            break;
        default:
            return 1;  // sent, never answered
    }
    device::ReplyIntake(reply.data(), reply.size());
    return 1;
}

class Marks : public model::KeyButtonView {
  public:
    void setAssigned(int, bool) override {}
    void setTooltip(int, const std::string& text) override {
        if (text.size() > 1 << 20) {
            std::abort();
        }
    }
};

model::KeyTable g_builtInDefaults;
Marks g_marks;

void setUpOnce() {
    device::HidServLibrary library;
    library.RequestGetDeviceCount = &deviceCount;
    library.RequestWriteOne = &writeOne;
    device::bindHidServEntryPoints(library);
    device::setTransportTimings({std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                 std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    // Removed at exit (scripts/fuzz puts the temporary folder in memory).
    appPaths().perUserFolder = fuzzing::fuzzFolder();
    g_builtInDefaults = model::defaultKeyTable();
    model::modelUi().keyButtons = &g_marks;
}

void checkImage() {
    const model::LockedImage locked = model::workingImage();
    const model::ConfigImage& image = *locked;
    if (image.macros.size() > model::kMaxMacros) {
        std::abort();
    }
    for (const model::MacroRecord& macro : image.macros) {
        if (macro.events.size() > model::kMaxMacroEvents) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUpOnce(), true);
    (void)ready;
    if (size == 0) {
        return 0;
    }
    g_input = std::span<const std::uint8_t>(data, size);
    AppShared& shared = appShared();
    shared.currentProfile.store(-1);
    shared.macroAreaCapacity.store(0);
    model::setDefaultKeyTable(g_builtInDefaults);

    // Arrival.
    device::KeyTable defaults{};
    if (device::ReadDefaultKeyTable(defaults) == device::CommandResult::Ok) {
        model::setDefaultKeyTable(defaults);
    }
    device::SettingsBlock settings{};
    if (device::ReadSettingsBlock(settings) == device::CommandResult::Ok) {
        shared.macroAreaCapacity.store(
            static_cast<std::uint32_t>(settings[device::kSettingsMacroCapacity]) *
            device::kMacroUnit);
    }
    // The configuration and the lighting, as the window shows them.
    const model::ConfigurationOutcome read = model::ReloadFromKeyboard(false);
    checkImage();
    const int profile = device::GetCurrentProfile();
    if (profile > 2 || (read.ok() && profile < 0)) {
        std::abort();
    }
    lighting::lightingState().shownProfile = std::max(profile, 0);
    (void)lighting::LoadLighting();

    // A change, applied.
    {
        const model::LockedImage image = model::workingImage();
        image->profileBlock(std::max(profile, 0))[0x1E].type =
            static_cast<std::uint16_t>(model::KeyFunctionType::Disabled);
        (void)model::MakeSnapshotAndWrite(data[0] % 2 == 0);
    }
    return 0;
}
