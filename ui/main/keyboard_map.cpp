/*
 * Joins the buttons of the on-screen keyboard to painting, the key editor, the page and the bank.
 * Clicks arrive through the connections made in connectButtons, and the routes to the editor meet
 * in runKeyEditor, which needs both a button and a key slot. The page lives in the profile store
 * and is read back each time, while function labels are kept here so that they can be hidden and
 * shown again. Buttons are looked up through the host at each use, and an absent one is skipped.
 */
#include "ui/main/keyboard_map.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "app/app_shared.h"
#include "app/profile_storage.h"
#include "device/command_set.h"
#include "lighting/lighting_state.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "model/key_tables.h"
#include "ui/controls/png_button.h"
#include "ui/editors/editor_interfaces.h"
#include "ui/main/main_skin_images.h"
#include "ui/main/main_window_ids.h"

namespace tavrinex::ui {
namespace {

constexpr int kG9 = 1143;
constexpr int kFirstF = 1010;  // F1–F4: 1010–1013
constexpr int kFirstD = 1016;  // D1–D6: 1016–1021

// The page setting: a number kept as text; any non-zero value is page 1.
int currentPage() {
    // A missing setting counts as "0", and atoi also gives 0 for text that does not begin with a
    // number, so both mean the first page.
    const std::string text = GetProfileString(appShared().keyStore.get(), "PROFILES", "Flip", "0");
    return std::atoi(text.c_str());
}

}  // namespace

void KeyboardMap::connectButtons() {
    // A click paints or edits (Space on a key too); pressing and dragging
    // across keys paints them all.
    for (const model::KeyButton& key : model::keyButtonTable()) {
        if (CPngButton* b = host_.button(key.controlId)) {
            connect(b, &QAbstractButton::clicked, this,
                    [this, id = key.controlId] { onKeyButton(id); });
            paintDrag_.watch(b, key.controlId);
        }
    }
    if (CPngButton* fn = host_.button(id::kFn)) {
        connect(fn, &QAbstractButton::clicked, this, [this] { onKeyButton(id::kFn); });
        paintDrag_.watch(fn, id::kFn);
    }
    // G keys go straight to the editor, without the panel check of onKeyButton, and are not
    // watched for dragging; they are therefore never painted from here.
    for (int g : model::gKeyButtonTable()) {
        if (CPngButton* b = host_.button(g)) {
            connect(b, &QAbstractButton::clicked, this, [this, g] { openKeyEditor(g); });
        }
    }
    // G6–G9 stay disabled; the macro button stands in for G9.
    for (int g = 1140; g <= kG9; ++g) {
        if (CPngButton* b = host_.button(g)) {
            b->setEnabled(false);
        }
    }
    if (CPngButton* macro = host_.button(id::kMacro)) {
        // The editor is opened under G9's id, so the slot lookup and the macro-only request treat
        // this click as one on G9.
        connect(macro, &QAbstractButton::clicked, this, [this] { openKeyEditor(kG9); });
    }
    for (int page : {id::kPage1, id::kPage2}) {
        if (CPngButton* b = host_.button(page)) {
            connect(b, &QAbstractButton::clicked, this, [this] { togglePage(); });
        }
    }
}

void KeyboardMap::onKeyButton(int controlId) {
    // The panel is asked at the moment of the click, so the same connection serves both uses of a
    // key.
    if (lighting::lightingState().panelOpen) {
        host_.paintKey(controlId);
        return;
    }
    if (controlId == id::kFn) {
        return;  // Fn only paints
    }
    openKeyEditor(controlId);
}

// G keys are tried first because their slot depends on the bank as well as on the button. Each
// bank takes nine slots: the third G key (n = 2) edits kGKeySlotA + 2 in bank A and kGKeySlotA +
// 11 in bank B. Other keys have one slot, derived from their key code.
int KeyboardMap::openKeyEditor(int controlId) {
    const auto& gKeys = model::gKeyButtonTable();
    for (std::size_t n = 0; n < gKeys.size(); ++n) {
        if (gKeys[n] == controlId) {
            const int bank = appShared().ledPayload.bank();
            return runKeyEditor(
                controlId, static_cast<std::uint16_t>(model::kGKeySlotA + (bank != 0 ? 9 : 0) + n));
        }
    }
    for (const model::KeyButton& key : model::keyButtonTable()) {
        if (key.controlId == controlId) {
            return runKeyEditor(controlId, model::slotFromKeyCode(key.keyCode));
        }
    }
    return -1;  // D1–D6 carry no key
}

int KeyboardMap::buttonForSlot(std::uint16_t slot) const {
    const auto& gKeys = model::gKeyButtonTable();
    // This undoes the sum in openKeyEditor: with nine G keys in the table, offsets 2 and 11 both
    // leave remainder 2 and so name the third G key.
    if (slot >= model::kGKeySlotA && slot < model::kGKeySlotA + model::kGKeySlots) {
        // A G key of either bank; G6–G8 stay out of use, G9 is the macro
        // button's.
        const int controlId = gKeys[(slot - model::kGKeySlotA) % gKeys.size()];
        const CPngButton* b = host_.button(controlId);
        // G9 is accepted before the enabled test, because its own button is disabled in
        // connectButtons and would otherwise be refused like G6–G8.
        return controlId == kG9 || (b != nullptr && b->isEnabled()) ? controlId : -1;
    }
    for (const model::KeyButton& key : model::keyButtonTable()) {
        if (model::slotFromKeyCode(key.keyCode) == slot) {
            return key.controlId;
        }
    }
    return -1;
}

int KeyboardMap::openKeyEditorOnSlot(std::uint16_t slot) {
    const int controlId = buttonForSlot(slot);
    // The slot is passed on as given instead of being worked out again from the button, which
    // would replace it with the slot of the current bank.
    return controlId < 0 ? -1 : runKeyEditor(controlId, slot);
}

// Shows the button highlighted, runs the editor and puts the usual pictures back before returning
// its result. Without an editor the result is 0, which differs from the −1 that callers get for a
// key that cannot be edited.
int KeyboardMap::runKeyEditor(int controlId, std::uint16_t slot) {
    KeyEditorRequest request;
    request.macroOnly = controlId == kG9;
    request.layer = 0;
    request.slot = slot;
    request.buttonId = controlId;
    const MainSkinImages& skin = host_.skinImages();
    // The clicked button shows highlighted while the editor is open.
    if (CPngButton* b = host_.button(controlId)) {
        b->setStateImages(skin.over, skin.over, skin.down, skin.normal, skin.over);
        b->redraw();
    }
    int result = 0;
    if (KeyEditor* editor = host_.keyEditor()) {
        result = editor->run(request);
    }
    // The button is looked up again instead of keeping the pointer across the editor's run.
    if (CPngButton* b = host_.button(controlId)) {
        b->setStateImages(skin.normal, skin.over, skin.down, skin.normal, skin.disable);
        b->redraw();
    }
    return result;
}

void KeyboardMap::remarkGKeys() {
    const int profile = device::GetCurrentProfile();
    // With a profile number outside 0 to 2 the marks and tooltips stay as they are.
    if (profile < 0 || profile > 2) {
        return;
    }
    // Marks and tooltips both follow the bank: a tooltip naming the other
    // bank's function would describe a key the keyboard does not have now.
    model::refreshGKeyButtons();
}

void KeyboardMap::togglePage() {
    // The new page is stored before applyPage runs, because applyPage reads it from the store. A
    // stored "0" becomes "1", and any other number, such as "3", goes back to "0".
    WriteProfileString(appShared().keyStore.get(), "PROFILES", "Flip",
                       currentPage() == 0 ? "1" : "0");
    applyPage();
}

// Brings the buttons in line with the stored page without changing it, so it can be called at any
// time. F1–F4 work on page 0 and D1–D6 on page 1; the disabled group emits no clicks.
void KeyboardMap::applyPage() {
    const MainSkinImages& skin = host_.skinImages();
    const bool first = currentPage() == 0;
    // F1–F4 show the same picture enabled or not; the shade shows that the
    // page locks them.
    const QColor shade(0x15, 0x17, 0x1b, 170);
    for (int i = 0; i < 4; ++i) {
        if (CPngButton* b = host_.button(kFirstF + i)) {
            b->setDisabledShade(shade);
            b->setEnabled(first);
        }
    }
    for (int i = 0; i < 6; ++i) {
        if (CPngButton* b = host_.button(kFirstD + i)) {
            b->setEnabled(!first);
        }
    }
    if (CPngButton* indicator = host_.button(id::kPageIndicator)) {
        // Page 1 shows the plate of the second set's checked picture, which
        // names the page.
        const SkinImage& face = first ? skin.normal : skin.disable2;
        indicator->setStateImages(face, face, face, face, skin.disable);
        indicator->redraw();
    }
    host_.pointPageArrows(!first);
}

// Changes only what is shown. openKeyEditor takes the bank from the shared payload, so the two
// must agree for a caption to match the slot that a click edits.
void KeyboardMap::showBank(int bank) {
    const MainSkinImages& skin = host_.skinImages();
    if (CPngButton* indicator = host_.button(id::kBankIndicator)) {
        // Bank B shows the indicator's hover pictures, bank A its normal ones.
        const SkinImage& face = bank != 0 ? skin.over : skin.normal;
        indicator->setStateImages(face, face, face, face, skin.over);
        indicator->redraw();
    }
    const auto& gKeys = model::gKeyButtonTable();
    for (std::size_t n = 0; n < gKeys.size(); ++n) {
        CPngButton* key = host_.button(gKeys[n]);
        if (key == nullptr) {
            continue;
        }
        // The first five G keys get a caption for the bank; the others get an empty one, which
        // clears earlier text.
        const QString caption =
            n < 5 ? QString::fromStdString(model::gKeyName(n, bank)) : QString();
        key->setText(caption);
        key->setTextStyle(true, 8, QStringLiteral("Arial Unicode MS"), kCaptionNormal, kCaptionOver,
                          kCaptionDown, kCaptionDisabled, kCaptionChecked, Qt::AlignCenter);
    }
}

void KeyboardMap::setAssigned(int buttonId, bool assigned) {
    if (CPngButton* key = host_.button(buttonId)) {
        key->setChecked(assigned, true);
    }
}

void KeyboardMap::setTooltip(int buttonId, const std::string& text) {
    if (CPngButton* key = host_.button(buttonId)) {
        key->setTooltip(QString::fromStdString(text), true);
    }
}

void KeyboardMap::setFunctionLabel(int buttonId, const std::string& keyName,
                                   const model::KeyFunctionLabel& label) {
    // An empty label removes the entry, so faces_ holds only keys with something to show. The
    // entry is stored even while labels are hidden, and showFunctionLabels can bring it back
    // without asking the model.
    if (label.empty()) {
        faces_.erase(buttonId);
    } else {
        faces_[buttonId] = keyFaceOf(keyName, label);
    }
    showFace(buttonId);
}

void KeyboardMap::showFunctionLabels(bool shown) {
    if (shown == labelsShown_) {
        return;
    }
    labelsShown_ = shown;
    for (const model::KeyButton& key : model::keyButtonTable()) {
        showFace(key.controlId);
    }
    for (int g : model::gKeyButtonTable()) {
        showFace(g);
    }
}

// Decides a button's face from both the switch and the stored entry, so callers change either one
// and then call this. An empty optional takes the face off.
void KeyboardMap::showFace(int buttonId) {
    CPngButton* key = host_.button(buttonId);
    if (key == nullptr) {
        return;
    }
    const auto face = faces_.find(buttonId);
    if (!labelsShown_ || face == faces_.end()) {
        key->setKeyFace(std::nullopt);
    } else {
        key->setKeyFace(face->second);
    }
}

}  // namespace tavrinex::ui
