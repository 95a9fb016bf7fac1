// The key buttons' colours while the panel is open: painting keys of the
// per-key effect, and the preview's frames.
#include <QComboBox>

#include <optional>
#include <vector>

#include "lighting/effect_list.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_state.h"
#include "ui/controls/skin_colour_button.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/lighting_panel/panel_controls.h"

namespace tavrinex::ui {
namespace {

// What a key button shows for a lighting colour: black is no light.
std::optional<QColor> lightOf(lighting::Colour colour) {
    colour &= 0xFFFFFF;
    if (colour == lighting::kBlack) {
        return std::nullopt;
    }
    return toQColor(colour);
}

}  // namespace

void LightingPanel::showKeyColour(int controlId, lighting::Colour colour) {
    const int index = lighting::lightingButtonIndex(controlId);
    CPngButton* key =
        index >= 0 ? keys_[static_cast<std::size_t>(index)].data() : host_->imageButton(controlId);
    if (key != nullptr) {
        key->setColourDisplay(lightOf(colour));
    }
}

bool LightingPanel::paintKey(int controlId) {
    const lighting::LightingState& state = lighting::lightingState();
    if (!state.panelOpen) {
        return false;
    }
    // Only while the list shows the per-key effect.
    const auto* effects = controlAs<QComboBox>(panel::kEffectList);
    const int perKey = state.effectList.positionOf(lighting::kPerKeyEffect);
    if (effects == nullptr || perKey < 0 || effects->currentIndex() != perKey) {
        return false;
    }
    return lighting::PaintKey(controlId);
}

void LightingPanel::setActive(bool active) {
    active_ = active;
    showLayer(active && isOpen());
}

void LightingPanel::showLayer(bool on) {
    if (on && !layer_) {
        std::vector<CPngButton*> keys;
        for (const QPointer<CPngButton>& key : keys_) {
            keys.push_back(key.data());
        }
        QWidget* window =
            keys.empty() || keys.front() == nullptr ? nullptr : keys.front()->parentWidget();
        if (window == nullptr) {
            return;
        }
        layer_ = new KeyboardLayer(*window, keys);
    }
    if (layer_) {
        layer_->setDrawing(on);
    }
}

void LightingPanel::previewTick() {
    if (!active_) {
        return;
    }
    lighting::preview().tick(lighting::previewInputOf(lighting::lightingState()), frame_);
    if (frame_.unchanged) {
        return;
    }
    if (layer_ && layer_->isDrawing()) {
        // The layer draws the keys whose colour changed into its buffer and
        // shows them in one paint.
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (CPngButton* key = keys_[i].data(); key != nullptr && frame_.painted[i]) {
                key->setColourDisplay(lightOf(frame_.colours[i]), false);
            }
        }
        layer_->refresh();
        return;
    }
    // The frame holds the buttons in the order of lightingButtons(), as
    // keys_ does. The keys whose colour changed are drawn together: one
    // request for the rectangle they cover in their window, as one request
    // per key makes the window merge a region of a hundred rectangles every
    // tick, which costs several times the drawing itself.
    QWidget* window = nullptr;
    QRect changed;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        CPngButton* key = keys_[i].data();
        if (!frame_.painted[i] || key == nullptr ||
            !key->setColourDisplay(lightOf(frame_.colours[i]), false)) {
            continue;
        }
        if (window == nullptr) {
            window = key->parentWidget();
        }
        if (window != nullptr && key->parentWidget() == window) {
            changed |= key->geometry();
        } else {
            key->update();
        }
    }
    if (window != nullptr && !changed.isEmpty()) {
        window->update(changed);
    }
}

}  // namespace tavrinex::ui
