#include "support/process_state.h"

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_view.h"
#include "model/config_image.h"
#include "model/model_ui.h"

namespace tavrinex::testing {

void resetProcessState() {
    appPaths() = {};
    AppShared& shared = appShared();
    // The subscription ids stay: they name requests that live on in the
    // library, and the next subscriber ends them by these ids.
    shared.ledPayload = {0x05, 0x02};
    shared.openedOnce.store(false);
    shared.startInTray.store(false);
    shared.currentProfile.store(-1);
    shared.macroAreaCapacity.store(0);
    shared.lastDeviceCount.store(0);
    model::modelUi() = {};
    lighting::lightingState() = lighting::LightingState{};
    lighting::lightingView() = nullptr;
    *model::workingImage() = model::ConfigImage{};
    *model::snapshotImage() = model::ConfigImage{};
}

}  // namespace tavrinex::testing
