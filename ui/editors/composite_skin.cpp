// The key editor's controls: made once, placed and skinned from
// Skins/Composite.ini at each opening (the macro-only mode skins some of
// them differently), their fonts and texts.
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include <array>

#include "app/language_texts.h"
#include "model/key_button_marks.h"
#include "model/key_edit.h"
#include "model/key_function.h"
#include "platform/text_format.h"
#include "ui/controls/placement.h"
#include "ui/editors/composite_dialog.h"

namespace tavrinex::ui {
namespace {

using namespace composite;

const QColor kLabelColour(228, 228, 228);
const QString kFace = QStringLiteral("Arial Unicode MS");

// One picture per button state. loadImageSets loads each against the size of the dialog's
// background, so a set serves many buttons and belongs to none of them.
struct ImageSet {
    SkinImage normal, over, down, disabled;
};
// The values index both the array in imageSets() and the file names in loadImageSets, so a new set
// needs its name at the same position there. kSetCount sizes both and has to stay last.
enum SetIndex { kKeySet, kMacroSet, kMacro2Set, kMediaSet, kFunctionSet, kSetCount };

// Loaded at the first opening and kept for the process, at the skin scale
// of the editor's screen (read again when that changes).
std::array<ImageSet, kSetCount>& imageSets() {
    // A static inside the function is built at the first call, not at program start, and is shared
    // by all instances of the editor.
    static std::array<ImageSet, kSetCount> sets;
    return sets;
}
bool& imageSetsLoaded() {
    static bool loaded = false;
    return loaded;
}
int& imageSetsScale() {
    // The starting 1 has no effect: loadImageSets looks at the scale only once the loaded flag is
    // true, and it sets both together.
    static int scale = 1;
    return scale;
}

// Key and Macro are fixed choices. KeyOrMacro2 is settled by setFor at each use, because the same
// button changes its set with the macro-only mode.
enum class Set { Key, Macro, KeyOrMacro2 };

struct SkinnedButton {
    int id;
    const char* key;
    Set set;
};
// This table drives creation, skinning and placement, so one new row gives a button all three. Its
// caption and tooltip still have to be added in applyLanguage.
constexpr SkinnedButton kButtons[] = {
    {kPagePicture, "CONTROL_MASK", Set::Key},  // the shown page's set, see showPage
    {kKeyPage, "CONTROL_KEY", Set::KeyOrMacro2},
    {kMacroPage, "CONTROL_MACRO", Set::Key},
    {kMediaPage, "CONTROL_MEDIA", Set::KeyOrMacro2},
    {kFunctionPage, "CONTROL_FUNCTION", Set::KeyOrMacro2},
    {kClear, "CONTROL_CLEAR", Set::KeyOrMacro2},
    {kTitle, "CONTROL_TITLE", Set::KeyOrMacro2},
    {kOsk, "CONTROL_OSK", Set::Key},
    {kOk, "CONTROL_OK", Set::Key},
    {kCancel, "CONTROL_CANCEL", Set::Key},
    {kApply, "CONTROL_APPLY", Set::Key},
    {kAddMacro, "FUNC_MACRO_ADD", Set::Macro},
    {kDeleteMacro, "FUNC_MACRO_DELETE", Set::Macro},
    {kRecord, "FUNC_MACRO_RECORD", Set::Macro},
    {kDeleteEvent, "FUNC_MACRO_DELETE2", Set::Macro},
    {kClearEvents, "FUNC_MACRO_CLEAR", Set::Macro},
    {kMoveTop, "FUNC_MACRO_UP_TOP", Set::Macro},
    {kMoveUp, "FUNC_MACRO_UP", Set::Macro},
    {kMoveDown, "FUNC_MACRO_DOWN", Set::Macro},
    {kMoveBottom, "FUNC_MACRO_DOWN_BOTTOM", Set::Macro},
};

struct PlacedControl {
    int id;
    const char* key;
};
// These controls get a position from the layout but no pictures. The strings are lookup names in
// that layout, so changing a spelling here alone would part the control from its entry. Each
// number must also be registered in createControls.
constexpr PlacedControl kPlaced[] = {
    {kKeyField, "FUNC_KEY_INPUT"},
    {kKb, "FUNC_KEY_RADIO_KB"},
    {kMou, "FUNC_KEY_RADIO_MOU"},
    {kKbLabel, "FUNC_KEY_RADIO_KB_STATIC"},
    {kMouLabel, "FUNC_KEY_RADIO_MOU_STATIC"},
    {kMouseList, "FUNC_MOUSE_SELECT"},
    {kMediaList, "FUNC_MEDIA_SELECT"},
    {kFunctionList, "FUNC_FUNCTION_SELECT"},
    {kHeading, "KEY_SETTING"},
    {kKeyLabel, "TISHI_SINGLE_STATIC"},
    {kMacroLabel, "MARCO_NAME_SETTING"},
    {kMediaLabel, "MEDIA_SETTING_TISHI"},
    {kFunctionLabel, "FUNCTION_KEY_SETTING_TISHI"},
    {kMacroList, "FUNC_MACRO_LIST"},
    {kEventList, "FUNC_MACRO_LIST2"},
    {kRepeatLabel, "FUNC_MACRO_CYCLES_PROMPT"},
    {kRepeat, "FUNC_MACRO_CYCLES"},
    {kRecordDelays, "FUNC_MACRO_RECORD_DELAY"},
    {kRecordDelaysLabel, "FUNC_MACRO_RECORD_DELAY2"},
};

// The size is set as a fraction because the headings use 10.8 points, which the whole-number
// setter could not hold.
QFont editorFont(double points) {
    QFont font(kFace);
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

// Passing 0 for the points keeps the font the label inherits. The background stays transparent so
// that the skin shows through behind the text.
QLabel* makeLabel(QWidget* parent, double points) {
    auto* label = new QLabel(parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelColour);
    label->setPalette(palette);
    if (points > 0) {
        label->setFont(editorFont(points));
    }
    return label;
}

QCheckBox* makeCheckBox(QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setAttribute(Qt::WA_TranslucentBackground);
    // The box has no text of its own; its caption is a separate label, which the layout places
    // independently.
    box->setText(QString());
    return box;
}

}  // namespace

// Must run before the controls are placed, skinned or given texts, since those steps find them by
// the numbers registered here. The dialog is the Qt parent of the controls and deletes them with
// itself.
void Tavrinex_DlgComposite::createControls() {
    for (const SkinnedButton& b : kButtons) {
        registerControl(b.id, new CPngButton(this));
    }
    button(kPagePicture)->lower();  // the page's panel lies under its controls
    // The panel and the title are pictures built as buttons; disabling them keeps them from being
    // clicked. That is why the disabled picture of a set matters even for a page that is in use.
    button(kPagePicture)->setEnabled(false);
    button(kTitle)->setEnabled(false);

    keyField_ = new QLineEdit(this);
    // The field only displays a key. Typing must not edit it, since the key comes from the capture
    // component.
    keyField_->setReadOnly(true);
    keyField_->setAlignment(Qt::AlignCenter);
    keyField_->setFont(editorFont(18));
    kb_ = makeCheckBox(this);
    mou_ = makeCheckBox(this);
    mouseList_ = new QComboBox(this);
    mediaList_ = new QComboBox(this);
    functionList_ = new QComboBox(this);
    macroList_ = new QComboBox(this);
    macroList_->setEditable(true);
    // Without this, pressing Enter in the editable list would add the typed text as a new row that
    // matches no macro.
    macroList_->setInsertPolicy(QComboBox::NoInsert);
    // Typing renames the macro: completing the text from other names would
    // rename it to something the person did not type.
    macroList_->setCompleter(nullptr);
    for (QComboBox* list : {mouseList_, mediaList_, functionList_, macroList_}) {
        list->setFont(editorFont(12));
    }
    repeat_ = new QLineEdit(this);
    repeat_->setAlignment(Qt::AlignCenter);
    recordDelaysBox_ = makeCheckBox(this);
    eventList_ = new CReportCtrl(this);
    eventList_->setFont(editorFont(8));
    // The last column takes the width left over: in a list wider than 3 × 63 = 189 pixels, the
    // pause column grows and no empty strip remains.
    eventList_->horizontalHeader()->setStretchLastSection(true);

    registerControl(kKeyField, keyField_);
    registerControl(kKb, kb_);
    registerControl(kMou, mou_);
    registerControl(kMouseList, mouseList_);
    registerControl(kMediaList, mediaList_);
    registerControl(kFunctionList, functionList_);
    registerControl(kMacroList, macroList_);
    registerControl(kRepeat, repeat_);
    registerControl(kRecordDelays, recordDelaysBox_);
    registerControl(kEventList, eventList_);
    for (int id : {kKbLabel, kMouLabel, kRepeatLabel, kRecordDelaysLabel}) {
        registerControl(id, makeLabel(this, 0));
    }
    for (int id : {kHeading, kKeyLabel, kMacroLabel, kMediaLabel, kFunctionLabel}) {
        registerControl(id, makeLabel(this, 10.8));
    }

    // The event list: key, action, pause, each 63 pixels wide.
    for (int column = 0; column < 3; ++column) {
        eventList_->addColumn(QString(), 63);
    }
    // The action cell offers just these two texts. The two spaces before the second arrow are part
    // of its value, so a comparison with the cell's text has to include them. The key column is
    // given no editor here.
    eventList_->setColumnEditor(1, CellEditorKind::DropDown,
                                {QStringLiteral("↓"), QStringLiteral("  ↑")});
    eventList_->setColumnEditor(2, CellEditorKind::Digits);
}

// Returns at once while the cached pictures match the editor's scale. Otherwise it reads 17 files:
// three states for each of five sets, plus a disabled picture for two of them. A reload replaces
// the shared sets but touches no button; reskinButtons passes the new pictures on.
void Tavrinex_DlgComposite::loadImageSets() {
    const int scale = skinScale();
    if (imageSetsLoaded() && imageSetsScale() == scale) {
        return;
    }
    // The background must already be loaded, as its size is the measure for the pictures. The size
    // is in device-independent units: 1200 pixels at a ratio of 2 count as 600. The scale is
    // passed separately.
    const QSize client = background().deviceIndependentSize().toSize();
    auto load = [&](const char* name, const char* state) {
        return loadSkinSurface(skinFolder() / (std::string(name) + "_" + state + ".jpg"), client,
                               scale);
    };
    auto& sets = imageSets();
    // In the order of SetIndex: index 2 with the state "over", for instance, reads
    // macro2_over.jpg.
    const char* names[kSetCount] = {"key", "macro", "macro2", "media", "function"};
    for (int i = 0; i < kSetCount; ++i) {
        ImageSet& set = sets[static_cast<std::size_t>(i)];
        set.normal = load(names[i], "normal");
        set.over = load(names[i], "over");
        set.down = load(names[i], "down");
        // The key, media and function sets show their normal picture when
        // disabled.
        set.disabled = i == kMacroSet || i == kMacro2Set ? load(names[i], "disable") : set.normal;
    }
    // Marked as loaded only after the loop, together with the scale the pictures were read for, so
    // that the test at the top compares a matching pair.
    imageSetsLoaded() = true;
    imageSetsScale() = scale;
}

namespace {

// The set of pictures button `b` shows.
const ImageSet& setFor(const SkinnedButton& b, bool macroOnly) {
    const auto& sets = imageSets();
    if (b.set == Set::Macro) {
        return sets[kMacroSet];
    }
    // In macro-only mode the key page button, for example, takes the macro2 set, while OK, listed
    // as Set::Key, looks the same in both modes.
    if (b.set == Set::KeyOrMacro2 && macroOnly) {
        return sets[kMacro2Set];
    }
    return sets[kKeySet];
}

}  // namespace

// The page picture's row names the key set, so this gives the panel the key page's look whichever
// page is showing. showPagePicture has to follow when another page is open.
void Tavrinex_DlgComposite::reskinButtons() {
    for (const SkinnedButton& b : kButtons) {
        const ImageSet& set = setFor(b, request_.macroOnly);
        if (CPngButton* skinned = button(b.id)) {
            // The last argument is the picture of a marked button, which is the pressed one, as in
            // placeControls.
            skinned->setStateImages(set.normal, set.over, set.down, set.disabled, set.down);
        }
    }
}

// Needs the controls made, the image sets loaded and request_ filled in, since the macro-only flag
// chooses the pictures. Like reskinButtons, it puts the page picture back to the key set.
void Tavrinex_DlgComposite::placeControls() {
    for (const SkinnedButton& b : kButtons) {
        const ImageSet* set = &setFor(b, request_.macroOnly);
        // A marked button (the shown page, Record while recording) shows
        // its set's pressed picture.
        placeImageButton(button(b.id), layout(), b.key, set->normal, set->over, set->down,
                         set->disabled, set->down);
        if (CPngButton* placed = button(b.id)) {
            // Three of the page buttons use 10 points and Record uses 8. The others, the macro
            // page button among them, use 9.
            const int points = b.id == kKeyPage || b.id == kMediaPage || b.id == kFunctionPage
                                   ? 10
                                   : (b.id == kRecord ? 8 : 9);
            placed->setTextStyle(true, points, kFace, kCaptionNormal, kCaptionOver, kCaptionDown,
                                 kCaptionDisabled, kCaptionChecked, Qt::AlignCenter);
        }
    }
    for (const PlacedControl& c : kPlaced) {
        placeControl(control(c.id), layout(), c.key);
    }
    // Apply has no key of its own in older layouts: below the page, right
    // of Cancel.
    if (CPngButton* apply = button(kApply);
        apply != nullptr && apply->geometry().topLeft() == QPoint(1, 1)) {
        // A top left corner of (1, 1) is taken to mean that the layout gave Apply no place. Cancel
        // must have its final position by now, which the first loop has seen to.
        if (CPngButton* cancel = button(kCancel)) {
            // Apply copies Cancel's size and height on the page, with a gap of 8: a Cancel at x =
            // 300 that is 80 wide puts Apply at x = 388.
            apply->setGeometry(cancel->geometry().translated(cancel->width() + 8, 0));
            apply->setEnabled(true);
        }
    }
}

// Function types without a panel of their own, Default included, fall through to the key set. The
// macro-only mode needs no case here, as its page uses the macro set.
void Tavrinex_DlgComposite::showPagePicture(model::KeyFunctionType page) {
    const auto& sets = imageSets();
    const ImageSet& set = page == model::KeyFunctionType::PlayMacro     ? sets[kMacroSet]
                          : page == model::KeyFunctionType::Media       ? sets[kMediaSet]
                          : page == model::KeyFunctionType::FunctionKey ? sets[kFunctionSet]
                                                                        : sets[kKeySet];
    if (CPngButton* picture = button(kPagePicture)) {
        picture->setStateImages(set.normal, set.over, set.down, set.disabled, set.down);
        picture->redraw();
    }
}

// Refills the three fixed lists and leaves the macro list alone. Clearing and adding rows makes Qt
// report selection changes, so filling_ is up throughout to tell these from a person's choice. An
// early return added here would leave it set.
void Tavrinex_DlgComposite::fillLists() {
    filling_ = true;
    mouseList_->clear();
    // Rows are added without attached data, so a row's position is what identifies its function.
    // Changing the order here changes what a chosen row number means.
    for (const char* key :
         {"IDS_KEYBOARD_MOU_LEFT", "IDS_KEYBOARD_MOU_RIGHT", "IDS_KEYBOARD_MOU_MIDDLE",
          "IDS_KEYBOARD_ROLL_UP", "IDS_KEYBOARD_ROLL_DOWN"}) {
        mouseList_->addItem(QString::fromStdString(text(key)));
    }
    mediaList_->clear();
    for (const model::MediaFunction& media : model::mediaFunctionTable()) {
        mediaList_->addItem(QString::fromStdString(model::keyDisplayName(media.keyCode)));
    }
    functionList_->clear();
    // The text keys count from 1 and the rows from 0, so FUNC_KEY_DESC1 is row 0.
    for (int i = 1; i <= model::kFunctionKeyCount; ++i) {
        functionList_->addItem(
            QString::fromStdString(text(("FUNC_KEY_DESC" + std::to_string(i)).c_str())));
    }
    for (QComboBox* list : {mouseList_, mediaList_, functionList_}) {
        list->setCurrentIndex(0);
    }
    filling_ = false;
}

// Needs the controls and the macro page to exist, and request_ to describe the current opening,
// because the title, heading and page captions depend on it. The entries of the drop-down lists
// are not translated here; fillLists sets those.
void Tavrinex_DlgComposite::applyLanguage(int languageIndex) {
    auto t = [languageIndex](const char* key) {
        return QString::fromStdString(GetText(key, languageIndex));
    };
    // Opened from the Macros button, the editor is that button's window.
    setWindowTitle(t(request_.macroOnly ? "PROFILE_MACRO" : "KEY_EDITOR_TITLE"));
    auto setLabel = [this](int id, const QString& value) {
        if (auto* label = controlAs<QLabel>(id)) {
            label->setText(value);
        }
    };
    setLabel(kRepeatLabel, t("MACRO_CYCLES"));
    setLabel(kRecordDelaysLabel, t("RECORD_DELAY"));
    setLabel(kKbLabel, t("IDS_MACRO_KB_KEY"));
    setLabel(kMouLabel, t("IDS_MACRO_MOU_KEY"));
    setLabel(kKeyLabel, t("SINGLE_STATIC"));
    setLabel(kMacroLabel, t("MACRO_NAME_SETTING"));
    setLabel(kMediaLabel, t("MEDIA_EDIT_TISHI"));
    setLabel(kFunctionLabel, t("FUNCTION_TISHI"));
    // The heading names the key being edited, as its button is labelled.
    const std::string keyName = model::keySlotName(request_.slot);
    // The general heading is also the fallback for a slot that has no name, which would otherwise
    // leave a gap in the sentence.
    if (request_.macroOnly || keyName.empty()) {
        setLabel(kHeading, t(request_.macroOnly ? "MACRO_EDIT_TISHI" : "KEY_SETTING_TISHI"));
    } else {
        // The key's name is inserted into a translated pattern, so each language decides where in
        // the sentence it stands.
        setLabel(kHeading, QString::fromStdString(platform::formatText(
                               GetText("KEY_SETTING_NAMED", languageIndex), keyName)));
    }

    auto caption = [this](int id, const QString& value, bool tooltip) {
        if (CPngButton* b = button(id)) {
            b->setText(value);
            if (tooltip) {
                b->setTooltip(value, true);
            }
            b->redraw();
        }
    };
    // In macro-only mode these captions are emptied rather than skipped: the same buttons serve
    // both modes and would keep the text of an earlier opening.
    caption(kKeyPage, request_.macroOnly ? QString() : t("SINGLE_KEY"), false);
    caption(kMediaPage, request_.macroOnly ? QString() : t("MULTI_MEDIA"), false);
    caption(kFunctionPage, request_.macroOnly ? QString() : t("FUNCTION_KEY"), false);
    caption(kMacroPage, t("MACRO_SETTING"), true);
    // Asks the macro page for its state, so a language change during a recording keeps the
    // recording caption.
    caption(kRecord, t(macroPage_->recording() ? "MACRO_ACTION_RECORD" : "A_RECORD"), true);
    caption(kOk, t("MACRO_OK"), false);
    caption(kCancel, t("MACRO_CANCLE"), false);
    caption(kApply, t("PROFILE_APPLY"), false);
    caption(kMoveTop, t("A_TOP"), true);
    caption(kMoveUp, t("A_UP"), true);
    caption(kMoveDown, t("A_DOWN"), true);
    caption(kMoveBottom, t("A_BOTTOM"), true);
    caption(kClearEvents, t("A_CLEAR"), true);
    caption(kDeleteEvent, t("A_DELETE"), true);
    // Clear and the OSK button get a tooltip but no caption, so they do not go through the helper
    // above, which would also write the text on the button.
    if (CPngButton* clear = button(kClear)) {
        clear->setTooltip(t("COMPOSITE_PROMPT_CLEAR"), true);
    }
    if (CPngButton* osk = button(kOsk)) {
        osk->setTooltip(t("COMPOSITE_PROMPT_OSK"), true);
    }
    // createControls adds the three columns with empty headings, and this is where they get their
    // texts. The indexes follow the order in which the columns were added.
    eventList_->setColumnHeading(0, t("MACRO_KEYS_TISHI"));
    eventList_->setColumnHeading(1, t("MACRO_ACTION_TISHI"));
    eventList_->setColumnHeading(2, t("MACRO_DELAY_MS"));
}

}  // namespace tavrinex::ui
