// The key editor's life: opening on a key, its pages, the key capture,
// Apply, OK, Cancel and the on-screen keyboard.
#include "ui/editors/composite_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <utility>

#include "app/app_paths.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "model/key_edit.h"
#include "model/key_function.h"
#include "platform/launcher.h"
#include "ui/controls/dialog_embedding.h"
#include "ui/editors/editor_host.h"

namespace tavrinex::ui {

using namespace composite;

namespace {

using Type = model::KeyFunctionType;

// The page a pending type shows: the single-key page for every type but
// macro, multimedia and function key.
Type pageOf(Type type) {
    // Several types share the key page, so showPage() still has to look at pendingType_ to tell a
    // remapped key from the others.
    switch (type) {
        case Type::PlayMacro:
        case Type::Media:
        case Type::FunctionKey:
            return type;
        default:
            return Type::KeyRemap;
    }
}

// The on-screen keyboards a Linux desktop may have, most common first.
const std::vector<std::string>& onScreenKeyboards() {
    static const std::vector<std::string> programs{"onboard", "florence", "matchbox-keyboard",
                                                   "kvkbd", "xvkbd"};
    return programs;
}

}  // namespace

// The controls come first: the key capture and the macro page are handed pointers to them, and
// connectControls() listens to their signals.
Tavrinex_DlgComposite::Tavrinex_DlgComposite(EditorHost& host, platform::Prompts& prompts,
                                             QWidget* parent)
    : CBaseDialog(kDialogId, appPaths().compositeLayoutFile, parent),
      host_(host),
      prompts_(prompts) {
    createControls();
    createComponents();
    connectControls();
}

Tavrinex_DlgComposite::~Tavrinex_DlgComposite() = default;

// Gives the key capture and the macro page the dialog's own controls, with callbacks that enable
// Apply. The key capture's callback also makes the pending type KeyRemap, which undoes an earlier
// Clear.
void Tavrinex_DlgComposite::createComponents() {
    keyCapture_ = std::make_unique<KeyCapture>(
        KeyCapture::Controls{keyField_, kb_, mou_, mouseList_}, [this] {
            pendingType_ = Type::KeyRemap;
            setApplyEnabled(true);
        });
    MacroPage::Controls macro;
    macro.macroList = macroList_;
    macro.repeat = repeat_;
    macro.recordDelays = recordDelaysBox_;
    macro.eventList = eventList_;
    macro.add = button(kAddMacro);
    macro.remove = button(kDeleteMacro);
    macro.record = button(kRecord);
    for (int id : {kDeleteEvent, kClearEvents, kMoveTop, kMoveUp, kMoveDown, kMoveBottom}) {
        macro.eventButtons.push_back(button(id));
    }
    macroPage_ = std::make_unique<MacroPage>(macro, prompts_, [this] { setApplyEnabled(true); });
    // The recorder takes the keys aimed at the editor; a message box or a
    // menu over it keeps its own.
    macroPage_->recorder().hook().setReceiver(this, KeyHook::Scope::Window);
}

std::string Tavrinex_DlgComposite::text(const char* key) const {
    return GetText(key, GetLanguageIndex());
}

void Tavrinex_DlgComposite::connectControls() {
    auto onClick = [this](int id, auto handler) {
        // A button that button() does not find is left unconnected.
        if (CPngButton* b = button(id)) {
            connect(b, &QAbstractButton::clicked, this, handler);
        }
    };
    for (int page : {kKeyPage, kMacroPage, kMediaPage, kFunctionPage}) {
        onClick(page, [this, page] { onPageButton(page); });
    }
    onClick(kClear, [this] { onClear(); });
    onClick(kOsk, [this] { onOsk(); });
    onClick(kOk, [this] { onOk(); });
    onClick(kCancel, [this] { onCancel(); });
    onClick(kApply, [this] { onApply(); });
    connect(kb_, &QCheckBox::clicked, this, [this] { onKeyboardMode(); });
    connect(mou_, &QCheckBox::clicked, this, [this] { onMouseMode(); });
    for (QComboBox* list : {mouseList_, mediaList_, functionList_}) {
        // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so
        // showPage() can preselect an entry without enabling Apply.
        connect(list, &QComboBox::activated, this, [this] {
            if (!filling_) {
                setApplyEnabled(true);
            }
        });
    }
}

// The modal opening: exec() returns once closeEditor() calls done(), with 1 (Accepted) after OK
// and 0 (Rejected) after Cancel. A failed initialisation gives 0 too.
int Tavrinex_DlgComposite::run(const KeyEditorRequest& request) {
    request_ = request;
    if (!initDialog()) {
        return 0;
    }
    return exec();
}

// The opening without an event loop of its own: true says only that the editor is shown, and the
// user's choice comes later. As in run(), request_ is set first, because onInitDialog() takes the
// slot, the place and the mode from it.
bool Tavrinex_DlgComposite::open(const KeyEditorRequest& request) {
    request_ = request;
    if (!initDialog()) {
        return false;
    }
    show();
    return true;
}

void Tavrinex_DlgComposite::cancelIfOpen() {
    if (openCount_ > 0) {
        onCancel();
    }
}

// Prepares one opening. The same object can be opened again, so the pending type, the captured
// key, the macro page and the enabled states are all set afresh here.
bool Tavrinex_DlgComposite::onInitDialog() {
    if (!CBaseDialog::onInitDialog()) {
        return false;
    }
    // On the main window's screen before anything is read, so that the
    // pictures are read once, at that screen's scale.
    position();
    checkSkinScale();
    // Counts this opening until closeEditor() takes it back; cancelIfOpen(), closeEvent() and
    // skinScaleChanged() go by it. It is raised only after checkSkinScale(): a scale change
    // reported there finds the editor still closed and leaves the pictures to loadImageSets()
    // below, so they are not read twice.
    ++openCount_;
    loadImageSets();
    placeControls();
    enableControlsForMode();

    fillLists();
    macroPage_->load();
    setApplyEnabled(false);

    model::KeyFunctionRecord record;
    {
        // The working image is locked only while the record is copied out. A profile outside 0–2
        // or a slot past the profile's records leaves `record` as it was default-constructed, and
        // the editor opens on that.
        const model::LockedImage image = model::workingImage();
        const int profile = device::GetCurrentProfile();
        if (profile >= 0 && profile <= 2 && request_.slot < model::kRecordsPerProfile) {
            record = std::as_const(*image).profileBlock(profile)[request_.slot];
        }
    }
    pendingType_ = record.kind();
    initialValue_ = record.value;
    keyCapture_->reset();
    firstMacroVisit_ = true;
    for (int label : {kKeyLabel, kMediaLabel, kFunctionLabel}) {
        control(label)->setVisible(!request_.macroOnly);
    }
    // A macro-only opening shows the macro page whatever type the slot holds.
    if (request_.macroOnly) {
        pendingType_ = Type::PlayMacro;
    }
    macroPage_->readRecordDelays();

    // Comes after fillLists() and macroPage_->load(), since at an opening showPage() looks up the
    // stored value among their entries.
    showPage(true);
    // Once more after the selections made by showPage(): an opening starts with nothing to apply.
    setApplyEnabled(false);
    // The place depends on the window's size, so a size changed since the first call is taken into
    // account here.
    position();
    applyLanguage(GetLanguageIndex());
    return true;
}

void Tavrinex_DlgComposite::skinScaleChanged(int scale) {
    CBaseDialog::skinScaleChanged(scale);
    if (openCount_ == 0) {
        return;  // read at the next opening
    }
    // Open on a screen of another scale: the same pictures at that scale,
    // every button where it is and in the state it is in.
    loadImageSets();
    reskinButtons();
    // Only the picture is renewed; showPage() would also move the focus and switch the key
    // capture's hook.
    showPagePicture(pageOf(pendingType_));
}

// Tries the corners right-below, right-above, left-below and left-above, and takes the first with
// room on both axes; coordinates count from the screen's own corner. On a 1920×1080 screen, a
// 600×400 window for a 40×40 key at (1500, 300) has 380 pixels to the right, too few, but 1500 to
// the left and 740 below, so it goes to (900, 340).
QPoint Tavrinex_DlgComposite::placeBeside(const QRect& key, const QSize& window,
                                          const QSize& screen) {
    // QRect's right and bottom are the last pixels inside; the window goes
    // on the first pixels outside.
    const int right = key.x() + key.width();
    const int bottom = key.y() + key.height();
    const bool fitsRight = screen.width() - right >= window.width();
    const bool fitsLeft = key.x() >= window.width();
    const bool fitsBelow = screen.height() - bottom >= window.height();
    const bool fitsAbove = key.y() >= window.height();
    const int leftX = key.x() - window.width();
    const int aboveY = key.y() - window.height();
    if (fitsRight && fitsBelow) {
        return {right, bottom};
    }
    if (fitsRight && fitsAbove) {
        return {right, aboveY};
    }
    if (fitsLeft && fitsBelow) {
        return {leftX, bottom};
    }
    if (fitsLeft && fitsAbove) {
        return {leftX, aboveY};
    }
    // No corner has room: right-below is returned although the window then reaches past the
    // screen's edge. placeWithin() tests for this.
    return {right, bottom};
}

// Like placeBeside(), but for an area the window should not leave. When no corner fits, each axis
// is settled alone, even if the window then covers the key. With an 800×600 area, a 500×400 window
// and a 40×40 key at (380, 100), neither side has 500 pixels, so x slides back from 420 to 300;
// below there are 460, so y is 140.
QPoint Tavrinex_DlgComposite::placeWithin(const QRect& key, const QSize& window,
                                          const QSize& area) {
    const QPoint beside = placeBeside(key, window, area);
    if (QRect(QPoint(0, 0), area).contains(QRect(beside, window))) {
        return beside;
    }
    const auto onAxis = [](int after, int before, int size, int length, int start) {
        if (length - after >= size) {
            return after;  // right of or below the key
        }
        if (start >= size) {
            return before;  // left of or above it
        }
        // The inner max keeps the upper bound from going below 0, as std::clamp needs; a window
        // larger than the area starts at 0.
        return std::clamp(after, 0, std::max(0, length - size));
    };
    const int right = key.x() + key.width();
    const int bottom = key.y() + key.height();
    return {onAxis(right, key.x() - window.width(), window.width(), area.width(), key.x()),
            onAxis(bottom, key.y() - window.height(), window.height(), area.height(), key.y())};
}

// Places a top-level editor in desktop coordinates; one embedded in its parent goes through
// positionInsideWindow(), where move() counts from the parent's corner.
void Tavrinex_DlgComposite::position() {
    if (!isWindow()) {
        positionInsideWindow();
        return;
    }
    QScreen* screen =
        host_.hostScreen() != nullptr ? host_.hostScreen() : QGuiApplication::primaryScreen();
    // Placed on the main window's screen, wherever that screen lies on the
    // desktop (a second screen does not start at 0, 0).
    const QRect screenArea = screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const QPoint origin = screenArea.topLeft();
    const QSize screenSize = screenArea.size();
    const QSize size = this->size();
    if (request_.macroOnly) {
        move(origin + QPoint((screenSize.width() - size.width()) / 2,
                             (screenSize.height() - size.height()) / 2));
        return;
    }
    // placeBeside() reckons from the screen's corner, so the origin is taken off the key and added
    // back to the result: on a screen that starts at x 1920, a key at x 2000 counts as 80.
    const QRect key = host_.keyButtonArea(request_.buttonId).translated(-origin);
    move(origin + placeBeside(key, size, screenSize));
}

// The embedded counterpart of position(). A parent clips its child widgets, hence placeWithin()
// rather than placeBeside().
void Tavrinex_DlgComposite::positionInsideWindow() {
    const QWidget* window = parentWidget();
    if (window == nullptr) {
        return;
    }
    const QSize area = window->size();
    if (request_.macroOnly) {
        move((area.width() - width()) / 2, (area.height() - height()) / 2);
        return;
    }
    // The host tells where the key lies on screen: in the window's own
    // coordinates under Wayland too, since both ends count alike.
    const QRect onScreen = host_.keyButtonArea(request_.buttonId);
    const QRect key(window->mapFromGlobal(onScreen.topLeft()), onScreen.size());
    move(placeWithin(key, size(), area));
}

// For a child widget Qt passes the Tab key's focus change up to the parent, which could carry the
// focus into the window behind; an embedded editor therefore handles it itself.
bool Tavrinex_DlgComposite::focusNextPrevChild(bool next) {
    if (isWindow()) {
        return CBaseDialog::focusNextPrevChild(next);
    }
    return DialogEmbedding::moveFocusWithin(*this, next);
}

void Tavrinex_DlgComposite::enableControlsForMode() {
    // Set at every opening, both ways: a macro-only opening locks the other
    // pages and Clear, and the next normal opening must find them free.
    const bool normal = !request_.macroOnly;
    // kApply is not in the table, as setApplyEnabled() looks after it. The title and the page
    // picture are buttons too, and are disabled so that a click does nothing.
    const std::pair<int, bool> states[] = {
        {kKeyPage, normal},   {kMediaPage, normal}, {kFunctionPage, normal},
        {kClear, normal},     {kMacroPage, true},   {kOsk, true},
        {kOk, true},          {kCancel, true},      {kTitle, false},
        {kPagePicture, false}};
    for (const auto& [id, enabled] : states) {
        if (CPngButton* b = button(id)) {
            b->setEnabled(enabled);
            b->redraw();
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{kb_, mou_, mediaList_, functionList_, repeat_,
                                                      recordDelaysBox_, eventList_}) {
        w->setEnabled(true);
    }
}

void Tavrinex_DlgComposite::setApplyEnabled(bool enabled) {
    if (CPngButton* apply = button(kApply)) {
        apply->setEnabled(enabled);
        apply->redraw();
    }
}

// The button itself holds this state, with no flag beside it; without an Apply button the answer
// is false.
bool Tavrinex_DlgComposite::applyEnabled() const {
    const CPngButton* apply = button(kApply);
    return apply != nullptr && apply->isEnabled();
}

// Shows the page that belongs to pendingType_: first the hook, the recording and the selections,
// then what is visible, then the page buttons and the focus. `atOpening` also selects the key's
// stored value; later page changes pass false, so that the user's own selections stay.
void Tavrinex_DlgComposite::showPage(bool atOpening) {
    const Type page = pageOf(pendingType_);
    showPagePicture(page);
    switch (page) {
        case Type::PlayMacro:
            // The key capture's hook is installed only for the key page, so that keys typed on
            // another page do not replace the captured one.
            keyCapture_->hook().remove();
            if (atOpening) {
                macroPage_->selectMacroWithId(initialValue_);
            } else if (firstMacroVisit_) {
                // The first switch to this page selects the first macro if the key's stored value
                // was 0. The flag falls either way, so later visits leave the selection alone.
                firstMacroVisit_ = false;
                if (initialValue_ == 0) {
                    macroPage_->selectFirstMacro();
                }
            }
            break;
        case Type::Media:
        case Type::FunctionKey:
            keyCapture_->hook().remove();
            macroPage_->stopRecording();
            if (atOpening) {
                QComboBox* list = page == Type::Media ? mediaList_ : functionList_;
                // A stored index past the end leaves the list as it is: with 10 entries, 0 to 9
                // are selected and 10 is ignored.
                if (initialValue_ < static_cast<std::uint32_t>(list->count())) {
                    list->setCurrentIndex(static_cast<int>(initialValue_));
                }
            }
            break;
        default:
            macroPage_->stopRecording();
            keyCapture_->hook().install();
            if (atOpening) {
                keyCapture_->setCapturedKey(static_cast<model::KeyCode>(initialValue_));
            }
            // Other types shown on this page, such as Default after a Clear, have no captured key
            // to show and get the plain keyboard mode.
            if (pendingType_ == Type::KeyRemap) {
                keyCapture_->showCapturedKey();
            } else {
                keyCapture_->showKeyboardMode(true);
            }
            break;
    }

    const bool macro = page == Type::PlayMacro;
    for (int id : {kAddMacro, kDeleteMacro, kRecord, kDeleteEvent, kClearEvents, kMoveTop, kMoveUp,
                   kMoveDown, kMoveBottom, kRecordDelays, kEventList, kRepeat, kRepeatLabel,
                   kRecordDelaysLabel, kMacroList, kMacroLabel}) {
        control(id)->setVisible(macro);
    }
    const bool key = page == Type::KeyRemap;
    for (int id : {kKeyField, kKb, kMou, kKbLabel, kMouLabel, kMouseList}) {
        control(id)->setVisible(key);
    }
    control(kKeyLabel)->setVisible(key && !request_.macroOnly);
    mediaList_->setVisible(page == Type::Media);
    control(kMediaLabel)->setVisible(page == Type::Media && !request_.macroOnly);
    functionList_->setVisible(page == Type::FunctionKey);
    control(kFunctionLabel)->setVisible(page == Type::FunctionKey && !request_.macroOnly);
    const std::pair<int, Type> marks[] = {{kKeyPage, Type::KeyRemap},
                                          {kMacroPage, Type::PlayMacro},
                                          {kMediaPage, Type::Media},
                                          {kFunctionPage, Type::FunctionKey}};
    // pageOf() gives exactly one of these four types, so at most one page button is checked.
    for (const auto& [id, type] : marks) {
        if (CPngButton* b = button(id)) {
            b->setChecked(page == type, true);
        }
    }
    // After the visibility changes, so that the focus goes to a control that is no longer hidden.
    if (key) {
        keyCapture_->focusModeControl();
    }
}

// Changing the page changes the pending type, which is what onApply() stores. A click on the
// button of the type already pending does nothing and so does not enable Apply.
void Tavrinex_DlgComposite::onPageButton(int pageButton) {
    if (pageButton == kKeyPage) {
        // Default already shows the key page, so a click here leaves a cleared key cleared; any
        // other type shown there becomes KeyRemap.
        if (pendingType_ != Type::KeyRemap && pendingType_ != Type::Default) {
            pendingType_ = Type::KeyRemap;
            showPage(false);
            setApplyEnabled(true);
        }
        return;
    }
    const Type type = pageButton == kMacroPage   ? Type::PlayMacro
                      : pageButton == kMediaPage ? Type::Media
                                                 : Type::FunctionKey;
    if (pendingType_ != type) {
        pendingType_ = type;
        showPage(false);
        setApplyEnabled(true);
    }
}

void Tavrinex_DlgComposite::onKeyboardMode() {
    keyCapture_->showKeyboardMode(true);
    keyCapture_->focusModeControl();
    // Choosing an input mode makes the edit a key assignment again, even after Clear had set
    // Default.
    pendingType_ = Type::KeyRemap;
}

void Tavrinex_DlgComposite::onMouseMode() {
    keyCapture_->showKeyboardMode(false);
    keyCapture_->focusModeControl();
    pendingType_ = Type::KeyRemap;
}

// The switch to the key page leaves the pending type at KeyRemap or Default, so the test below
// passes over only a key that is already pending as Default.
void Tavrinex_DlgComposite::onClear() {
    onPageButton(kKeyPage);
    if (pendingType_ == Type::KeyRemap) {
        pendingType_ = Type::Default;
        keyCapture_->clearKey();
        keyCapture_->focusModeControl();
    }
}

// The recording is ended and the selected macro stored first, because macroPage_->copies() is
// handed to storeKeyEdit() further down.
void Tavrinex_DlgComposite::onApply() {
    macroPage_->stopRecording();
    macroPage_->storeSelected();
    // Filled from all pages, shown or not; `type` says which kind of edit is pending.
    model::KeyEditChoice choice;
    choice.type = static_cast<std::uint16_t>(pendingType_);
    choice.mouse = keyCapture_->mouseMode();
    choice.capturedKey = keyCapture_->capturedKey();
    choice.mouseIndex = keyCapture_->mouseIndex();
    choice.macroPosition = macroPage_->selectedMacro();
    choice.repeatCount = macroPage_->repeatCount();
    choice.mediaIndex = mediaList_->currentIndex();
    choice.functionIndex = functionList_->currentIndex();
    {
        // The lock covers only the store; the refresh and the host's notice run after it is
        // released.
        const model::LockedImage image = model::workingImage();
        model::storeKeyEdit(*image, device::GetCurrentProfile(), request_.slot, choice,
                            macroPage_->copies());
    }
    // What is stored is no longer new: a later Apply in this opening must
    // not take a key bound to it for a stale reference.
    macroPage_->markStored();
    model::refreshKeyButtons();
    setApplyEnabled(false);
    host_.markChangesPending(true);
}

// Applies without asking applyEnabled(), so the choice is stored even when nothing was edited.
void Tavrinex_DlgComposite::onOk() {
    onApply();
    closeEditor(QDialog::Accepted);
}

// Drops what was edited since the last Apply; what Apply has stored stays.
void Tavrinex_DlgComposite::onCancel() {
    closeEditor(QDialog::Rejected);
}

// OK, Cancel and the window's close button all end here, and a second call does nothing. The hook
// and the recorder are stopped before the dialog goes, so that neither goes on taking keys. The
// count falls before done(), which emits finished(): a cancelIfOpen() called in answer finds the
// editor closed.
void Tavrinex_DlgComposite::closeEditor(int result) {
    if (openCount_ <= 0) {
        return;
    }
    keyCapture_->hook().remove();
    macroPage_->stopRecording();
    macroPage_->clear();
    setApplyEnabled(false);
    --openCount_;
    done(result);
}

void Tavrinex_DlgComposite::onOsk() {
    const std::string program = platform::findProgram(onScreenKeyboards());
    // One message serves both cases: no keyboard program found, and one that would not start.
    if (program.empty() || !platform::startProgram(program, {})) {
        prompts_.showMessage({text("COMPOSITE_OSK_MISSING"), "", platform::MessageButtons::Ok});
    }
}

void Tavrinex_DlgComposite::keyPressEvent(QKeyEvent* event) {
    // QDialog would press its default button on Return or Enter and call reject() on Escape, so
    // these keys stop here. F1 is also kept from the base class, but shows the help only while no
    // macro is being recorded.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();  // neither closes the editor
            return;
        case Qt::Key_F1:
            if (!macroPage_->recording()) {
                host_.showHelp();
            }
            return;
        default:
            CBaseDialog::keyPressEvent(event);
    }
}

void Tavrinex_DlgComposite::closeEvent(QCloseEvent* event) {
    // The close button acts as Cancel: the event is refused and closeEditor() hides the dialog
    // through done() after its clean-up. With no opening counted, the base class decides.
    if (openCount_ > 0) {
        event->ignore();
        onCancel();
        return;
    }
    CBaseDialog::closeEvent(event);
}

// closeEditor() calls done() directly, so Cancel still works although this does nothing.
void Tavrinex_DlgComposite::reject() {
    // Esc never closes the editor; closing goes through Cancel.
}

}  // namespace tavrinex::ui
