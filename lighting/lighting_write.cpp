#include "lighting/lighting_write.h"

#include <atomic>

#include "device/command_set.h"
#include "lighting/lighting_view.h"

namespace tavrinex::lighting {
namespace {

// Written and taken on the thread that writes the lighting (the window's or
// the tool's); atomic because nothing else ties the two together.
std::atomic<device::CommandResult>& pendingFailure() {
    static std::atomic<device::CommandResult> failure{device::CommandResult::Ok};
    return failure;
}

}  // namespace

LightingWrite::LightingWrite() {
    add(device::BeginDeviceWrite());
}

void LightingWrite::add(device::CommandResult result) {
    if (first_ == device::CommandResult::Ok) {
        first_ = result;
    }
}

void LightingWrite::finish() {
    add(device::EndDeviceWrite());
    if (first_ != device::CommandResult::Ok) {
        noteLightingWriteFailure(first_);
    }
}

void noteLightingWriteFailure(device::CommandResult result) {
    device::CommandResult expected = device::CommandResult::Ok;
    pendingFailure().compare_exchange_strong(expected, result);
    if (LightingView* view = lightingView()) {
        view->showWriteFailure(result);
    }
}

device::CommandResult takeLightingWriteFailure() {
    return pendingFailure().exchange(device::CommandResult::Ok);
}

}  // namespace tavrinex::lighting
