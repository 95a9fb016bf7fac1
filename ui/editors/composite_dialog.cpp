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

#include <mutex>

#include "app/app_paths.h"
#include "app/language_texts.h"
#include "device/command_set.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "model/key_function.h"
#include "model/macro_editing.h"
#include "platform/launcher.h"
#include "ui/editors/editor_host.h"

namespace tavrinex::ui {

using namespace composite;

namespace {

// The page a pending type shows: the single-key page for every type but
// macro, multimedia and function key.
int pageOf(int type) {
    return type == 4 || type == 7 || type == 8 ? type : 2;
}

// The on-screen keyboards a Linux desktop may have, most common first.
const std::vector<std::string>& onScreenKeyboards() {
    static const std::vector<std::string> programs{"onboard", "florence", "matchbox-keyboard",
                                                   "kvkbd", "xvkbd"};
    return programs;
}

}  // namespace

Tavrinex_DlgComposite::Tavrinex_DlgComposite(EditorHost& host, platform::Prompts& prompts,
                                             QWidget* parent)
    : CBaseDialog(kDialogId, appPaths().compositeLayoutFile, parent),
      host_(host),
      prompts_(prompts),
      clock_([] {
          return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now().time_since_epoch())
                                                .count());
      }),
      captureHook_([this](const KeyStroke& stroke) { return captureKey(stroke); }),
      recordHook_([this](const KeyStroke& stroke) { return recordKey(stroke); }) {
    createControls();
    connectControls();
}

Tavrinex_DlgComposite::~Tavrinex_DlgComposite() {
    captureHook_.remove();
    recordHook_.remove();
}

std::string Tavrinex_DlgComposite::text(const char* key) const {
    return GetText(key, GetLanguageIndex());
}

std::uint64_t Tavrinex_DlgComposite::now() const {
    return clock_();
}

void Tavrinex_DlgComposite::connectControls() {
    auto onClick = [this](int id, auto handler) {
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
    onClick(kAddMacro, [this] { onAddMacro(); });
    onClick(kDeleteMacro, [this] { onDeleteMacro(); });
    onClick(kRecord, [this] { onRecord(); });
    onClick(kDeleteEvent, [this] { onDeleteEvent(); });
    onClick(kClearEvents, [this] { onClearEvents(); });
    for (int move : {kMoveTop, kMoveUp, kMoveDown, kMoveBottom}) {
        onClick(move, [this, move] { onMoveEvent(move); });
    }
    connect(kb_, &QCheckBox::clicked, this, [this] { onKeyboardMode(); });
    connect(mou_, &QCheckBox::clicked, this, [this] { onMouseMode(); });
    connect(recordDelaysBox_, &QCheckBox::clicked, this, [this] { onRecordDelays(); });
    connect(macroList_, &QComboBox::activated, this, [this](int index) { onMacroSelected(index); });
    connect(macroList_->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& typed) { onMacroNameTyped(typed); });
    connect(repeat_, &QLineEdit::textEdited, this, [this] { onRepeatEdited(); });
    for (QComboBox* list : {mouseList_, mediaList_, functionList_}) {
        connect(list, &QComboBox::activated, this, [this] {
            if (!filling_) {
                setApplyEnabled(true);
            }
        });
    }
    eventList_->setEditStartHandler(
        [this](int row, int column) { return startCellEdit(row, column); });
    eventList_->setEditEndHandler([this](CellEdit& edit) { return endCellEdit(edit); });
}

int Tavrinex_DlgComposite::run(const KeyEditorRequest& request) {
    request_ = request;
    if (!initDialog()) {
        return 0;
    }
    return exec();
}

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

bool Tavrinex_DlgComposite::onInitDialog() {
    if (!CBaseDialog::onInitDialog()) {
        return false;
    }
    ++openCount_;
    loadImageSets();
    placeControls();

    fillLists();
    repeat_->setText(QStringLiteral("1"));
    recording_ = false;

    fillMacroList();
    setApplyEnabled(false);

    model::KeyFunctionRecord record;
    {
        std::lock_guard lock(model::workingImageLock());
        const int profile = device::GetCurrentProfile();
        if (profile >= 0 && profile <= 2 && request_.slot < model::kRecordsPerProfile) {
            record = std::as_const(model::workingImage()).profileBlock(profile)[request_.slot];
        }
    }
    pendingType_ = record.type;
    initialValue_ = record.value;
    capturedKey_ = 0;
    keyField_->clear();  // nothing of the last opening's key shows
    firstMacroVisit_ = true;
    for (int label : {kKeyLabel, kMediaLabel, kFunctionLabel}) {
        control(label)->setVisible(!request_.macroOnly);
    }
    if (request_.macroOnly) {
        pendingType_ = 4;
    }
    readRecordDelays();

    showPage(true);
    setApplyEnabled(false);
    position();
    applyLanguage(GetLanguageIndex());
    return true;
}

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
    return {right, bottom};
}

void Tavrinex_DlgComposite::position() {
    QScreen* screen =
        host_.hostScreen() != nullptr ? host_.hostScreen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen != nullptr ? screen->size() : QSize(1920, 1080);
    const QSize size = this->size();
    if (request_.macroOnly) {
        move((screenSize.width() - size.width()) / 2, (screenSize.height() - size.height()) / 2);
        return;
    }
    move(placeBeside(host_.keyButtonArea(request_.buttonId), size, screenSize));
}

void Tavrinex_DlgComposite::setApplyEnabled(bool enabled) {
    if (CPngButton* apply = button(kApply)) {
        apply->setEnabled(enabled);
        apply->redraw();
    }
}

bool Tavrinex_DlgComposite::applyEnabled() const {
    const CPngButton* apply = button(kApply);
    return apply != nullptr && apply->isEnabled();
}

void Tavrinex_DlgComposite::showPage(bool atOpening) {
    const int page = pageOf(pendingType_);
    showPagePicture(page);
    if (page == 4) {
        captureHook_.remove();
        if (atOpening) {
            int position = copies_.empty() ? -1 : 0;
            for (std::size_t i = 0; i < copies_.size(); ++i) {
                if (copies_[i].macroId == initialValue_) {
                    position = static_cast<int>(i);
                    break;
                }
            }
            selectMacro(position);
        } else if (firstMacroVisit_) {
            firstMacroVisit_ = false;
            if (initialValue_ == 0 && !copies_.empty()) {
                selectMacro(0);
            }
        }
    } else if (page == 7 || page == 8) {
        captureHook_.remove();
        stopRecording();
        if (atOpening) {
            QComboBox* list = page == 7 ? mediaList_ : functionList_;
            if (initialValue_ < static_cast<std::uint32_t>(list->count())) {
                list->setCurrentIndex(static_cast<int>(initialValue_));
            }
        }
    } else {
        stopRecording();
        captureHook_.install();
        if (atOpening) {
            capturedKey_ = static_cast<model::KeyCode>(initialValue_);
        }
        if (pendingType_ == 2) {
            const int mouse = model::mouseFunctionIndex(capturedKey_);
            if (capturedKey_ == 0) {
                keyField_->clear();
                showKeyboardMode(true);
            } else if (mouse >= 0) {
                mouseList_->setCurrentIndex(mouse);
                showKeyboardMode(false);
            } else {
                keyField_->setText(QString::fromStdString(model::keyDisplayName(capturedKey_)));
                showKeyboardMode(true);
            }
        } else {
            showKeyboardMode(true);
        }
    }

    const bool macro = page == 4;
    for (int id : {kAddMacro, kDeleteMacro, kRecord, kDeleteEvent, kClearEvents, kMoveTop, kMoveUp,
                   kMoveDown, kMoveBottom, kRecordDelays, kEventList, kRepeat, kRepeatLabel,
                   kRecordDelaysLabel, kMacroList, kMacroLabel}) {
        control(id)->setVisible(macro);
    }
    for (int id : {kKeyField, kKb, kMou, kKbLabel, kMouLabel, kMouseList}) {
        control(id)->setVisible(page == 2);
    }
    control(kKeyLabel)->setVisible(page == 2 && !request_.macroOnly);
    mediaList_->setVisible(page == 7);
    control(kMediaLabel)->setVisible(page == 7 && !request_.macroOnly);
    functionList_->setVisible(page == 8);
    control(kFunctionLabel)->setVisible(page == 8 && !request_.macroOnly);
    const std::pair<int, int> marks[] = {
        {kKeyPage, 2}, {kMacroPage, 4}, {kMediaPage, 7}, {kFunctionPage, 8}};
    for (const auto& [id, type] : marks) {
        if (CPngButton* b = button(id)) {
            b->setChecked(page == type, true);
        }
    }
}

void Tavrinex_DlgComposite::showKeyboardMode(bool keyboard) {
    mouseMode_ = !keyboard;
    keyField_->setEnabled(keyboard);
    mouseList_->setEnabled(!keyboard);
    kb_->setChecked(keyboard);
    mou_->setChecked(!keyboard);
}

void Tavrinex_DlgComposite::onPageButton(int pageButton) {
    if (pageButton == kKeyPage) {
        if (pendingType_ != 2 && pendingType_ != 0) {
            pendingType_ = 2;
            showPage(false);
            setApplyEnabled(true);
        }
        return;
    }
    const int type = pageButton == kMacroPage ? 4 : (pageButton == kMediaPage ? 7 : 8);
    if (pendingType_ != type) {
        pendingType_ = type;
        showPage(false);
        setApplyEnabled(true);
    }
}

void Tavrinex_DlgComposite::onKeyboardMode() {
    showKeyboardMode(true);
    pendingType_ = 2;
}

void Tavrinex_DlgComposite::onMouseMode() {
    showKeyboardMode(false);
    pendingType_ = 2;
}

void Tavrinex_DlgComposite::onClear() {
    onPageButton(kKeyPage);
    if (pendingType_ == 2) {
        keyField_->clear();
        pendingType_ = 0;
        showKeyboardMode(true);
    }
}

bool Tavrinex_DlgComposite::captureKey(const KeyStroke& stroke) {
    auto capture = [this](model::KeyCode code) {
        capturedKey_ = code;
        keyField_->setText(QString::fromStdString(model::keyDisplayName(code)));
        pendingType_ = 2;
        setApplyEnabled(true);
    };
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
    if (!kb_->isChecked()) {
        return true;
    }
    constexpr model::KeyCode kPrintScreen = 0x137;
    if ((!stroke.press || stroke.autoRepeat) && stroke.code != kPrintScreen) {
        return true;
    }
    capture(stroke.code);
    return true;
}

void Tavrinex_DlgComposite::onApply() {
    stopRecording();
    storeMacro(selectedMacro_);
    model::KeyEditChoice choice;
    choice.type = static_cast<std::uint16_t>(pendingType_);
    choice.mouse = mouseMode_;
    choice.capturedKey = capturedKey_;
    choice.mouseIndex = mouseList_->currentIndex();
    choice.macroPosition = selectedMacro_;
    choice.repeatCount = model::repeatCountFromText(repeat_->text().toStdString());
    choice.mediaIndex = mediaList_->currentIndex();
    choice.functionIndex = functionList_->currentIndex();
    {
        std::lock_guard lock(model::workingImageLock());
        model::storeKeyEdit(model::workingImage(), device::GetCurrentProfile(), request_.slot,
                            choice, copies_);
    }
    // What is stored is no longer new: a later Apply in this opening must
    // not take a key bound to it for a stale reference.
    for (model::MacroRecord& copy : copies_) {
        copy.isNew = 0;
    }
    model::refreshKeyButtons();
    setApplyEnabled(false);
    host_.markChangesPending(true);
}

void Tavrinex_DlgComposite::onOk() {
    onApply();
    closeEditor(QDialog::Accepted);
}

void Tavrinex_DlgComposite::onCancel() {
    closeEditor(QDialog::Rejected);
}

void Tavrinex_DlgComposite::closeEditor(int result) {
    if (openCount_ <= 0) {
        return;
    }
    captureHook_.remove();
    stopRecording();
    eventList_->deleteAllItems();
    events_.clear();
    filling_ = true;
    copies_.clear();
    macroList_->clear();
    filling_ = false;
    selectedMacro_ = -1;
    recordDelays_ = false;
    setApplyEnabled(false);
    --openCount_;
    done(result);
}

void Tavrinex_DlgComposite::onOsk() {
    const std::string program = platform::findProgram(onScreenKeyboards());
    if (program.empty() || !platform::startProgram(program, {})) {
        prompts_.showMessage({text("COMPOSITE_OSK_MISSING"), "", platform::MessageButtons::Ok});
    }
}

void Tavrinex_DlgComposite::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();  // neither closes the editor
            return;
        case Qt::Key_F1:
            if (!recording_) {
                host_.showHelp();
            }
            return;
        default:
            CBaseDialog::keyPressEvent(event);
    }
}

void Tavrinex_DlgComposite::closeEvent(QCloseEvent* event) {
    if (openCount_ > 0) {
        event->ignore();
        onCancel();
        return;
    }
    CBaseDialog::closeEvent(event);
}

void Tavrinex_DlgComposite::reject() {
    // Esc never closes the editor; closing goes through Cancel.
}

}  // namespace tavrinex::ui
