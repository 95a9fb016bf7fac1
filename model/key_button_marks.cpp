/*
 * Copies the key functions of the shown profile from the working image onto the window's key
 * buttons, as an assigned mark, a tooltip and a face label. The refresh functions lock the image,
 * pick the profile's block and pass its records through describeKeyFunction, which talks to the
 * KeyButtonView registered in modelUi and does nothing when there is none. After a whole batch the
 * view gets a single keyFunctionsShown call. The reset takes the same path but clears each record
 * first.
 */
#include "model/key_button_marks.h"

#include <utility>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "model/config_image.h"
#include "model/model_ui.h"
#include "platform/utf.h"

namespace tavrinex::model {

namespace {

// Tooltips are built in a buffer of 260 wide characters.
constexpr std::size_t kTooltipChars = 259;

// The first macro with this id gives the name, and an id no macro has gives an empty one. A
// refresh already holds a LockedImage when this takes another, so the lock must be one the same
// thread can take again.
std::string macroName(std::uint32_t macroId) {
    const LockedImage image = workingImage();
    for (const MacroRecord& macro : image->macros) {
        if (macro.macroId == macroId) {
            return platform::utf16ToUtf8(macro.name);
        }
    }
    return {};
}

// Button n shows record firstG + n, so the button table has to follow the order of the slots. Any
// bank other than 0 counts as bank B, here as in gKeyName.
void describeGKeys(const ConstProfileBlock& block) {
    const int bank = currentGKeyBank();
    const KeySlot firstG = bank == 0 ? kGKeySlotA : kGKeySlotB;
    for (std::size_t n = 0; n < gKeyButtonTable().size(); ++n) {
        describeKeyFunction(gKeyButtonTable()[n], gKeyName(n, bank), block[firstG + n]);
    }
}

void showLabel(KeyButtonView& view, int buttonId, std::string_view faceName,
               const KeyFunctionRecord& record, const std::string& keyName) {
    // `faceName` plays no part for a default record, which is why the reset can leave it out.
    if (record.kind() == KeyFunctionType::Default) {
        view.setFunctionLabel(buttonId, keyName, {});
        return;
    }
    const LanguageContext context = processLanguageContext();
    // The label is built from image->macros, so the image stays locked until the view has it.
    const LockedImage image = workingImage();
    view.setFunctionLabel(
        buttonId, faceName.empty() ? keyName : std::string(faceName),
        keyFunctionLabel(context, GetLanguageIndex(context), record, image->macros));
}

// The short name of a key button's own key, for its face.
std::string faceNameOf(const KeyButton& button) {
    const LanguageContext context = processLanguageContext();
    return shortKeyName(context, GetLanguageIndex(context), button.keyCode);
}

void keyFunctionsShown() {
    if (KeyButtonView* view = modelUi().keyButtons) {
        view->keyFunctionsShown();
    }
}

}  // namespace

std::string gKeyName(std::size_t n, int bank) {
    // `n` counts from 0: n = 2 in bank 1 gives "B3", while n = 6 gives "G7" in both banks.
    std::string name = n < 5 ? (bank != 0 ? "B" : "A") : "G";
    name += std::to_string(n + 1);
    return name;
}

std::string keySlotName(KeySlot slot) {
    // Relies on bank B's slots following bank A's directly. With nine buttons, slot 0x10B has
    // index 11, so remainder 2 in bank 1: "B3".
    if (slot >= kGKeySlotA && slot < kGKeySlotA + 2 * gKeyButtonTable().size()) {
        const std::size_t index = slot - kGKeySlotA;
        const std::size_t count = gKeyButtonTable().size();
        return gKeyName(index % count, index >= count ? 1 : 0);
    }
    const KeyCode code = keyCodeFromSlot(slot);
    return code == 0 ? std::string() : keyDisplayName(code);
}

void describeKeyFunction(int buttonId, const std::string& keyName, const KeyFunctionRecord& record,
                         std::string_view faceName) {
    KeyButtonView* view = modelUi().keyButtons;
    if (view == nullptr) {
        return;
    }
    showLabel(*view, buttonId, faceName, record, keyName);
    if (record.kind() == KeyFunctionType::Default) {
        view->setAssigned(buttonId, false);
        view->setTooltip(buttonId, keyName);
        return;
    }
    const int language = GetLanguageIndex();
    std::string text = keyName + GetText("KEY_PROMPT_SET", language);
    // Each detail text has to open the bracket that is closed here with ")". A type without a case
    // of its own, or a media or function value past its table, keeps only the KEY_PROMPT_SET text
    // but still counts as assigned.
    switch (record.kind()) {
        case KeyFunctionType::KeyRemap:
            text += GetText("KEY_PROMPT_SINGLE", language) +
                    keyDisplayName(static_cast<KeyCode>(record.value)) + ")";
            break;
        case KeyFunctionType::PlayMacro:
            text += GetText("KEY_PROMPT_MACRO", language) + macroName(record.value) + ")";
            break;
        case KeyFunctionType::Media:
            if (record.value < mediaFunctionTable().size()) {
                text += GetText("KEY_PROMPT_MEDIA", language) +
                        keyDisplayName(mediaFunctionTable()[record.value].keyCode) + ")";
            }
            break;
        case KeyFunctionType::FunctionKey:
            // The language keys count from 1, so value 0 reads FUNC_KEY_DESC1.
            if (record.value < kFunctionKeyCount) {
                text += GetText("KEY_PROMPT_FUNCTION", language) +
                        GetText("FUNC_KEY_DESC" + std::to_string(record.value + 1), language) + ")";
            }
            break;
        default:
            break;
    }
    view->setAssigned(buttonId, true);
    // The limit counts UTF-16 units, not UTF-8 bytes; 259 of them leave room for the terminator in
    // the buffer of 260.
    view->setTooltip(buttonId, std::string(platform::cutToUtf16Units(text, kTooltipChars)));
}

int shownProfile() {
    const int profile = device::GetCurrentProfile();
    // Anything outside 0–2 becomes 0, so callers can pick a profile block without a check of their
    // own.
    return profile >= 0 && profile <= 2 ? profile : 0;
}

int currentGKeyBank() {
    return appShared().ledPayload.bank();
}

void refreshKeyButtons() {
    // `block` is a view into the image, not a copy, so this lock has to last until the last button
    // is described.
    const LockedImage image = workingImage();
    const ConstProfileBlock block = std::as_const(*image).profileBlock(shownProfile());
    describeGKeys(block);
    for (const KeyButton& button : keyButtonTable()) {
        describeKeyFunction(button.controlId, keyDisplayName(button.keyCode),
                            block[slotFromKeyCode(button.keyCode)], faceNameOf(button));
    }
    keyFunctionsShown();
}

void refreshGKeyButtons() {
    const LockedImage image = workingImage();
    describeGKeys(std::as_const(*image).profileBlock(shownProfile()));
    keyFunctionsShown();
}

void resetProfileKeyFunctions() {
    {
        // Held only for the inner scope: the image is released before the view's closing call and
        // the pending mark.
        const LockedImage image = workingImage();
        ProfileBlock block = image->profileBlock(shownProfile());
        const int bank = currentGKeyBank();
        const KeySlot firstG = bank == 0 ? kGKeySlotA : kGKeySlotB;
        for (std::size_t n = 0; n < gKeyButtonTable().size(); ++n) {
            block[firstG + n] = KeyFunctionRecord{};
            describeKeyFunction(gKeyButtonTable()[n], gKeyName(n, bank), block[firstG + n]);
        }
        for (const KeyButton& button : keyButtonTable()) {
            const KeySlot slot = slotFromKeyCode(button.keyCode);
            block[slot] = KeyFunctionRecord{};
            describeKeyFunction(button.controlId, keyDisplayName(button.keyCode), block[slot]);
        }
    }
    keyFunctionsShown();
    if (PendingChanges* pending = modelUi().pending) {
        pending->setChangesPending(true);
    }
}

}  // namespace tavrinex::model
