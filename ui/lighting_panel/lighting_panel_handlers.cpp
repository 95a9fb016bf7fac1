// What the lighting panel does when one of its controls is used.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "lighting/effect_list.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/preview.h"
#include "lighting/user_modes.h"
#include "ui/controls/bitmap_slider.h"
#include "ui/controls/skin_colour_button.h"
#include "ui/controls/skin_picture.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/lighting_panel/panel_controls.h"

namespace tavrinex::ui {
namespace {

using lighting::lightingState;

// The upper bound lets a typed value narrow to one 8-bit colour part without loss.
constexpr int kLargestFieldValue = 255;

// The colour a button stands for: the automatic colour when it reports
// "automatic"; none when it has no automatic colour either.
std::optional<lighting::Colour> chosenColour(const CSkinColorBtn* button, int reported) {
    if (reported == kAutomaticColour) {
        reported = button != nullptr ? button->automaticColour() : kAutomaticColour;
    }
    // Still automatic here means that the button is null or has no automatic colour, so callers
    // get nothing and keep the old colour.
    if (reported == kAutomaticColour) {
        return std::nullopt;
    }
    // Only the low 24 bits, the three colour parts, are kept: 0x01FF8000 becomes 0xFF8000.
    return static_cast<lighting::Colour>(reported) & 0xFFFFFF;
}

}  // namespace

void LightingPanel::onToggle() {
    if (isOpen()) {
        close();
    } else {
        open();
    }
}

// `position` is a row of the effect list and `code` the effect's own number. Layout and direction
// pictures go by the code, while SelectEffect() takes the row. A combo box reports -1 when no row
// is current, and that changes nothing.
void LightingPanel::onEffectSelected(int position) {
    if (position < 0) {
        return;
    }
    lighting::ClearKeyColours();
    const int code = lightingState().effectList.codeAt(position);
    placeDirectionControls(code);
    showDirection(code);
    lighting::SelectEffect(position);
    lighting::preview().restart();
    // Read back only after SelectEffect(), so the panel follows the effect the state now holds.
    // The calls below rely on that order too.
    shownEffect_ = lightingState().effect;
    if (isOpen()) {
        showControlsOf(shownEffect_);
    }
    showColoursQuestion();
    showColourFields();  // the brush's or the effect's colour
}

// Clamping comes first, so the picture and the level passed on agree. Speed position 2 shows
// picture 6 + 2 = 8 but sets level 2. The level is set even when the slider control is not found.
void LightingPanel::onSlider(int controlId, int position) {
    position = std::clamp(position, 0, lighting::kMaxLevel);
    auto* slider = controlAs<CBitmapSlider>(controlId);
    if (controlId == panel::kBrightnessSlider) {
        if (slider != nullptr) {
            slider->changePicture(sliderPicture(position));
        }
        lighting::SetBrightness(position);
    } else if (controlId == panel::kSpeedSlider) {
        if (slider != nullptr) {
            slider->changePicture(sliderPicture(panel::kSpeedPictureBase + position));
        }
        lighting::SetSpeed(position);
    }
}

// Any id other than the first control's counts as the second direction. Both pictures are set each
// time, so one selection replaces the other.
void LightingPanel::onDirection(int controlId) {
    const bool first = controlId == panel::kDirectionFirst;
    if (auto* control = controlAs<SkinPicture>(panel::kDirectionFirst)) {
        control->setSelected(first);
    }
    if (auto* control = controlAs<SkinPicture>(panel::kDirectionSecond)) {
        control->setSelected(!first);
    }
    lighting::SetDirection(first ? lighting::kDirectionFirst : lighting::kDirectionSecond);
}

// Serves both swatches and, through applyEditedColour(), the typed fields. An automatic colour is
// resolved before anything is set, so both swatches get the real colour.
void LightingPanel::onEffectColour(int controlId, int colour) {
    const std::optional<lighting::Colour> chosen =
        chosenColour(controlAs<CSkinColorBtn>(controlId), colour);
    if (!chosen) {
        return;
    }
    lighting::SetEffectColour(*chosen);
    // Both groups edit the same colour.
    for (int button : {panel::kColourButtonA, panel::kColourButtonB}) {
        if (auto* control = controlAs<CSkinColorBtn>(button)) {
            control->setColour(static_cast<int>(*chosen));
        }
    }
    showMultiColour();
    showColourFields();
}

// The state flips first, since showMultiColour() is given no value and has to find the new one
// itself.
void LightingPanel::onMultiColour() {
    lighting::ToggleMultiColour();
    showMultiColour();
}

// The four ids are consecutive, so the distance from red is the choice: 1196 - 1194 = 2, green.
// Ids outside the four are ignored.
void LightingPanel::onColourChoice(int controlId) {
    const int choice = controlId - panel::kColourChoiceRed;
    if (choice < 0 || choice > 3) {
        return;
    }
    showColourChoice(choice);
    lighting::SetColourChoice(choice);
}

void LightingPanel::onBrushColour(int colour) {
    const std::optional<lighting::Colour> chosen =
        chosenColour(controlAs<CSkinColorBtn>(panel::kBrushButton), colour);
    if (chosen) {
        lighting::ChangeBrushColour(*chosen);
        showColourFields();
    }
}

void LightingPanel::onBaseColour(int colour) {
    // The base colour takes what the button reports, "automatic" included.
    lighting::ChangeBaseColour(static_cast<lighting::Colour>(colour));
    // The swatch is set from the state after the change, cut to 24 bits, and not from the reported
    // value.
    if (auto* base = controlAs<CSkinColorBtn>(panel::kBaseButton)) {
        base->setColour(static_cast<int>(lightingState().baseColour & 0xFFFFFF));
    }
}

void LightingPanel::onTool(int controlId) {
    lighting::ChangeTool(controlId == panel::kToolBase ? 1 : 0);
    showTool();
}

void LightingPanel::onUserModeSelected(int index) {
    if (index >= 0) {
        lighting::SelectUserMode(index);
    }
}

// The entry to rename comes from the lighting state, not from the combo box's current row, so it
// is checked against the row count before use.
void LightingPanel::onUserModeEdited(const QString& name) {
    auto* modes = controlAs<QComboBox>(panel::kUserModeList);
    const int mode = lightingState().selectedUserMode;
    if (modes == nullptr || mode < 0 || mode >= modes->count()) {
        return;
    }
    {
        // Replacing the entry's text rewrites the edit field: the caret
        // stays where the person is typing.
        QLineEdit* edit = modes->lineEdit();
        const int caret = edit != nullptr ? edit->cursorPosition() : 0;
        // Replacing the text would make the combo box signal an edit again in the middle of this
        // one. The blocker ends with this block, before the mode is renamed.
        const QSignalBlocker quiet(modes);
        modes->setItemText(mode, name);
        if (edit != nullptr) {
            edit->setCursorPosition(caret);
        }
    }
    lighting::RenameUserMode(name.toStdString());
}

// The part is the distance from the red field: 1209 - 1208 = 1, green.
void LightingPanel::onColourFieldDone(int controlId) {
    auto* field = controlAs<QLineEdit>(controlId);
    const int part = controlId - panel::kRedField;
    if (field == nullptr || part < 0 || part > 2) {
        return;
    }
    bool number = false;
    // toInt() clears `number` for empty or non-numeric text, so an emptied field is refused and
    // not taken as 0.
    const int value = field->text().toInt(&number);
    if (!number || value < 0 || value > kLargestFieldValue) {
        // Refused: the field goes back to the colour's value, selected so
        // that the person sees it was not taken.
        showColourFields();
        if (field->hasFocus()) {
            field->selectAll();
        }
        return;
    }
    const lighting::Colour old = editedColour();
    // The colour is split so that one part can change alone: 128 typed in the green field turns
    // 255, 0, 0 into 255, 128, 0.
    std::uint8_t parts[] = {lighting::redOf(old), lighting::greenOf(old), lighting::blueOf(old)};
    parts[part] = static_cast<std::uint8_t>(value);
    const lighting::Colour colour = lighting::makeColour(parts[0], parts[1], parts[2]);
    // Leaving a field without a real change applies nothing.
    if (colour != old) {
        applyEditedColour(colour);
    }
    showColourFields();  // "007" shows as 7
}

// The effect in the state decides which colour the fields edit. onBrushColour() leaves the swatch
// alone, so the brush branch sets it here; onEffectColour() updates both of its swatches itself.
void LightingPanel::applyEditedColour(lighting::Colour colour) {
    if (lightingState().effect == lighting::kPerKeyEffect) {
        // As a brush colour chosen with the swatch.
        lighting::ChangeBrushColour(colour);
        if (auto* brush = controlAs<CSkinColorBtn>(panel::kBrushButton)) {
            brush->setColour(static_cast<int>(colour));
        }
        return;
    }
    // As an effect colour chosen with either swatch.
    onEffectColour(panel::kColourButtonB, static_cast<int>(colour));
}

}  // namespace tavrinex::ui
