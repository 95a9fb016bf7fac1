// The main window's controls, built and placed from Skins/Main.ini.
#include <QComboBox>
#include <QLineEdit>

#include <cstdio>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/language_texts.h"
#include "lighting/lighting_device.h"
#include "lighting/user_colour_file.h"
#include "model/key_button_marks.h"
#include "model/key_tables.h"
#include "platform/launcher.h"
#include "ui/controls/bitmap_slider.h"
#include "ui/controls/colour_static.h"
#include "ui/controls/key_legends.h"
#include "ui/controls/placement.h"
#include "ui/controls/skin_colour_button.h"
#include "ui/controls/skin_picture.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/main/about_dialog.h"
#include "ui/main/tavrinex_dlg.h"

namespace tavrinex::ui {
namespace {

// Builds the window's child controls, places them by the skin's layout, wires their clicks and
// drawing, and sets their texts in a chosen language. Controls are registered under numeric ids,
// and later steps find them by id and mostly pass over one that is absent. So placeButtons and
// placeOtherControls have to run before connectButtons and coupleOverlappingButtons, which would
// otherwise find nothing to connect. Pictures take a separate path through faces_: a folder,
// legends and scale are chosen at any time, but read only when the window is shown or is already
// on screen.
const QString kArial = QStringLiteral("Arial Unicode MS");

// The five caption colours are the same for every caller, which picks only size, face and
// alignment. A null button is passed over.
void textStyle(CPngButton* button, int pointSize, const QString& face, Qt::Alignment alignment) {
    if (button != nullptr) {
        button->setTextStyle(true, pointSize, face, kCaptionNormal, kCaptionOver, kCaptionDown,
                             kCaptionDisabled, kCaptionChecked, alignment);
    }
}

// Selects the widget class in makeControl. Picture, Busy and Link all become a SkinPicture there,
// and the two combo kinds differ only in whether text can be typed.
enum class Kind { Label, Picture, Slider, Combo, EditableCombo, ColourButton, Edit, Busy, Link };

// One row per control: the id it is registered under, its entry in the skin layout, the widget to
// make, and whether it starts hidden.
struct PlacedControl {
    int id;
    const char* key;
    Kind kind;
    bool hidden;  // hidden from the start (the lighting panel shows its own)
};

// Controls that are only placed. The lighting panel's are hidden while the
// panel is closed; those no handler uses stay hidden.
constexpr PlacedControl kPlacedControls[] = {
    {1208, "COLOR_R", Kind::Edit, false},
    {1209, "COLOR_G", Kind::Edit, false},
    {1210, "COLOR_B", Kind::Edit, false},
    {1204, "CONTROL_UsbStatic", Kind::Label, false},
    {1207, "CONTROL_RGBStatic", Kind::Label, false},
    {1171, "CONTROL_DengStatic", Kind::Label, false},
    {1167, "CONTROL_DengStaPic", Kind::Picture, false},
    {1146, "CONTROL_XGcombox", Kind::Combo, true},
    {1177, "CONTROL_JDTStatic", Kind::Busy, true},
    {1172, "CONTROL_LightStatic", Kind::Label, true},
    {1178, "CONTROL_LightSlider", Kind::Slider, true},
    {1166, "CONTROL_SpeedStatic", Kind::Label, true},
    {1179, "CONTROL_SpeedSlider", Kind::Slider, true},
    {1148, "CONTROL_BLFXStatic", Kind::Label, true},
    {1149, "CONTROL_BLFXLStaPic", Kind::Picture, true},
    {1150, "CONTROL_BLFXRStaPic", Kind::Picture, true},
    {1151, "CONTROL_FYYSStatic", Kind::Label, true},
    {1152, "CONTROL_FYYSButton", Kind::ColourButton, true},
    {1175, "CONTROL_FYSJSStaPic", Kind::Picture, true},
    {1176, "CONTROL_FYSJSStatic", Kind::Label, true},
    {1182, "CONTROL_FYCFStatic", Kind::Label, true},
    {1181, "CONTROL_FYdjcfStatic", Kind::Label, true},
    {1184, "CONTROL_FYggcfStatc", Kind::Label, true},
    {1183, "CONTROL_FYdjcfStaPic", Kind::Picture, true},
    {1180, "CONTROL_FYggcfStaPic", Kind::Picture, true},
    {1194, "CONTROL_HONGPIC", Kind::Picture, true},
    {1195, "CONTROL_HUANGPIC", Kind::Picture, true},
    {1196, "CONTROL_LVPIC", Kind::Picture, true},
    {1197, "CONTROL_LANPIC", Kind::Picture, true},
    {1154, "CONTROL_HXysStatic", Kind::Label, true},
    {1155, "CONTROL_HXysButton", Kind::ColourButton, true},
    {1173, "CONTROL_HXsjsStatic", Kind::Label, true},
    {1156, "CONTROL_HXsjsStaPic", Kind::Picture, true},
    {1157, "CONTROL_JTysStatic", Kind::Label, true},
    {1158, "CONTROL_JTysButton", Kind::ColourButton, true},
    {1159, "CONTROL_USERysStatic", Kind::Label, true},
    {1160, "CONTROL_USERysButton", Kind::ColourButton, true},
    {1161, "CONTROL_USERjsStatic", Kind::Label, true},
    {1162, "CONTROL_USERjsButton", Kind::ColourButton, true},
    {1163, "CONTROL_USERgjStatic", Kind::Label, true},
    {1164, "CONTROL_USERgjStaPic1", Kind::Picture, true},
    {1165, "CONTROL_USERgjStaPic2", Kind::Picture, true},
    {1211, "CONTROL_Color1", Kind::Label, true},
    {1212, "CONTROL_Color2", Kind::Label, true},
    {1213, "CONTROL_Color3", Kind::Label, true},
    {1214, "CONTROL_Color4", Kind::Label, true},
    {1215, "CONTROL_Color5", Kind::Label, true},
    {1216, "CONTROL_Color6", Kind::Label, true},
    {1217, "CONTROL_Color7", Kind::Label, true},
    {1218, "CONTROL_Color8", Kind::Label, true},
    {1219, "CONTROL_Network", Kind::Link, false},
    {1220, "CONTROL_Facebook", Kind::Link, false},
    {1221, "CONTROL_twitter", Kind::Link, false},
    {1186, "CONTROL_TSysStatic", Kind::Label, true},
    {1187, "CONTROL_TSysButton", Kind::ColourButton, true},
    {1189, "CONTROL_TSsjsStatic", Kind::Label, true},
    {1188, "CONTROL_TSsjsStaPic", Kind::Picture, true},
    {1190, "CONTROL_CDysStatic", Kind::Label, true},
    {1191, "CONTROL_CDysButton", Kind::ColourButton, true},
    {1193, "CONTROL_CDsjsStatic", Kind::Label, true},
    {1192, "CONTROL_CDsjsStaPic", Kind::Picture, true},
    {1198, "CONTROL_umCombo", Kind::EditableCombo, true},
};

// The parent owns the new widget, as usual in Qt, so the caller must not delete it. Placing,
// registering and hiding are left to placeOtherControls.
QWidget* makeControl(const PlacedControl& placed, QWidget* parent) {
    switch (placed.kind) {
        case Kind::Label: {
            auto* label = new ColorStatic(parent);
            label->setTextColour(0xFFFFFF);
            return label;
        }
        case Kind::Picture:
        case Kind::Busy:
        case Kind::Link:
            // The picture is given its id because the click handler in connectButtons receives a
            // control id and works out from it which address to open.
            return new SkinPicture(placed.id, parent);
        case Kind::Slider:
            return new CBitmapSlider(placed.id, parent);
        case Kind::Combo:
        case Kind::EditableCombo: {
            auto* combo = new QComboBox(parent);
            combo->setEditable(placed.kind == Kind::EditableCombo);
            return combo;
        }
        case Kind::ColourButton:
            return new CSkinColorBtn(placed.id, parent);
        case Kind::Edit: {
            auto* edit = new QLineEdit(parent);
            // This limits length, not value: 255 fits, but so do 999 and letters.
            edit->setMaxLength(3);
            edit->setAlignment(Qt::AlignCenter);
            return edit;
        }
    }
    // Every Kind returns inside the switch, so this serves only a value outside the enum. A new
    // Kind needs its own case, since placeOtherControls uses the result without a null test.
    return nullptr;
}

}  // namespace

void CTavrinexDlg::loadSkinImages() {
    // The buttons share the state pictures. They are only named here: the
    // window starts hidden in the tray, where it needs none of them, and
    // they are read when it is first shown (decodeSkinImages).
    faces_.setFolder(skinFolder());
    // The legends are handed back as they were and only the scale is new. showKeyLegends does the
    // reverse and keeps the scale.
    faces_.choose(faces_.legends(), skinScale());
}

// Runs on every show, from setVisible, and from showChosenFaces when the window is already on
// screen. The lambda drops what background() returns, because the call is made only to have the
// face read.
void CTavrinexDlg::decodeSkinImages() {
    // The window's face is read while the state pictures are.
    faces_.read([this] { (void)background(); });
}

// Call this after faces_.choose. It reads pictures only if some were read before, the new choice
// differs from them, and the window is visible. In the other cases the choice is merely
// remembered, and setVisible reads it at the next show.
void CTavrinexDlg::showChosenFaces() {
    if (!faces_.wasRead() || faces_.current() || !isVisible()) {
        return;  // read when the window next shows
    }
    decodeSkinImages();
    update();
}

// Changes the legends for a language at the present scale. With the window in the tray this costs
// no reading.
void CTavrinexDlg::showKeyLegends(int languageIndex) {
    faces_.choose(keyLegendsForLanguage(languageIndex), faces_.scale());
    showChosenFaces();
}

// The new scale is chosen before showChosenFaces runs, or that call would find the pictures
// current and leave the old size on screen.
void CTavrinexDlg::skinScaleChanged(int scale) {
    CBaseDialog::skinScaleChanged(scale);
    faces_.choose(faces_.legends(), scale);
    if (lightingPanel_) {
        lightingPanel_->skinScaleChanged();
    }
    showChosenFaces();
}

// Qt's show() and hide() both go through this virtual, so the preparation happens whichever way
// the window is brought up. Hiding skips it.
void CTavrinexDlg::setVisible(bool visible) {
    if (visible) {
        initDialog();
        // The screen it shows on may want another scale than at its start.
        checkSkinScale();
        // This has to follow the scale check. On a hidden window a newly chosen scale is only
        // remembered, and this call is what reads the pictures for it.
        decodeSkinImages();
        if (lightingPanel_) {
            lightingPanel_->showTogglePictures();
        }
    }
    // The base call comes last, so that controls and pictures are ready when the first paint
    // arrives.
    CBaseDialog::setVisible(visible);
}

// Makes each button as a child of the window, registers it under its id and places it by its skin
// entry. Captions in a language and click handlers are added later, by applyLanguage and
// connectButtons.
void CTavrinexDlg::placeButtons() {
    const MainSkinImages& s = skin_;
    // The last five arguments are the pictures by state: normal, over, down, disabled, checked.
    // Many calls repeat normal for disabled, so that switching the button off does not change its
    // picture, and pass the disable picture for checked. A checked G key therefore shows
    // s.disable.
    const auto imageButton = [&](int controlId, const std::string& key, const SkinImage& normal,
                                 const SkinImage& over, const SkinImage& down,
                                 const SkinImage& disabled, const SkinImage& checked) {
        auto* button = new CPngButton(this);
        registerControl(controlId, button);
        placeImageButton(button, layout(), key, normal, over, down, disabled, checked);
        return button;
    };
    // G keys, then the 106 key buttons by their key's slot.
    for (std::size_t n = 0; n < model::gKeyButtonTable().size(); ++n) {
        // The table counts from 0 and the skin from 1: n = 0 gives FUNC_G1.
        imageButton(model::gKeyButtonTable()[n], "FUNC_G" + std::to_string(n + 1), s.normal, s.over,
                    s.down, s.normal, s.disable);
    }
    for (const model::KeyButton& key : model::keyButtonTable()) {
        char name[16];
        // The slot is written in upper-case hex with at least three digits, so slot 26 gives
        // KEY_01A. Even eight digits fit the buffer: 4 + 8 + 1 = 13 of 16 bytes.
        std::snprintf(name, sizeof name, "KEY_%03X", model::slotFromKeyCode(key.keyCode));
        imageButton(key.controlId, name, s.normal, s.over, s.down, s.normal, s.disable);
    }
    // The globe: the language menu (its tooltip comes with the language).
    imageButton(id::kLink, "PELUSK_LINK", s.normal, s.over, s.disable, s.normal, s.normal);
    CPngButton* profiles = imageButton(id::kProfileManager, "FUNC_PROFILES", s.normal, s.over,
                                       s.down, s.normal, s.normal);
    profiles->setTextRotation(268, true);
    // Styled here because applyLanguage, which styles the captions it sets, does not have this
    // button in its list.
    textStyle(profiles, 10, kArial, Qt::AlignLeft | Qt::AlignBottom);
    imageButton(id::kMacro, "FUNC_MACRO", s.normal, s.over, s.down, s.normal, s.normal);
    imageButton(id::kOk, "CONTROL_OK", s.normal, s.over, s.down, s.normal, s.normal);
    imageButton(id::kCancel, "CONTROL_CANCEL", s.normal, s.over, s.down, s.normal, s.normal);
    imageButton(id::kHelp, "CONTROL_HELP", s.normal, s.over, s.down, s.normal, s.normal);
    imageButton(id::kClose, "CONTROL_CLOSE", s.normal, s.over, s.down, s.normal, s.normal);
    imageButton(id::kMinimize, "CONTROL_MINIMIZE", s.normal, s.over, s.down, s.normal, s.normal);
    imageButton(id::kMenu, "CONTROL_MENU", s.normal, s.over, s.down, s.normal, s.normal);
    // Apply is the one button made by imageButton that has a different picture when disabled, so
    // that it can be seen to be off.
    imageButton(id::kApply, "CONTROL2_APPLY", s.normal, s.over, s.down, s.disable, s.normal);
    const char* locks[] = {"LOCK_CAPS", "LOCK_NUM", "LOCK_SCROLL", "LOCK_AB"};
    for (int i = 0; i < 4; ++i) {
        // The lock ids must run on from kLockCaps in the order of the names: i = 3 is LOCK_AB.
        // Hovering and pressing leave the picture alone; only the checked state differs, with the
        // over picture.
        imageButton(id::kLockCaps + i, locks[i], s.normal, s.normal, s.normal, s.normal, s.over);
    }
    // Caps, Num and Scroll keep their disabled look for good.
    for (int lock : {id::kLockCaps, id::kLockNum, id::kLockScroll}) {
        // LOCK_AB is not in this list. No null test is needed, since the loop above has just
        // registered all three.
        button(lock)->setEnabled(false);
    }
    // Drawn from the second picture set. Only the checked state looks different, so the mouse has
    // no visible effect on it.
    imageButton(id::kPageIndicator, "FLIP_0", s.normal2, s.normal2, s.normal2, s.normal2,
                s.disable2);
    imageButton(id::kPage1, "FLIP_1", s.normal, s.over, s.down, s.normal, s.disable);
    imageButton(id::kPage2, "FLIP_2", s.normal, s.over, s.down, s.normal, s.disable);
    CPngButton* version =
        imageButton(id::kVersion, "PELUSK_VER", s.normal, s.normal, s.normal, s.normal, s.normal);
    version->setText(QString());
    textStyle(version, 8, QStringLiteral("Verdana Unicode MS"), Qt::AlignLeft | Qt::AlignVCenter);
    // One picture serves all its states, so disabling it does not change the picture.
    version->setEnabled(false);
    for (int p = 0; p < 3; ++p) {
        // The three profile ids must be consecutive: p = 2 is kProfile1 + 2 with FUNC_PROFILE3.
        // applyLanguage counts on the same order.
        imageButton(id::kProfile1 + p, "FUNC_PROFILE" + std::to_string(p + 1), s.normal, s.over,
                    s.down, s.normal, s.disable);
    }
    imageButton(id::kRestoreDefaults, "FUNC_DEFAULT", s.normal, s.over, s.down, s.normal,
                s.disable);
    // These ids are not consecutive, hence the table: i = 0 is 1147 with FUNC_REPORT1, and i = 1
    // jumps to 1168.
    const int reportIds[] = {1147, 1168, 1169, 1170};
    for (int i = 0; i < 4; ++i) {
        imageButton(reportIds[i], "FUNC_REPORT" + std::to_string(i + 1), s.normal, s.over, s.down,
                    s.normal, s.disable);
    }
    imageButton(id::kFn, "KEY_FN", s.normal, s.over, s.down, s.normal, s.disable);
    for (auto [controlId, key, stem] :
         {std::tuple{id::kLeftArrow, "LEFT_ARROW", kDownArrowLeft},
          std::tuple{id::kRightArrow, "RIGHT_ARROW", kDownArrowRight}}) {
        // Made after the page buttons, because Qt stacks a later child above an earlier one and
        // the arrows lie over those buttons.
        auto* arrow = new CPngButton(this);
        registerControl(controlId, arrow);
        // Starts with the down frame, the one pointPageArrows picks when pageOne is false. That
        // method has to be called for the arrows to follow the page.
        placeArrow(arrow, layout(), key, arrowFrameKey(stem, 1), skin_.arrow);
    }
}

// Swaps the picture of both arrows: the up frame for page one, the down frame otherwise. Whether
// an arrow is visible is decided elsewhere, by the page buttons' draw callbacks.
void CTavrinexDlg::pointPageArrows(bool pageOne) {
    for (auto [controlId, key, up, down] :
         {std::tuple{id::kLeftArrow, "LEFT_ARROW", kUpArrowLeft, kDownArrowLeft},
          std::tuple{id::kRightArrow, "RIGHT_ARROW", kUpArrowRight, kDownArrowRight}}) {
        if (CPngButton* arrow = button(controlId)) {
            placeArrow(arrow, layout(), key, arrowFrameKey(pageOne ? up : down, 1), skin_.arrow);
            arrow->redraw();
        }
    }
}

void CTavrinexDlg::placeOtherControls() {
    // A folder that is already set is kept; only an empty one is filled in. This is settled before
    // the user colour folder is prepared.
    appPaths().perUserFolder =
        appPaths().perUserFolder.empty() ? perUserFolder() : appPaths().perUserFolder;
    lighting::PrepareUserColourFolder();
    // The order of the table is also the stacking order: where two of these controls overlap, the
    // later row lies on top.
    for (const PlacedControl& placed : kPlacedControls) {
        QWidget* control = makeControl(placed, this);
        registerControl(placed.id, control);
        placeControl(control, layout(), placed.key);
        // A child hidden explicitly stays hidden when the window is shown, while one set visible
        // here appears together with the window.
        control->setVisible(!placed.hidden);
    }
    // The lighting toggle's pictures come with the panel's, once shown.
}

// Run this once, after the controls exist. A second run would connect each button again, and one
// click would then act twice.
void CTavrinexDlg::connectButtons() {
    const auto onClick = [this](int controlId, std::function<void()> action) {
        if (CPngButton* b = button(controlId)) {
            connect(b, &QAbstractButton::clicked, this, [action] { action(); });
        }
    };
    onClick(id::kOk, [this] {
        // OK relies on onApply having settled the outcome by the time it returns, because the
        // pending state is read straight afterwards.
        onApply();
        // A failed write was told and stays pending: the window stays open.
        if (!changesPending()) {
            putAway();
        }
    });
    // Cancel goes to putAway without a check here. Close, below, ends the program, and
    // exitApplication asks about pending changes first.
    onClick(id::kCancel, [this] { putAway(); });
    onClick(id::kHelp, [this] { openHelp(); });
    onClick(id::kMinimize, [this] { showMinimized(); });
    onClick(id::kClose, [this] { exitApplication(); });
    onClick(id::kLink, [this] { showLanguageMenu(); });
    for (int web : {id::kWeb, id::kFacebook, id::kTwitter}) {
        // These spots are made by placeOtherControls as Link rows, so they are looked up as
        // SkinPicture and not through button().
        if (auto* spot = controlAs<SkinPicture>(web)) {
            connect(spot, &SkinPicture::clicked, this, [this](int controlId) {
                // The web addresses are settings; the project's page by default.
                const char* names[] = {"WebAddress", "FacebookAddress", "TwitterAddress"};
                // link_ stands for all three spots unless a setting is found that is not empty.
                // The setting is read at each click, so a changed address works without a restart.
                std::string address = link_;
                if (appShared().settingsKey) {
                    std::string value;
                    // The index needs the three ids to be consecutive and in the order of names:
                    // kWeb gives 0, WebAddress, and kWeb + 2 gives TwitterAddress.
                    if (appShared().settingsKey->readString(names[controlId - id::kWeb], value) ==
                            platform::ValueStatus::Ok &&
                        !value.empty()) {
                        address = value;
                    }
                }
                openAddress(address);
            });
        }
    }
}

// The callbacks look their neighbours up at each draw. Couplings must run one way only: two
// buttons coupled to each other would keep redrawing in turn without end.
void CTavrinexDlg::coupleOverlappingButtons() {
    // Buttons that the skin overlaps with others redraw their neighbours
    // after themselves, so that the neighbours stay on top.
    const auto redrawAll = [this](std::initializer_list<int> ids) {
        for (int neighbour : ids) {
            if (CPngButton* b = button(neighbour)) {
                b->redraw();
            }
        }
    };
    const auto couple = [this](int controlId, CPngButton::DrawCallback callback) {
        if (CPngButton* b = button(controlId)) {
            b->setDrawCallback(std::move(callback));
        }
    };
    couple(id::kBankIndicator, [this](CPngButton*, bool) {
        for (int g : model::gKeyButtonTable()) {
            if (CPngButton* b = button(g)) {
                b->redraw();
            }
        }
    });
    // redrawAll is captured by copy, since the callback outlives this function and a reference to
    // the local would dangle.
    couple(1070, [redrawAll](CPngButton*, bool) { redrawAll({1055}); });
    // The effect runs on in a chain: redrawing the page buttons triggers their own callbacks,
    // which then set the arrows' visibility.
    couple(id::kPageIndicator, [redrawAll](CPngButton*, bool) {
        redrawAll({1010, 1011, 1012, 1013, 1014, id::kPage1, id::kPage2});
    });
    // An arrow shows only over its page button's normal picture.
    couple(id::kPage1, [this](CPngButton*, bool showsNormal) {
        if (CPngButton* arrow = button(id::kLeftArrow)) {
            // Over, down or checked pictures on the page button hide the arrow. A disabled arrow
            // stays hidden even over the normal picture, from the page button's next draw on.
            arrow->setVisible(showsNormal && arrow->isEnabled());
        }
    });
    couple(id::kPage2, [this](CPngButton*, bool showsNormal) {
        if (CPngButton* arrow = button(id::kRightArrow)) {
            arrow->setVisible(showsNormal && arrow->isEnabled());
        }
    });
    // The arrows only show; clicks go through to the page buttons.
    for (int arrow : {id::kLeftArrow, id::kRightArrow}) {
        if (CPngButton* b = button(arrow)) {
            b->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
}

// Can be called again for each change of language. Dialogs and controls that do not exist are
// passed over, and the pictures, lighting panel and keys follow after the plain texts.
void CTavrinexDlg::applyLanguage(int languageIndex) {
    applyOwnLanguage(languageIndex);
    if (about_) {
        about_->applyLanguage(languageIndex);
    }
    // An editor with nothing open is skipped.
    if (keyEditor_ != nullptr && keyEditor_->openCount() > 0) {
        keyEditor_->applyLanguage(languageIndex);
    }
    const auto text = [&](const char* key) {
        return QString::fromStdString(GetText(key, languageIndex));
    };
    const auto light = [&](const char* key) {
        return QString::fromStdString(GetLightText(key, languageIndex));
    };
    if (CPngButton* b = button(id::kMinimize)) {
        b->setTooltip(text("MAIN_MINIMIZE_PROMPT"), true);
    }
    if (CPngButton* b = button(id::kMenu)) {
        b->setTooltip(text("MAIN_MENU_PROMPT"), true);
    }
    if (CPngButton* b = button(id::kClose)) {
        b->setTooltip(text("MAIN_CLOSE_PROMPT"), true);
    }
    if (CPngButton* b = button(id::kHelp)) {
        b->setTooltip(text("MAIN_HELP_PROMPT"), true);
    }
    if (auto* rgb = controlAs<QLabel>(1207)) {
        rgb->setText(QStringLiteral("RGB"));
    }
    struct LabelText {
        int id;
        const char* key;
    };
    if (auto* usb = controlAs<QLabel>(1204)) {
        usb->setText(light("Usb"));
    }
    // The first entry names its type so that the compiler can deduce a list of LabelText; the
    // others can then be bare braces.
    for (const LabelText& caption : {LabelText{id::kProfile1, "PROFILE_1"},
                                     {id::kProfile1 + 1, "PROFILE_2"},
                                     {id::kProfile1 + 2, "PROFILE_3"},
                                     {id::kMacro, "PROFILE_MACRO"},
                                     {id::kRestoreDefaults, "PROFILE_DEFAULT"},
                                     {id::kOk, "PROFILE_OK"},
                                     {id::kCancel, "PROFILE_CANCLE"},
                                     {id::kApply, "PROFILE_APPLY"}}) {
        if (CPngButton* b = button(caption.id)) {
            b->setText(text(caption.key));
            // placeButtons leaves these captions unstyled, so they get their font and colours
            // here, along with their first text.
            textStyle(b, 10, kArial, Qt::AlignCenter);
        }
    }
    showKeyLegends(languageIndex);
    // The lighting panel's labels, and its effect names in the new language.
    if (lightingPanel_) {
        lightingPanel_->applyLanguage(languageIndex);
        // Loading comes before refresh(), which would otherwise fill the panel with the effect
        // names of the previous language.
        lighting::LoadLighting();
        lightingPanel_->refresh();
    }
    // The keys' tooltips and labels and the list of changed keys, once a
    // keyboard's configuration is shown (its profile is known then, so
    // nothing is asked of the keyboard).
    if (appShared().currentProfile.load() >= 0) {
        // A profile below 0 means that none is known yet, and the keys' texts are then left as
        // they are.
        model::refreshKeyButtons();
    }
}

}  // namespace tavrinex::ui
