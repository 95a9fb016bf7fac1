/*
 * Keeps the lighting controls of a host window in step with the shared lightingState(): it finds
 * widgets by control id through the host, shows the state in them and routes their signals to the
 * panel's handlers. setUp wires the controls and then registers the panel as
 * lighting::lightingView(), the interface through which lists are filled and write failures told.
 * open and close set the state's panelOpen and show or hide the controls that depend on the
 * effect. The full picture set is read when those controls first show, and again after a change of
 * skin scale. controlAs may give null, so its result is tested before use.
 */
#include "ui/lighting_panel/lighting_panel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <algorithm>
#include <string>

#include "app/language_texts.h"
#include "device/command_set.h"
#include "device/transport.h"
#include "lighting/effect_list.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/panel_setting.h"
#include "lighting/preview.h"
#include "lighting/user_modes.h"
#include "model/model_ui.h"
#include "ui/controls/bitmap_slider.h"
#include "ui/controls/layout_file.h"
#include "ui/controls/placement.h"
#include "ui/controls/skin_colour_button.h"
#include "ui/controls/skin_picture.h"
#include "ui/controls/skin_scale.h"
#include "ui/lighting_panel/panel_controls.h"

namespace tavrinex::ui {
namespace {

using lighting::lightingState;

// Makes a level from the state fit to be a slider position and a picture number: -3 gives 0, and a
// level above kMaxLevel gives kMaxLevel.
int levelInRange(int level) {
    return std::clamp(level, 0, lighting::kMaxLevel);
}

// Index into directions_: codes 12 and 18 have picture sets of their own (1 and 2), and any other
// code, such as 5, shares set 0.
std::size_t directionSetOf(int code) {
    return code == 12 ? 1 : code == 18 ? 2 : 0;
}

}  // namespace

LightingPanel::LightingPanel(std::unique_ptr<LightingPanelHost> host, QObject* parent)
    : QObject(parent), host_(std::move(host)) {}

LightingPanel::~LightingPanel() {
    // Another panel may have registered itself since setUp, so the pointer is cleared only while
    // it still refers to this one.
    if (lighting::lightingView() == this) {
        lighting::lightingView() = nullptr;
    }
}

QPixmap LightingPanel::picture(const char* file) const {
    // At the skin scale of the window the panel is on.
    const QWidget* window = host_->control(panel::kToggle);
    // The toggle stands in for the window here; without it there is no pixel ratio to ask for, and
    // scale 1 is used.
    const int scale = window != nullptr ? skinScaleFor(window->devicePixelRatioF()) : 1;
    return QPixmap::fromImage(loadSkinPicture(host_->skinFolder() / file, scale));
}

// Reads again only what was already read. The flag has to drop first, because both loaders return
// at once while it is set. If nothing was read yet there is nothing to do: the first load picks up
// the new scale by itself.
void LightingPanel::skinScaleChanged() {
    if (picturesLoaded_) {
        picturesLoaded_ = false;
        loadPicturesOnce();
    } else if (togglePicturesLoaded_) {
        togglePicturesLoaded_ = false;
        showTogglePictures();
    }
}

void LightingPanel::setUp() {
    setUpControls();
    connectControls();
    const auto& buttons = lighting::lightingButtons();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // keys_ runs parallel to lightingButtons(), so keys_[i] is the widget of buttons[i].
        keys_[i] = host_->imageButton(buttons[i].controlId);
    }
    // Registered last, so that calls arriving through the view meet a panel whose controls are
    // connected and whose keys_ are filled.
    lighting::lightingView() = this;
}

// Reads just the toggle's two pictures, ahead of the full set. It does nothing once either has
// been read, since loadPictures covers the toggle as well.
void LightingPanel::showTogglePictures() {
    if (auto* control = controlAs<SkinPicture>(panel::kToggle);
        control != nullptr && !picturesLoaded_ && !togglePicturesLoaded_) {
        togglePicturesLoaded_ = true;
        control->setPictures(picture("dengup.bmp"), picture("dengdown.bmp"));
    }
}

void LightingPanel::loadPicturesOnce() {
    if (picturesLoaded_) {
        return;
    }
    // Set before the work, not after it: showSliders and showDirection below skip their pictures
    // while the flag is false, and the getters they use call this method again, which must then
    // return at once.
    picturesLoaded_ = true;
    loadPictures();
    for (int slider : {panel::kBrightnessSlider, panel::kSpeedSlider}) {
        if (auto* control = controlAs<CBitmapSlider>(slider)) {
            control->setPicture(
                sliderPictures_[slider == panel::kBrightnessSlider ? 0 : panel::kSpeedPictureBase]);
        }
    }
    // Earlier calls of these two may have come before the pictures were there and left them out,
    // so both run again now.
    showSliders();
    showDirection(lightingState().effect);
}

// The number is not checked: callers pass a level from 0 to kMaxLevel, with kSpeedPictureBase
// added for the speed slider. The reference points into sliderPictures_ and does not outlive a
// reload, which clears that vector.
const QPixmap& LightingPanel::sliderPicture(int n) {
    loadPicturesOnce();
    return sliderPictures_[static_cast<std::size_t>(n)];
}

const LightingPanel::DirectionSet& LightingPanel::directionSet(int code) {
    loadPicturesOnce();
    return directions_[directionSetOf(code)];
}

void LightingPanel::loadPictures() {
    // A change of scale runs this again; without clearing, the new pictures would be appended
    // behind the old ones and picture n would stay the old one.
    sliderPictures_.clear();
    for (int n = 0; n < panel::kSliderPictureCount; ++n) {
        // The position in the vector is also the file's name: sliderPictures_[7] comes from 7.bmp.
        sliderPictures_.push_back(picture((std::to_string(n) + ".bmp").c_str()));
    }
    // One code for each of the three sets; 0 stands for the codes that have no set of their own.
    for (int code : {0, 12, 18}) {
        const auto files = panel::directionPictureFiles(code);
        directions_[directionSetOf(code)] = {picture(files[0]), picture(files[1]),
                                             picture(files[2]), picture(files[3])};
    }
    struct Pair {
        int controlId;
        const char* normal;
        const char* selected;
    };
    // The toggle is listed too, so after a full load it has its pictures even if
    // showTogglePictures never ran.
    for (const Pair& pair : {Pair{panel::kToggle, "dengup.bmp", "dengdown.bmp"},
                             {panel::kMultiColourA, "sjsup.bmp", "sjsdown.bmp"},
                             {panel::kMultiColourB, "sjsup.bmp", "sjsdown.bmp"},
                             {1194, "hong.bmp", "hongok.bmp"},
                             {1195, "huang.bmp", "huangok.bmp"},
                             {1196, "lv.bmp", "lvok.bmp"},
                             {1197, "lan.bmp", "lanok.bmp"},
                             {panel::kToolBrush, "user1up.bmp", "user1down.bmp"},
                             {panel::kToolBase, "user2up.bmp", "user2down.bmp"}}) {
        if (auto* control = controlAs<SkinPicture>(pair.controlId)) {
            control->setPictures(picture(pair.normal), picture(pair.selected));
        }
    }
}

void LightingPanel::setUpControls() {
    for (int slider : {panel::kBrightnessSlider, panel::kSpeedSlider}) {
        if (auto* control = controlAs<CBitmapSlider>(slider)) {
            // Both sliders run over the same levels, but the speed slider shows its level reversed
            // (see showSliders).
            control->setRange(0, lighting::kMaxLevel);
            control->setPage(10);
        }
    }
    for (int button :
         {panel::kColourButtonA, panel::kColourButtonB, panel::kBrushButton, panel::kBaseButton}) {
        if (auto* control = controlAs<CSkinColorBtn>(button)) {
            control->setColumns(10);
            // Takes the text in the present language; applyLanguage replaces it when the language
            // changes.
            control->enableOtherEntry(
                QString::fromStdString(GetLightText("OtherColor", GetLanguageIndex())));
            control->setPrompts(host_->prompts());
        }
    }
    if (auto* modes = controlAs<QComboBox>(panel::kUserModeList)) {
        // Typing renames the selected mode: it neither adds an entry nor
        // completes to (and so switches to) another mode's name.
        modes->setInsertPolicy(QComboBox::NoInsert);
        modes->setCompleter(nullptr);
    }
}

void LightingPanel::connectControls() {
    connectPictures();
    connectColourButtons();
    connectLists();
    for (int slider : {panel::kBrightnessSlider, panel::kSpeedSlider}) {
        if (auto* control = controlAs<CBitmapSlider>(slider)) {
            connect(control, &CBitmapSlider::positionReported, this, &LightingPanel::onSlider);
        }
    }
    // The fields take up to three digits; the range is checked when the
    // number is entered (Enter or leaving the field), so that a refused
    // number is seen going back rather than silently cut while typing.
    const QRegularExpression digits(QStringLiteral("[0-9]{0,3}"));
    // The three fields have consecutive ids in the order red, green, blue, which showColourFields
    // relies on as well.
    for (int field = panel::kRedField; field < panel::kRedField + 3; ++field) {
        if (auto* control = controlAs<QLineEdit>(field)) {
            // The field is the validator's parent and deletes it. The pattern accepts an empty
            // field as well as 999, so editingFinished can arrive with either.
            control->setValidator(new QRegularExpressionValidator(digits, control));
            connect(control, &QLineEdit::editingFinished, this,
                    [this, field] { onColourFieldDone(field); });
        }
    }
}

void LightingPanel::connectPictures() {
    const auto onClick = [this](int controlId, void (LightingPanel::*handler)(int)) {
        if (auto* control = controlAs<SkinPicture>(controlId)) {
            connect(control, &SkinPicture::clicked, this, handler);
        }
    };
    // For handlers that need no argument. Qt lets a slot take fewer arguments than the signal, but
    // the member pointer has another type than in onClick, hence a second helper.
    const auto onClickAlone = [this](int controlId, void (LightingPanel::*handler)()) {
        if (auto* control = controlAs<SkinPicture>(controlId)) {
            connect(control, &SkinPicture::clicked, this, handler);
        }
    };
    onClickAlone(panel::kToggle, &LightingPanel::onToggle);
    onClick(panel::kDirectionFirst, &LightingPanel::onDirection);
    onClick(panel::kDirectionSecond, &LightingPanel::onDirection);
    onClickAlone(panel::kMultiColourA, &LightingPanel::onMultiColour);
    onClickAlone(panel::kMultiColourB, &LightingPanel::onMultiColour);
    // The four choices have consecutive ids from kColourChoiceRed on; showColourChoice counts the
    // same way.
    for (int choice = 0; choice < 4; ++choice) {
        onClick(panel::kColourChoiceRed + choice, &LightingPanel::onColourChoice);
    }
    onClick(panel::kToolBrush, &LightingPanel::onTool);
    onClick(panel::kToolBase, &LightingPanel::onTool);
}

void LightingPanel::connectColourButtons() {
    const auto onColour = [this](int controlId, auto handler) {
        if (auto* control = controlAs<CSkinColorBtn>(controlId)) {
            connect(control, &CSkinColorBtn::colourChosen, this, handler);
        }
    };
    onColour(panel::kColourButtonA, &LightingPanel::onEffectColour);
    onColour(panel::kColourButtonB, &LightingPanel::onEffectColour);
    // onBrushColour and onBaseColour take the colour alone, so the lambdas drop the signal's first
    // argument.
    onColour(panel::kBrushButton, [this](int, int colour) { onBrushColour(colour); });
    onColour(panel::kBaseButton, [this](int, int colour) { onBaseColour(colour); });
}

void LightingPanel::connectLists() {
    if (auto* effects = controlAs<QComboBox>(panel::kEffectList)) {
        // currentIndexChanged also fires when code changes the list, which is why the list methods
        // further down block the box's signals while they work.
        connect(effects, &QComboBox::currentIndexChanged, this, &LightingPanel::onEffectSelected);
    }
    if (auto* modes = controlAs<QComboBox>(panel::kUserModeList)) {
        connect(modes, &QComboBox::currentIndexChanged, this, &LightingPanel::onUserModeSelected);
        // A combo box has a line edit only when it is editable; otherwise this is null and there
        // is no renaming to connect.
        if (QLineEdit* edit = modes->lineEdit()) {
            // textEdited reports typing only. With textChanged, merely selecting another mode
            // would count as a rename.
            connect(edit, &QLineEdit::textEdited, this, &LightingPanel::onUserModeEdited);
        }
    }
}

bool LightingPanel::isOpen() const {
    return lightingState().panelOpen;
}

void LightingPanel::refresh() {
    // Comes first, because showEffect, reached through showEffectSettings, selects the effect's
    // row in this list.
    lighting::FillEffectList();
    shownEffect_ = -1;  // the keys are shown again from the state
    showEffectSettings();
    showUserModeSettings();
    showToggle();
}

// Shows or hides the question according to the state, so it can be called after any change that
// bears on it. All the conditions must hold: the panel is open, the per-key effect is selected and
// offered, and the colour memory still asks.
void LightingPanel::showColoursQuestion() {
    const lighting::LightingState& state = lightingState();
    const bool asked = state.panelOpen && state.effect == lighting::kPerKeyEffect &&
                       state.effectList.offers(lighting::kPerKeyEffect) &&
                       state.colourMemory.asksAboutColours();
    if (!asked) {
        if (question_ != nullptr) {
            // Only hidden, not deleted: the same box serves the next time.
            question_->hide();
        }
        return;
    }
    QWidget* toggle = host_->control(panel::kToggle);
    if (question_ == nullptr) {
        if (toggle == nullptr || toggle->parentWidget() == nullptr) {
            return;
        }
        // Made a sibling of the toggle, so the geometry set below counts from their common parent.
        question_ = new ColoursQuestion(toggle->parentWidget());
        // LightingPanel::applyLanguage reaches the box only once it exists, so a new one gets the
        // present language here.
        question_->applyLanguage(GetLanguageIndex());
        connect(question_, &ColoursQuestion::keepChosen, this,
                [this] { answerColoursQuestion(false); });
        connect(question_, &ColoursQuestion::sendChosen, this,
                [this] { answerColoursQuestion(true); });
    }
    // Over the effect's controls, between the effect list and the colour
    // fields: the keys are painted once the person has said whose colours
    // count.
    const LayoutValue top = host_->layout().buttonInfo("CONTROL_LightStatic");
    const LayoutValue right = host_->layout().buttonInfo("CONTROL_umCombo");
    const LayoutValue bottom = host_->layout().buttonInfo("COLOR_R");
    // QRect takes both corners as inside the area, hence the extra 1 taken off. With top.y 100,
    // right.x 600, right.width 100 and bottom.y 300, the box covers rows 96 to 295 and ends at
    // column 699.
    const QRect area(QPoint(top.x, top.y - 4), QPoint(right.x + right.width - 1, bottom.y - 5));
    // Layout entries that leave no usable room, 40 pixels or less either way, get a box of fixed
    // size at the first entry's position instead.
    question_->setGeometry(area.isValid() && area.width() > 40 && area.height() > 40
                               ? area
                               : QRect(top.position(), QSize(480, 140)));
    question_->show();
    question_->raise();
}

void LightingPanel::answerColoursQuestion(bool send) {
    if (send) {
        lighting::SendComputerColours();
    } else {
        lighting::KeepKeyboardColours();
    }
    if (question_ != nullptr) {
        // Noted before the box can hide, because Qt takes the focus away from a widget that is
        // being hidden. With no focus widget at all the test gives false.
        const bool hadFocus = question_->isAncestorOf(QApplication::focusWidget());
        showColoursQuestion();
        // The box stays up if the colour memory still asks after the answer; the focus is then
        // left where it is. Otherwise it moves to the mode list, so a keyboard user keeps a place
        // in the panel.
        if (hadFocus && question_->isHidden()) {
            if (QWidget* modes = host_->control(panel::kUserModeList)) {
                modes->setFocus(Qt::OtherFocusReason);
            }
        }
    }
}

void LightingPanel::showEffect() {
    const lighting::LightingState& state = lightingState();
    const int code = state.effect;
    // The selection is set with the list's signals blocked, so showing the effect does not count
    // as choosing it.
    setEffectSelection(state.effectList.positionOf(code));
    placeDirectionControls(code);
    showDirection(code);
    if (state.panelOpen) {
        showControlsOf(code);
    } else {
        hideSwitchedControls();
    }
    showColoursQuestion();
    // Showing the same effect again refreshes the controls only; clearing the keys and restarting
    // the preview are kept for a real change. refresh sets shownEffect_ to -1 to force them.
    if (code == shownEffect_) {
        return;
    }
    // Another effect: the keys leave the last one's colours, the preview
    // starts the new one, and the per-key effect shows its colours.
    shownEffect_ = code;
    // With the panel closed the keys are left alone; open clears and paints them itself.
    if (state.panelOpen) {
        lighting::ClearKeyColours();
        lighting::preview().restart();
        if (code == lighting::kPerKeyEffect) {
            lighting::ShowKeyColours();
        }
    }
}

void LightingPanel::open() {
    // Comes before any change, so a refusal leaves the state, the stored setting and the toggle as
    // they were.
    if (host_->selectProfile(device::GetCurrentProfile()) == 0) {
        return;  // refused; the host has said why
    }
    lighting::LightingState& state = lightingState();
    state.panelOpen = true;
    lighting::writePanelOpenSetting(true);
    showToggle();
    lighting::ClearKeyColours();
    // Makes showEffect find no change of effect and skip its own clearing and painting; the keys
    // are cleared just above and painted just below.
    shownEffect_ = state.effect;
    showEffect();
    if (state.effect == lighting::kPerKeyEffect) {
        lighting::ShowKeyColours();
    }
}

void LightingPanel::close() {
    // Goes first, since showToggle and showColoursQuestion read it: the toggle then shows as off
    // and an open question is hidden.
    lightingState().panelOpen = false;
    lighting::writePanelOpenSetting(false);
    showToggle();
    lighting::ClearKeyColours();
    host_->restoreKeyCaptions();
    hideSwitchedControls();
    showColoursQuestion();
}

void LightingPanel::showToggle() {
    if (auto* toggle = controlAs<SkinPicture>(panel::kToggle)) {
        toggle->setSelected(isOpen());
    }
    // Sent even when the host has no toggle control, so listeners still learn the state.
    emit openShown(isOpen());
}

void LightingPanel::showControlsOf(int code) {
    loadPicturesOnce();  // the panel's pictures are read when it first shows
    for (int controlId : panel::kSwitchedControls) {
        if (QWidget* control = host_->control(controlId)) {
            control->setVisible(panel::panelControlVisible(controlId, code));
        }
    }
}

// Reads no pictures, unlike showControlsOf, so a panel that stays closed does not load the full
// set.
void LightingPanel::hideSwitchedControls() {
    for (int controlId : panel::kSwitchedControls) {
        if (QWidget* control = host_->control(controlId)) {
            control->setVisible(false);
        }
    }
}

void LightingPanel::placeDirectionControls(int code) {
    const auto keys = panel::directionLayoutKeys(code);
    // Same order as the layout keys: keys[i] places ids[i]. directionLayoutKeys must therefore not
    // give more than these three.
    const int ids[] = {panel::kDirectionTitle, panel::kDirectionFirst, panel::kDirectionSecond};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        placeControl(host_->control(ids[i]), host_->layout(), keys[i]);
    }
}

void LightingPanel::showDirection(int code) {
    if (!picturesLoaded_) {
        return;  // shown with the pictures, once they are read
    }
    const DirectionSet& set = directionSet(code);
    // Any direction other than kDirectionFirst counts as the second, so exactly one of the two
    // pictures is selected.
    const bool first = lightingState().direction == lighting::kDirectionFirst;
    if (auto* control = controlAs<SkinPicture>(panel::kDirectionFirst)) {
        control->setPictures(set.firstNormal, set.firstSelected);
        control->setSelected(first);
    }
    if (auto* control = controlAs<SkinPicture>(panel::kDirectionSecond)) {
        control->setPictures(set.secondNormal, set.secondSelected);
        control->setSelected(!first);
    }
}

void LightingPanel::showSliders() {
    const lighting::LightingState& state = lightingState();
    if (auto* slider = controlAs<CBitmapSlider>(panel::kBrightnessSlider)) {
        const int level = levelInRange(state.brightness);
        slider->setPos(level);
        // sliderPicture would read the whole picture set if it were not loaded yet; the test keeps
        // a closed panel from doing so. loadPicturesOnce calls this method again afterwards.
        if (picturesLoaded_) {
            slider->changePicture(sliderPicture(level));
        }
    }
    if (auto* slider = controlAs<CBitmapSlider>(panel::kSpeedSlider)) {
        // The speed slider runs backwards: speed 0 sits at position kMaxLevel and speed kMaxLevel
        // at position 0. The picture follows the position, not the speed.
        const int position = lighting::kMaxLevel - levelInRange(state.speed);
        slider->setPos(position);
        if (picturesLoaded_) {
            slider->changePicture(sliderPicture(panel::kSpeedPictureBase + position));
        }
    }
}

void LightingPanel::showColourChoice(int choice) {
    for (int i = 0; i < 4; ++i) {
        if (auto* control = controlAs<SkinPicture>(panel::kColourChoiceRed + i)) {
            // Compared for each picture in turn, so the old choice is switched off in the same
            // pass; a choice outside 0 to 3 would leave all four off.
            control->setSelected(i == choice);
        }
    }
}

// Two controls show the one multiColour flag. Both are kept up to date, so whichever the effect
// makes visible is right.
void LightingPanel::showMultiColour() {
    for (int controlId : {panel::kMultiColourA, panel::kMultiColourB}) {
        if (auto* control = controlAs<SkinPicture>(controlId)) {
            control->setSelected(lightingState().multiColour);
        }
    }
}

void LightingPanel::showTool() {
    // 0 is the brush and 1 the base; with another value neither picture is selected.
    const int tool = lightingState().tool;
    if (auto* control = controlAs<SkinPicture>(panel::kToolBrush)) {
        control->setSelected(tool == 0);
    }
    if (auto* control = controlAs<SkinPicture>(panel::kToolBase)) {
        control->setSelected(tool == 1);
    }
}

// Replaces the texts in place and can be repeated for each change of language. The A and B titles
// use the same text keys, so they read alike.
void LightingPanel::applyLanguage(int languageIndex) {
    struct Label {
        int controlId;
        const char* key;
    };
    for (const Label& label : {Label{panel::kTitle, "Deng"},
                               {panel::kBrightnessTitle, "Light"},
                               {panel::kSpeedTitle, "Speed"},
                               {panel::kDirectionTitle, "FX"},
                               {panel::kColourTitleA, "Color"},
                               {panel::kMultiColourTitleA, "DC"},
                               {panel::kColourTitleB, "Color"},
                               {panel::kMultiColourTitleB, "DC"},
                               {panel::kBrushTitle, "Color"},
                               {panel::kBaseTitle, "JColor"},
                               {panel::kToolTitle, "Tool"}}) {
        if (auto* control = controlAs<QLabel>(label.controlId)) {
            control->setText(QString::fromStdString(GetLightText(label.key, languageIndex)));
        }
    }
    const QString other = QString::fromStdString(GetLightText("OtherColor", languageIndex));
    for (int button :
         {panel::kColourButtonA, panel::kColourButtonB, panel::kBrushButton, panel::kBaseButton}) {
        if (auto* control = controlAs<CSkinColorBtn>(button)) {
            control->enableOtherEntry(other);
        }
    }
    if (question_ != nullptr) {
        question_->applyLanguage(languageIndex);
    }
    // The user modes' default names are shown in the language.
    if (lightingState().effectList.offers(lighting::kPerKeyEffect)) {
        lighting::RefillUserModeList();
    }
}

// --- lighting::LightingView ---

void LightingPanel::clearEffectList() {
    if (auto* effects = controlAs<QComboBox>(panel::kEffectList)) {
        // Clearing changes the current index; unblocked, onEffectSelected would run as if the
        // person had chosen something.
        const QSignalBlocker quiet(effects);
        effects->clear();
    }
}

void LightingPanel::addEffectName(const std::string& name) {
    if (auto* effects = controlAs<QComboBox>(panel::kEffectList)) {
        // Adding the first entry to an empty combo box selects it, which would also reach
        // onEffectSelected.
        const QSignalBlocker quiet(effects);
        effects->addItem(QString::fromStdString(name));
    }
}

void LightingPanel::setEffectSelection(int position) {
    if (auto* effects = controlAs<QComboBox>(panel::kEffectList)) {
        const QSignalBlocker quiet(effects);
        // A position past the end selects nothing: with three entries, 3 becomes -1.
        effects->setCurrentIndex(position < effects->count() ? position : -1);
    }
}

void LightingPanel::clearUserModeList() {
    if (auto* modes = controlAs<QComboBox>(panel::kUserModeList)) {
        const QSignalBlocker quiet(modes);
        modes->clear();
    }
}

void LightingPanel::insertUserModeName(int index, const std::string& name) {
    if (auto* modes = controlAs<QComboBox>(panel::kUserModeList)) {
        // Inserting can move the current index, and onUserModeSelected must not take that for a
        // switch of mode.
        const QSignalBlocker quiet(modes);
        modes->insertItem(index, QString::fromStdString(name));
    }
}

void LightingPanel::setUserModeSelection(int index) {
    if (auto* modes = controlAs<QComboBox>(panel::kUserModeList)) {
        const QSignalBlocker quiet(modes);
        // An index outside the list gives -1, which also empties the text of an editable box.
        modes->setCurrentIndex(index >= 0 && index < modes->count() ? index : -1);
    }
}

void LightingPanel::showEffectSettings() {
    const lighting::LightingState& state = lightingState();
    for (std::size_t i = 0; i < panel::kReportRateButtons.size(); ++i) {
        if (CPngButton* button = host_->imageButton(panel::kReportRateButtons[i])) {
            // The place in kReportRateButtons is the value kept in the state: reportRate 2 checks
            // the third button, and a value with no button checks none.
            button->setChecked(static_cast<int>(i) == state.reportRate, true);
        }
    }
    showSliders();
    for (int controlId : {panel::kColourButtonA, panel::kColourButtonB}) {
        if (auto* button = controlAs<CSkinColorBtn>(controlId)) {
            // Keeps the three colour bytes and drops anything above them: 0x01FF8000 becomes
            // 0xFF8000.
            button->setColour(static_cast<int>(state.effectColour & 0xFFFFFF));
        }
    }
    showMultiColour();
    // A choice outside 0 to 3 is shown as the first one; the state itself is not corrected.
    showColourChoice(state.colourChoice >= 0 && state.colourChoice <= 3 ? state.colourChoice : 0);
    // The effect itself: its place in the list, its controls and where
    // they sit (restoring the defaults changes it behind the list's back).
    showEffect();
    showColourFields();
}

void LightingPanel::showUserModeSettings() {
    const lighting::LightingState& state = lightingState();
    setUserModeSelection(state.selectedUserMode);
    if (auto* base = controlAs<CSkinColorBtn>(panel::kBaseButton)) {
        base->setColour(static_cast<int>(state.baseColour & 0xFFFFFF));
    }
    if (auto* brush = controlAs<CSkinColorBtn>(panel::kBrushButton)) {
        brush->setColour(static_cast<int>(state.brushColour & 0xFFFFFF));
    }
    showTool();
    // Needed here too, because under the per-key effect the number fields show the brush colour.
    showColourFields();
}

// The result does not matter for the text: each failure that is told gets the same message.
void LightingPanel::showWriteFailure(device::CommandResult /*result*/) {
    // A keyboard that is gone is told by the window's own notice; while the
    // message is up (its event loop runs), further failures add nothing.
    if (tellingWriteFailure_ || device::AttachedKeyboardCount() <= 0) {
        return;
    }
    tellingWriteFailure_ = true;
    model::showTextMessage(GetText("LIGHTING_WRITE_FAILED", GetLanguageIndex()), true);
    // Lowered once the message is closed, so a later failure is told again.
    tellingWriteFailure_ = false;
}

// The colour the three number fields stand for: the brush colour under the per-key effect, the
// effect colour under any other.
lighting::Colour LightingPanel::editedColour() const {
    const lighting::LightingState& state = lightingState();
    return (state.effect == lighting::kPerKeyEffect ? state.brushColour : state.effectColour) &
           0xFFFFFF;
}

void LightingPanel::showColourFields() {
    const lighting::Colour colour = editedColour();
    const std::uint8_t parts[] = {lighting::redOf(colour), lighting::greenOf(colour),
                                  lighting::blueOf(colour)};
    for (int i = 0; i < 3; ++i) {
        if (auto* field = controlAs<QLineEdit>(panel::kRedField + i)) {
            const QString text = QString::number(parts[i]);
            // setText moves the cursor to the end and drops the selection, so a field that already
            // shows the right number is left alone. A text such as "007" differs from "7" and is
            // rewritten.
            if (field->text() != text) {
                const QSignalBlocker quiet(field);
                field->setText(text);
            }
        }
    }
}

}  // namespace tavrinex::ui
