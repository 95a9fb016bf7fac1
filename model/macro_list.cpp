/*
 * Searches the working image's macro list while holding its lock until return. Results are plain
 * numbers, so a later change to the list can make them outdated.
 */
#include "model/macro_list.h"

#include "model/config_image.h"

namespace tavrinex::model {

int macroIndexFromId(std::uint32_t macroId) {
    const LockedImage image = workingImage();
    const auto& macros = image->macros;
    for (std::size_t i = 0; i < macros.size(); ++i) {
        if (macros[i].macroId == macroId) {
            return static_cast<int>(i);
        }
    }
    // This is also the first macro's position.
    return 0;
}

std::uint16_t macroIdAt(int position) {
    const LockedImage image = workingImage();
    const auto& macros = image->macros;
    if (position < 0 || static_cast<std::size_t>(position) >= macros.size()) {
        return 0;
    }
    return macros[static_cast<std::size_t>(position)].macroId;
}

}  // namespace tavrinex::model
