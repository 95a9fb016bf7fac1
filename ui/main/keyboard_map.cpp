// The on-screen keyboard: a click opens the key editor (or paints the key
// while the lighting panel paints), the G keys follow the keyboard's bank,
// and the page setting swaps F1–F4 with D1–D6.
#include <cstdlib>
#include <mutex>
#include <string>

#include "app/app_shared.h"
#include "app/profile_storage.h"
#include "device/command_set.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_state.h"
#include "lighting/panel/lighting_panel.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "model/key_tables.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {
namespace {

constexpr int kG9 = 1143;
constexpr int kFirstF = 1010;  // F1–F4: 1010–1013
constexpr int kFirstD = 1016;  // D1–D6: 1016–1021

// The page setting: a number kept as text; any non-zero value is page 1.
int currentPage() {
    const std::string text = GetProfileString(appShared().keyStore.get(), "PROFILES", "Flip", "0");
    return std::atoi(text.c_str());
}

}  // namespace

void CTavrinexDlg::connectKeyMap() {
    for (const model::KeyButton& key : model::keyButtonTable()) {
        if (CPngButton* b = button(key.controlId)) {
            connect(b, &QAbstractButton::clicked, this,
                    [this, id = key.controlId] { onKeyButton(id); });
        }
    }
    if (CPngButton* fn = button(id::kFn)) {
        connect(fn, &QAbstractButton::clicked, this, [this] { onKeyButton(id::kFn); });
    }
    for (int g : model::gKeyButtonTable()) {
        if (CPngButton* b = button(g)) {
            connect(b, &QAbstractButton::clicked, this, [this, g] { openKeyEditor(g); });
        }
    }
    // G6–G9 stay disabled; the macro button stands in for G9.
    for (int g = 1140; g <= kG9; ++g) {
        if (CPngButton* b = button(g)) {
            b->setEnabled(false);
        }
    }
    if (CPngButton* macro = button(id::kMacro)) {
        connect(macro, &QAbstractButton::clicked, this, [this] { openKeyEditor(kG9); });
    }
    for (int page : {id::kPage1, id::kPage2}) {
        if (CPngButton* b = button(page)) {
            connect(b, &QAbstractButton::clicked, this, [this] { togglePage(); });
        }
    }
}

void CTavrinexDlg::onKeyButton(int controlId) {
    if (lighting::lightingState().panelOpen) {
        if (LightingPanel* panel = lightingPanel()) {
            panel->paintKey(controlId);
        } else {
            lighting::PaintKey(controlId);
        }
        return;
    }
    if (controlId == id::kFn) {
        return;  // Fn only paints
    }
    openKeyEditor(controlId);
}

int CTavrinexDlg::openKeyEditor(int controlId) {
    KeyEditorRequest request;
    request.macroOnly = controlId == kG9;
    const auto& gKeys = model::gKeyButtonTable();
    bool found = false;
    for (std::size_t n = 0; n < gKeys.size(); ++n) {
        if (gKeys[n] == controlId) {
            const int bank = appShared().ledPayload[1] & 0x01;
            request.slot = static_cast<std::uint16_t>(model::kGKeySlotA + (bank != 0 ? 9 : 0) + n);
            found = true;
        }
    }
    if (!found) {
        for (const model::KeyButton& key : model::keyButtonTable()) {
            if (key.controlId == controlId) {
                request.slot = model::slotFromKeyCode(key.keyCode);
                found = true;
            }
        }
    }
    if (!found) {
        return -1;  // D1–D6 carry no key
    }
    request.layer = 0;
    request.buttonId = controlId;
    // The clicked button shows highlighted while the editor is open.
    if (CPngButton* b = button(controlId)) {
        b->setStateImages(skin_.over, skin_.over, skin_.down, skin_.normal, skin_.over);
        b->redraw();
    }
    int result = 0;
    if (keyEditor_ != nullptr) {
        result = keyEditor_->run(request);
    }
    if (CPngButton* b = button(controlId)) {
        b->setStateImages(skin_.normal, skin_.over, skin_.down, skin_.normal, skin_.disable);
        b->redraw();
    }
    return result;
}

void CTavrinexDlg::remarkGKeys() {
    const model::LockedImage image = model::workingImage();
    const int profile = device::GetCurrentProfile();
    if (profile < 0 || profile > 2) {
        return;
    }
    const int bank = appShared().ledPayload[1] & 0x01;
    const model::ConstProfileBlock block = std::as_const(*image).profileBlock(profile);
    const auto& gKeys = model::gKeyButtonTable();
    for (std::size_t n = 0; n < gKeys.size(); ++n) {
        const std::size_t slot = model::kGKeySlotA + (bank != 0 ? 9 : 0) + n;
        if (CPngButton* b = button(gKeys[n])) {
            b->setChecked(block[slot].type != 0, true);
        }
    }
}

void CTavrinexDlg::togglePage() {
    WriteProfileString(appShared().keyStore.get(), "PROFILES", "Flip",
                       currentPage() == 0 ? "1" : "0");
    applyPage();
}

void CTavrinexDlg::applyPage() {
    const bool first = currentPage() == 0;
    for (int i = 0; i < 4; ++i) {
        if (CPngButton* b = button(kFirstF + i)) {
            b->setEnabled(first);
        }
    }
    for (int i = 0; i < 6; ++i) {
        if (CPngButton* b = button(kFirstD + i)) {
            b->setEnabled(!first);
        }
    }
    if (CPngButton* indicator = button(id::kPageIndicator)) {
        const SkinImage& face = first ? skin_.normal : skin_.normal2;
        indicator->setStateImages(face, face, face, face, skin_.disable);
        indicator->redraw();
    }
}

}  // namespace tavrinex::ui
