// What the keyboard and the attach worker tell the window.
#include <QMetaObject>

#include "app/app_shared.h"
#include "device/command_set.h"
#include "lighting/lighting_device.h"
#include "model/configuration_io.h"
#include "model/key_button_marks.h"
#include "ui/main/about_dialog.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {

void CTavrinexDlg::consumerCode(std::uint16_t code) {
    if (consumerCodes_) {
        consumerCodes_->handle(code);
    }
}

void CTavrinexDlg::deviceCountChanged(std::uint32_t count) {
    if (attachWorker_) {
        attachWorker_->deviceCountChanged(count);
    }
}

void CTavrinexDlg::showBank(int bank) {
    QMetaObject::invokeMethod(
        this, [this, bank] { showBankHere(bank); }, Qt::QueuedConnection);
}

void CTavrinexDlg::startTimer(int id, int periodMs) {
    messages_.setTimer(id, periodMs);
}

}  // namespace tavrinex::ui
