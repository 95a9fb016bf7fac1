/*
 * Answers two lookups on a window description: the look for a state picture and the item for a
 * layout key.
 */
#include "skin_model.h"

#include <stdexcept>

namespace tavrinex::skingen {

Look lookInPicture(const SkinItem& item, int state) {
    // With the default images, picture 3 gives Disabled, not Checked, because the first match
    // wins.
    constexpr Look kOrder[] = {Look::Normal, Look::Over, Look::Down, Look::Disabled, Look::Checked};
    for (int i = 0; i < 5; ++i) {
        if (item.images[i] == state) {
            return kOrder[i];
        }
    }
    return Look::Normal;
}

const SkinItem& WindowSkin::item(const QString& key) const {
    for (const SkinItem& entry : items) {
        if (entry.key == key) {
            return entry;
        }
    }
    throw std::logic_error("no layout key " + key.toStdString() + " in " + name.toStdString());
}

}  // namespace tavrinex::skingen
