#include "ui/main/tavrinex_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMetaObject>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdio>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "device/hidserv_binding.h"
#include "device/keyboard_access.h"
#include "device/transport.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/preview.h"
#include "model/config_image.h"
#include "model/image_file.h"
#include "model/key_function.h"
#include "ui/controls/field_style.h"
#include "ui/controls/skin_picture.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/main/about_dialog.h"
#include "ui/main/window_panel_host.h"

namespace tavrinex::ui {
namespace {

// The skin's title bar: the window's name and its own buttons.
constexpr int kTitleBarHeight = 58;

}  // namespace

CTavrinexDlg::CTavrinexDlg(platform::Prompts& prompts, QWidget* parent)
    : CBaseDialog(kDialogId, appPaths().mainLayoutFile, parent), prompts_(prompts) {
    setWindowFlag(Qt::Tool, true);  // no taskbar button while hidden in the tray
    setUpTimers();
}

CTavrinexDlg::~CTavrinexDlg() {
    faces_.finish();
    // No thread may wait on this window once it is going; a call already
    // waiting is answered while the notifications are switched off.
    calls_.setClosing();
    device::setDeviceNotifications(
        nullptr, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    if (attachWorker_) {
        attachWorker_->stop();
    }
    while (attachWorker_ && !attachWorker_->idle()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    attachWorker_.reset();
    consumerCodes_.reset();
    listener_.reset();
}

bool CTavrinexDlg::onInitDialog() {
    if (!CBaseDialog::onInitDialog()) {
        return false;
    }
    initialiseDevice();
    loadSkinImages();
    link_ = layout().screen("Link", "https://tavrinex.org/");
    placeButtons();
    placeOtherControls();
    lightingPanel_ = std::make_unique<LightingPanel>(std::make_unique<WindowPanelHost>(*this));
    lightingPanel_->setUp();
    // Open, the panel shows the keys' colours; closed, their functions.
    connect(lightingPanel_.get(), &LightingPanel::openShown, this, [this](bool open) {
        // A stroke across the keys ends (written) before the panel shows
        // anything new.
        keyboardMap_.paintDrag().finish();
        setPreviewRunning(isVisible() && !isMinimized());
        keyboardMap_.showFunctionLabels(!open);
    });
    keyboardMap_.showFunctionLabels(!lightingPanel_->isOpen());
    connectButtons();
    keyboardMap_.connectButtons();
    profileBar_.connectButtons();
    connect(&profileBar_, &ProfileBar::activeProfileMarked, this,
            &CTavrinexDlg::activeProfileShown);
    coupleOverlappingButtons();
    keyboardMap_.applyPage();
    if (QWidget* effects = control(id::kEffectList)) {
        effects->installEventFilter(this);
    }
    keyboardMap_.showBank(0);  // the keyboard starts in bank A
    // Edit fields and lists in the skin's dark look.
    styleFields(*this);
    setWindowTitle(QString::fromStdString(GetText("MAIN_CAPTION", GetLanguageIndex())));
    setWindowIcon(CTrayIcon::iconPicture(device::kIconNoKeyboard));
    // The named events exist for the companion program alone.
    if (platform::companionPresent(appPaths().daemon)) {
        appShared().namedEvents = platform::createNamedEvents();
    }
    // Everything below the title bar, whose buttons stay in reach.
    absence_ = new KeyboardAbsence(*this, kTitleBarHeight);
    if (!trayAvailable_) {
        trayAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    }
    // The tray icon is made once the event loop runs. A start that was not
    // asked to stay in the tray ("/Start") shows the window when no keyboard
    // will open it: the person sees the program and why it has no keyboard.
    calls_.post([this] {
        tray_.start();
        if (attachWorker_) {
            attachWorker_->windowReady();
        }
        if (!appShared().startInTray.load() && device::AttachedKeyboardCount() <= 0) {
            showKeyboardState();
            tray_.showWindow();
        }
    });
    applyLanguage(GetLanguageIndex());
    setPreviewRunning(isVisible() && !isMinimized());
    return true;
}

void CTavrinexDlg::initialiseDevice() {
    AppShared& shared = appShared();
    shared.currentProfile.store(-1);
    tray_.setNotReady();
    const device::BindOutcome bound =
        device::bindHidServ(device::hidServLibraryPath(appPaths().executableFolder));
    if (bound.result != device::BindResult::Bound) {
        // A program whose files are not beside it (a split install) says
        // where it looked, and fails.
        std::fprintf(stderr, "tavrinex: cannot use the HID service library %s: %s\n",
                     device::hidServLibraryPath(appPaths().executableFolder).c_str(),
                     bound.detail.c_str());
        endProcess(1);
        return;
    }
    shared.ledPayload = {0x05, 0x02};
    shared.ledUnitId.store(0);
    consumerCodes_ = std::make_unique<device::ConsumerCodes>(*this);
    attachWorker_ = std::make_unique<device::AttachWorker>(*this, model::setDefaultKeyTable);
    device::setDeviceNotifications(this);
    device::SubscribeConsumer();
    device::SubscribeControl();
    const int count = device::AttachedKeyboardCount();
    attachWorker_->deviceCountChanged(static_cast<std::uint32_t>(count > 0 ? count : 0));
    if (count <= 0) {
        shared.openedOnce.store(true);
    }
    {
        const model::LockedImage image = model::workingImage();
        model::DiscardWorkingImage();
        model::BuildEmptyImage(nullptr);
    }
    setChangesPending(false);
}

void CTavrinexDlg::setUpTimers() {
    connect(&previewTimer_, &QTimer::timeout, this, [this] { onPreviewTimer(); });
    lightingReloadTimer_.setSingleShot(true);
    connect(&lightingReloadTimer_, &QTimer::timeout, this, [this] { reloadLighting(); });
}

void CTavrinexDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();  // the window never closes on these keys
            return;
        case Qt::Key_F1:
            openHelp();
            return;
        case Qt::Key_F4:
            // Alt+F4 does what the title bar's close button does (a window
            // manager takes it before the window sees it; without one the
            // window does it itself).
            if (event->modifiers() == Qt::AltModifier) {
                event->accept();
                close();
                return;
            }
            CBaseDialog::keyPressEvent(event);
            return;
        default:
            CBaseDialog::keyPressEvent(event);
    }
}

bool CTavrinexDlg::eventFilter(QObject* watched, QEvent* event) {
    // While the effect list has the focus the arrow keys do nothing: they
    // would step through the effects and write each one to the keyboard.
    if (watched == control(id::kEffectList) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
                return true;
            default:
                break;
        }
    }
    return CBaseDialog::eventFilter(watched, event);
}

void CTavrinexDlg::refreshLighting() {
    if (lightingPanel_) {
        lightingPanel_->refresh();
    }
}

void CTavrinexDlg::closeLighting() {
    if (lightingPanel_) {
        lightingPanel_->close();
    }
}

void CTavrinexDlg::showEvent(QShowEvent* event) {
    CBaseDialog::showEvent(event);
    setPreviewRunning(!isMinimized());
}

void CTavrinexDlg::hideEvent(QHideEvent* event) {
    CBaseDialog::hideEvent(event);
    setPreviewRunning(false);
}

void CTavrinexDlg::changeEvent(QEvent* event) {
    CBaseDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        setPreviewRunning(isVisible() && !isMinimized());
    }
}

void CTavrinexDlg::setPreviewRunning(bool running) {
    // Hidden or minimised, the window does no preview work at all: no timer,
    // no tick. The preview's phases live on and carry on when it is back.
    // With the lighting panel closed there is nothing to animate either, so
    // the timer runs only while the panel is open on a window on screen.
    if (lightingPanel_) {
        lightingPanel_->setActive(running);
    }
    running = running && lightingPanel_ && lightingPanel_->isOpen();
    if (!running) {
        previewTimer_.stop();
    } else if (!previewTimer_.isActive()) {
        previewTimer_.start(lighting::kPreviewFirstDelayMs);
    }
}

void CTavrinexDlg::closeEvent(QCloseEvent* event) {
    // The window manager's close button hides the window to the tray: the
    // program and any pending changes live on (Exit in the tray menu ends
    // it and asks about them). Without a tray there is nothing to come back
    // from, so it exits as the title bar's close button does.
    event->ignore();
    if (trayAvailable_()) {
        hide();
    } else {
        exitApplication();
    }
}

void CTavrinexDlg::putAway() {
    if (trayAvailable_()) {
        hide();
    } else {
        showMinimized();
    }
}

void CTavrinexDlg::showKeyboardState() {
    if (absence_ == nullptr) {
        return;
    }
    const bool present = device::AttachedKeyboardCount() > 0;
    if (shownPresence_ != static_cast<int>(present)) {
        shownPresence_ = present;
        emit keyboardPresenceShown(present);
    }
    if (present) {
        absence_->hide();
        return;
    }
    const std::string text =
        device::keyboardAbsenceText(device::keyboardAccessProblem(), GetLanguageIndex());
    absence_->showReason(QString::fromStdString(text));
}

void CTavrinexDlg::setAssigned(int buttonId, bool assigned) {
    keyboardMap_.setAssigned(buttonId, assigned);
}

void CTavrinexDlg::setTooltip(int buttonId, const std::string& text) {
    keyboardMap_.setTooltip(buttonId, text);
}

void CTavrinexDlg::paintKey(int controlId) {
    if (lightingPanel_) {
        lightingPanel_->paintKey(controlId);
    } else {
        lighting::PaintKey(controlId);
    }
}

void CTavrinexDlg::showLightingEffect(int code) {
    if (auto* toggle = controlAs<SkinPicture>(1167);
        toggle != nullptr && !lighting::lightingState().panelOpen) {
        emit toggle->clicked(1167);
    }
    const int position = lighting::lightingState().effectList.positionOf(code);
    if (auto* effects = controlAs<QComboBox>(id::kEffectList);
        effects != nullptr && position >= 0) {
        effects->setCurrentIndex(position);
    }
}

void CTavrinexDlg::reloadLighting() {
    // The lighting was changed on the keyboard itself: read it again.
    lighting::LoadLighting();
    refreshLighting();
}

void CTavrinexDlg::onPreviewTimer() {
    if (!isVisible() || isMinimized() || !lightingPanel_ || !lightingPanel_->isOpen()) {
        setPreviewRunning(isVisible() && !isMinimized());  // out of sight, or closed
        return;
    }
    lightingPanel_->previewTick();
    previewTimer_.start(lighting::kPreviewPeriodMs);
}

}  // namespace tavrinex::ui
