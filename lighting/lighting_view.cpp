/*
 * Returns the pointer by reference, so callers install a view by assignment.
 */
#include "lighting/lighting_view.h"

namespace tavrinex::lighting {

LightingView*& lightingView() {
    static LightingView* view = nullptr;
    return view;
}

}  // namespace tavrinex::lighting
