/*
 * Answers, for an effect code, which panel controls are shown, which layout keys place the
 * direction controls and which pictures they carry. The functions are plain lookups that keep no
 * state, and the bare numbers in the lists are effect codes. An effect with a direction needs its
 * code handled consistently in all three: shown by the first, then placed and drawn by the other
 * two, which fall back to a default set for codes they do not name.
 */
#include "ui/lighting_panel/panel_controls.h"

#include <algorithm>
#include <initializer_list>

#include "lighting/effect_list.h"
#include "lighting/lighting_device.h"

namespace tavrinex::ui::panel {
namespace {

bool among(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

bool panelControlVisible(int controlId, int code) {
    if (controlId == kEffectList) {
        return true;
    }
    // Comes after the effect list's own test, so an unhandled effect hides everything except that
    // list.
    if (!lighting::isHandledEffect(code)) {
        return false;
    }
    switch (controlId) {
        case kBrightnessTitle:
        case kBrightnessSlider:
            return true;
        case kSpeedTitle:
        case kSpeedSlider:
            return among(code, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        case kDirectionTitle:
        case kDirectionFirst:
        case kDirectionSecond:
            // Independent of the speed list: code 12 shows both direction and speed, code 18
            // direction alone.
            return among(code, {1, 2, 3, 12, 18});
        case 1194:
        case 1195:
        case 1196:
        case 1197:
            return code == 17;
        case kColourTitleA:
        case kColourButtonA:
        case kMultiColourA:
        case kMultiColourTitleA:
            return among(code, {6, 16});
        case kColourTitleB:
        case kColourButtonB:
        case kMultiColourB:
        case kMultiColourTitleB:
            // Shares no code with group A above, so an effect shows at most one of the two colour
            // groups: 6 shows A, 5 shows B, 4 neither.
            return among(code, {1, 2, 3, 5, 7, 8, 9, 10, 13, 14, 15});
        case kBrushTitle:
        case kBrushButton:
        case kBaseTitle:
        case kBaseButton:
        case kToolTitle:
        case kToolBrush:
        case kToolBase:
        case kUserModeList:
            return code == lighting::kPerKeyEffect;
        default:
            // The title and the toggle end up here too, so this function must not be used to
            // decide whether they show.
            return false;
    }
}

std::array<std::string, 3> directionLayoutKeys(int code) {
    // Code 2 gives "CONTROL_BLFXStatic2" and code 12 "CONTROL_BLFXStatic3"; other codes, 18
    // included, use the names without a suffix.
    std::string suffix;
    if (among(code, {1, 2, 3})) {
        suffix = "2";
    } else if (code == 12) {
        suffix = "3";
    }
    std::array<std::string, 3> keys{"CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic",
                                    "CONTROL_BLFXRStaPic"};
    for (std::string& key : keys) {
        key.append(suffix);
    }
    return keys;
}

std::array<const char*, 4> directionPictureFiles(int code) {
    if (code == 12) {
        return {"upup.bmp", "updown.bmp", "downup.bmp", "downdown.bmp"};
    }
    if (code == 18) {
        return {"kuosan.bmp", "kuosandown.bmp", "julong.bmp", "julongdown.bmp"};
    }
    return {"leftup.bmp", "leftdown.bmp", "rightup.bmp", "rightdown.bmp"};
}

}  // namespace tavrinex::ui::panel
