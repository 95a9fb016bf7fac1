// The single-key page: which key strokes are taken, and how the taken key
// shows.
#include "ui/editors/key_capture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "model/key_edit.h"
#include "model/key_function.h"

namespace tavrinex::ui {

KeyCapture::KeyCapture(const Controls& controls, std::function<void()> captured)
    : controls_(controls),
      captured_(std::move(captured)),
      hook_([this](const KeyStroke& stroke) { return captureKey(stroke); }) {
    // Only the field's keys are taken: a message box, a menu or a list
    // with the keyboard keeps its own.
    hook_.setReceiver(controls_.keyField, KeyHook::Scope::Widget);
}

KeyCapture::~KeyCapture() {
    hook_.remove();
}

void KeyCapture::reset() {
    capturedKey_ = 0;
    controls_.keyField->clear();  // nothing of the last opening's key shows
    showKeyboardMode(true);
}

void KeyCapture::showCapturedKey() {
    const int mouse = model::mouseFunctionIndex(capturedKey_);
    if (capturedKey_ == 0) {
        controls_.keyField->clear();
        showKeyboardMode(true);
    } else if (mouse >= 0) {
        controls_.mouseList->setCurrentIndex(mouse);
        showKeyboardMode(false);
    } else {
        controls_.keyField->setText(QString::fromStdString(model::keyDisplayName(capturedKey_)));
        showKeyboardMode(true);
    }
}

void KeyCapture::showKeyboardMode(bool keyboard) {
    mouseMode_ = !keyboard;
    controls_.keyField->setEnabled(keyboard);
    controls_.mouseList->setEnabled(!keyboard);
    controls_.kb->setChecked(keyboard);
    controls_.mou->setChecked(!keyboard);
}

void KeyCapture::clearKey() {
    controls_.keyField->clear();
    showKeyboardMode(true);
}

void KeyCapture::focusModeControl() {
    QWidget* control = mouseMode_ ? static_cast<QWidget*>(controls_.mouseList)
                                  : static_cast<QWidget*>(controls_.keyField);
    control->setFocus(Qt::OtherFocusReason);
}

int KeyCapture::mouseIndex() const {
    return controls_.mouseList->currentIndex();
}

void KeyCapture::capture(model::KeyCode code) {
    capturedKey_ = code;
    controls_.keyField->setText(QString::fromStdString(model::keyDisplayName(code)));
    captured_();
}

bool KeyCapture::captureKey(const KeyStroke& stroke) {
    // The Win and Menu keys are taken on press and release, in either
    // mode: the desktop would act on them otherwise.
    switch (stroke.vk) {
        case 0x5B:
            capture(0x15B);
            return true;
        case 0x5C:
            capture(0x15C);
            return true;
        case 0x5D:
            capture(0x15D);
            return true;
        default:
            break;
    }
    if (stroke.code == 0 || model::isMediaKeyCode(stroke.code)) {
        return false;  // the desktop keeps its multimedia keys
    }
    if (!controls_.kb->isChecked()) {
        return true;
    }
    constexpr model::KeyCode kPrintScreen = 0x137;
    if ((!stroke.press || stroke.autoRepeat) && stroke.code != kPrintScreen) {
        return true;
    }
    capture(stroke.code);
    return true;
}

}  // namespace tavrinex::ui
