/*
 * Describes the preview pictures as data: each View names an output file, a skin, a picture set
 * and the state of individual items. Small helpers fill in the state that several views share, and
 * the view builders then override single items, so later assignments win. previewViews joins the
 * views of the three windows into one list. drawListContents is a separate step that paints sample
 * rows into the list areas of an image. The views hold plain pointers to the skins, which must
 * outlive them.
 */
#include "preview_views.h"

#include <QPainter>

#include "platform/private_profile.h"
#include "preview_widgets.h"

namespace tavrinex::skingen {

// Resolves a text reference in one of three ways. "=Abc" is literal and gives "Abc".
// "TEXT/PROFILE_OK" is split at the first slash into section and key and looked up in the file.
// When no file is set, the key itself, here "PROFILE_OK", stands in for the text.
QString Texts::get(const QString& ref) const {
    if (ref.startsWith(QLatin1Char('='))) {
        return ref.mid(1);
    }
    const QString section = ref.section(QLatin1Char('/'), 0, 0);
    // Without an end index this takes everything after the first slash, so a key may itself
    // contain slashes.
    const QString key = ref.section(QLatin1Char('/'), 1);
    if (file_.isEmpty()) {
        return key;
    }
    return QString::fromStdString(platform::iniReadString(
        file_.toStdString(), section.toStdString(), key.toStdString(), key.toStdString(), 260));
}

namespace {

// An entry with the default state and, if given, a bitmap. Assigning it replaces the whole entry,
// so changes to single fields have to come afterwards.
ItemView shown(const QString& bitmap = {}) {
    ItemView v;
    v.bitmap = bitmap;
    return v;
}

// Like shown, this makes a fresh entry: assigning it drops any text, set or bitmap stored for the
// item before.
ItemView withLook(Look look) {
    ItemView v;
    v.look = look;
    return v;
}

// The lighting controls the panel shows for an effect, with the pictures
// for the given state.
void lightingPanel(View& view, int effect, const Texts& texts) {
    auto& items = view.items;
    items["CONTROL_DengStatic"] = shown();
    items["CONTROL_DengStaPic"] = shown("dengdown.bmp");
    items["CONTROL_XGcombox"].text = texts.get(QStringLiteral("MODE/%1").arg(effect));
    items["CONTROL_LightStatic"] = shown();
    items["CONTROL_LightSlider"] = shown("4.bmp");
    const bool speed = effect != 6 && effect != 16 && effect != 17 && effect != 18 && effect != 20;
    if (speed) {
        items["CONTROL_SpeedStatic"] = shown();
        items["CONTROL_SpeedSlider"] = shown("8.bmp");
    }
    // The direction controls exist in variants told apart by suffix: "2" for left and right, "3"
    // for up and down, and none for effect 18. Only one variant is added per effect.
    if (effect <= 3 || effect == 12) {
        const QString suffix = effect == 12 ? "3" : "2";
        items["CONTROL_BLFXStatic" + suffix] = shown();
        items["CONTROL_BLFXLStaPic" + suffix] = shown(effect == 12 ? "updown.bmp" : "leftdown.bmp");
        items["CONTROL_BLFXRStaPic" + suffix] = shown(effect == 12 ? "downup.bmp" : "rightup.bmp");
    } else if (effect == 18) {
        items["CONTROL_BLFXStatic"] = shown();
        items["CONTROL_BLFXLStaPic"] = shown("kuosan.bmp");
        items["CONTROL_BLFXRStaPic"] = shown("julongdown.bmp");
    }
    if (effect == 17) {
        items["CONTROL_HONGPIC"] = shown("hong.bmp");
        items["CONTROL_HUANGPIC"] = shown("huangok.bmp");
        items["CONTROL_LVPIC"] = shown("lv.bmp");
        items["CONTROL_LANPIC"] = shown("lan.bmp");
    }
    // The two groups share no effect, so one prefix is enough. Effects in neither, such as 4, 12
    // or 20, get no controls from this block.
    const bool groupA = effect == 6 || effect == 16;
    const bool groupB = effect <= 3 || effect == 5 || (effect >= 7 && effect <= 10) ||
                        (effect >= 13 && effect <= 15);
    if (groupA || groupB) {
        const QString prefix = groupA ? "CONTROL_FY" : "CONTROL_HX";
        // The two families differ in letter case as well as prefix: CONTROL_FYYSStatic against
        // CONTROL_HXysStatic. The keys have to be spelled exactly so.
        items[prefix + (groupA ? "YSStatic" : "ysStatic")] = shown();
        items[prefix + (groupA ? "YSButton" : "ysButton")].colour = QColor(0x00, 0xb4, 0xff);
        items[prefix + (groupA ? "SJSStatic" : "sjsStatic")] = shown();
        items[prefix + (groupA ? "SJSStaPic" : "sjsStaPic")] = shown("sjsdown.bmp");
    }
    // This effect has two colours of its own instead of the shared colour controls, and a pair of
    // pictures with the first one down and the second up.
    if (effect == 20) {
        items["CONTROL_umCombo"].text = QStringLiteral("Mode 1");
        items["CONTROL_USERysStatic"] = shown();
        items["CONTROL_USERysButton"].colour = QColor(0xff, 0x82, 0x00);
        items["CONTROL_USERjsStatic"] = shown();
        items["CONTROL_USERjsButton"].colour = QColor(0x20, 0x40, 0xff);
        items["CONTROL_USERgjStatic"] = shown();
        items["CONTROL_USERgjStaPic1"] = shown("user1down.bmp");
        items["CONTROL_USERgjStaPic2"] = shown("user2up.bmp");
    }
}

// State that does not depend on the lighting panel, needed whether it is open or closed. The
// sample colour 255, 130, 0 is the skin's accent.
void besidePanel(View& view) {
    view.items["CONTROL_UsbStatic"] = shown();
    view.items["CONTROL_RGBStatic"] = shown();
    view.items["COLOR_R"].text = "255";
    view.items["COLOR_G"].text = "130";
    view.items["COLOR_B"].text = "0";
}

// Builds six views: the panel open with effect 1, the panel closed, and four more effects. Between
// them the first two show buttons in the hovered, pressed, disabled and checked looks.
std::vector<View> mainViews(const WindowSkin& main, const Texts& texts) {
    std::vector<View> views;
    View open{"main_window.png", &main, ImageSet::Main, {}, false};
    lightingPanel(open, 1, texts);
    besidePanel(open);
    open.items["FUNC_PROFILE1"] = withLook(Look::Checked);
    open.items["FUNC_REPORT4"] = withLook(Look::Checked);
    for (const char* key :
         {"FUNC_G1", "FUNC_G2", "FUNC_G3", "KEY_011", "KEY_01E", "KEY_01F", "KEY_020", "KEY_03B"}) {
        open.items[key] = withLook(Look::Checked);
    }
    // One hovered key among the marked ones, so both looks can be compared in the same picture.
    open.items["KEY_012"] = withLook(Look::Over);
    views.push_back(open);

    // The only view with the last field true. It skips lightingPanel and adds just the panel's
    // header entries, with the up picture instead of the down one.
    View closed{"main_window_panel_closed.png", &main, ImageSet::Main, {}, true};
    besidePanel(closed);
    closed.items["CONTROL_DengStatic"] = shown();
    closed.items["CONTROL_DengStaPic"] = shown("dengup.bmp");
    closed.items["FUNC_PROFILE2"] = withLook(Look::Checked);
    closed.items["FUNC_REPORT1"] = withLook(Look::Checked);
    // Apply is the main window's button with a disabled picture of its own, so this entry is what
    // makes that picture appear.
    closed.items["CONTROL2_APPLY"] = withLook(Look::Disabled);
    closed.items["FUNC_MACRO"] = withLook(Look::Over);
    closed.items["LOCK_AB"] = withLook(Look::Checked);
    closed.items["CONTROL_JDTStatic"] = shown("jdt4.bmp");
    // Page 1: F1–F4 disabled (they show their normal picture).
    for (const char* key : {"KEY_03B", "KEY_03C", "KEY_03D", "KEY_03E"}) {
        closed.items[key] = withLook(Look::Disabled);
    }
    closed.items["KEY_01C"] = withLook(Look::Down);
    closed.items["CONTROL_CLOSE"] = withLook(Look::Over);
    views.push_back(closed);

    // Each of these shows controls that effect 1 does not: 20 its own colours, 17 the four colour
    // pictures, 18 the direction pair without a suffix, and 6 the CONTROL_FY group.
    for (int effect : {20, 17, 18, 6}) {
        View panel{QStringLiteral("main_window_effect%1.png").arg(effect),
                   &main,
                   ImageSet::Main,
                   {},
                   false};
        lightingPanel(panel, effect, texts);
        besidePanel(panel);
        panel.items["FUNC_PROFILE3"] = withLook(Look::Checked);
        panel.items["FUNC_REPORT2"] = withLook(Look::Checked);
        views.push_back(panel);
    }
    return views;
}

std::vector<View> compositeViews(const WindowSkin& composite) {
    std::vector<View> views;
    // Fills in what all pages have in common; callers then adjust the returned copy. The view
    // stays on the Key set for every page, and only CONTROL_MASK takes the page's own set, in its
    // disabled look.
    auto page = [&](const QString& file, ImageSet set, const char* tab,
                    std::initializer_list<const char*> keys) {
        View view{file, &composite, ImageSet::Key, {}, false};
        view.items["KEY_SETTING"] = shown();
        view.items["CONTROL_MASK"].set = set;
        view.items["CONTROL_MASK"].look = Look::Disabled;
        view.items["CONTROL_TITLE"].look = Look::Disabled;
        view.items[tab] = withLook(Look::Checked);
        // The list has to name each button of the macro page, because one left out would keep its
        // default state on the other pages.
        if (set != ImageSet::Macro) {
            // The macro page's buttons hide with it.
            for (const char* button :
                 {"FUNC_MACRO_ADD", "FUNC_MACRO_DELETE", "FUNC_MACRO_RECORD", "FUNC_MACRO_DELETE2",
                  "FUNC_MACRO_CLEAR", "FUNC_MACRO_UP_TOP", "FUNC_MACRO_UP", "FUNC_MACRO_DOWN",
                  "FUNC_MACRO_DOWN_BOTTOM"}) {
                view.items[button].hidden = true;
            }
        }
        // The static texts that belong to this page alone.
        for (const char* key : keys) {
            view.items[key] = shown();
        }
        return view;
    };
    View key =
        page("composite_key_page.png", ImageSet::Key, "CONTROL_KEY",
             {"TISHI_SINGLE_STATIC", "FUNC_KEY_RADIO_KB_STATIC", "FUNC_KEY_RADIO_MOU_STATIC"});
    key.items["FUNC_KEY_INPUT"].text = "Left Ctrl";
    key.items["FUNC_KEY_RADIO_KB"].checked = true;
    key.items["FUNC_KEY_RADIO_MOU"] = shown();
    key.items["FUNC_MOUSE_SELECT"].text = "Left Button";
    key.items["FUNC_MOUSE_SELECT"].checked = true;  // disabled in KB mode
    key.items["CONTROL_OK"] = withLook(Look::Over);
    views.push_back(key);

    View media =
        page("composite_media_page.png", ImageSet::Media, "CONTROL_MEDIA", {"MEDIA_SETTING_TISHI"});
    media.items["FUNC_MEDIA_SELECT"].text = "Play/Pause";
    views.push_back(media);

    View function = page("composite_function_page.png", ImageSet::Function, "CONTROL_FUNCTION",
                         {"FUNCTION_KEY_SETTING_TISHI"});
    function.items["FUNC_FUNCTION_SELECT"].text = "Game Mode";
    function.items["CONTROL_CLEAR"] = withLook(Look::Over);
    views.push_back(function);

    // Makes both macro previews; macroOnly adds the state in which the other tabs are out of use.
    auto macroPage = [&](const QString& file, bool macroOnly) {
        View macro =
            page(file, ImageSet::Macro, "CONTROL_MACRO",
                 {"MARCO_NAME_SETTING", "FUNC_MACRO_CYCLES_PROMPT", "FUNC_MACRO_RECORD_DELAY2"});
        macro.items["FUNC_MACRO_LIST"].text = "Macro 1";
        macro.items["FUNC_MACRO_CYCLES"].text = "1";
        macro.items["FUNC_MACRO_RECORD_DELAY"].checked = true;
        for (const char* button : {"FUNC_MACRO_ADD", "FUNC_MACRO_DELETE", "FUNC_MACRO_RECORD",
                                   "FUNC_MACRO_DELETE2", "FUNC_MACRO_CLEAR", "FUNC_MACRO_UP_TOP",
                                   "FUNC_MACRO_UP", "FUNC_MACRO_DOWN", "FUNC_MACRO_DOWN_BOTTOM"}) {
            // The view's own set is Key, so the macro buttons have to be switched to the Macro set
            // one by one.
            macro.items[button].set = ImageSet::Macro;
        }
        macro.items["FUNC_MACRO_RECORD"].look = Look::Over;
        if (macroOnly) {
            // These items take their disabled look from the Macro2 set and lose their captions.
            // CONTROL_MACRO is not among them and stays checked as page left it.
            for (const char* disabled : {"CONTROL_KEY", "CONTROL_MEDIA", "CONTROL_FUNCTION",
                                         "CONTROL_CLEAR", "CONTROL_TITLE"}) {
                macro.items[disabled].set = ImageSet::Macro2;
                macro.items[disabled].look = Look::Disabled;
                macro.items[disabled].noCaption = true;
            }
            macro.items["KEY_SETTING"].text = "Create and edit macros";
        }
        return macro;
    };
    views.push_back(macroPage("composite_macro_page.png", false));
    views.push_back(macroPage("composite_macro_only.png", true));
    return views;
}

std::vector<View> profileViews(const WindowSkin& profile) {
    View view{"profile_window.png", &profile, ImageSet::Profile, {}, false};
    view.items["CONTROL2_APPLY"] = withLook(Look::Disabled);
    view.items["FUNC_LOAD"] = withLook(Look::Over);
    return {view};
}

// The list contents the previews show over the skins' list areas.
}  // namespace

// Returns twelve views in a fixed order: six of the main window, five of the composite window and
// one of the profile window. Each points to the skin passed in, so a temporary skin must not be
// used here.
std::vector<View> previewViews(const WindowSkin& main, const WindowSkin& composite,
                               const WindowSkin& profile, const Texts& texts) {
    std::vector<View> views = mainViews(main, texts);
    for (View& view : compositeViews(composite)) {
        views.push_back(view);
    }
    for (View& view : profileViews(profile)) {
        views.push_back(view);
    }
    return views;
}

// The list contents the previews show over the skins' list areas.
void drawListContents(QImage& image, const View& view) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const WindowSkin& skin = *view.skin;
    if (skin.name == QLatin1String("profile")) {
        const QString folder = QStringLiteral("/home/you/.local/share/Vornex_MC7310/");
        preview::list(
            p, QRectF(skin.rect("PROGRAM_LIST")), {"Active", "Name", "Path"}, {60, 120, 230},
            {{"", "$Profile0", folder}, {"", "$Profile0", folder}, {"", "$Profile0", folder}}, 0,
            0);
    } else if (view.file.contains(QLatin1String("macro"))) {
        const QString down = QString::fromUtf8("\xE2\x86\x93");
        // The two leading spaces set key releases off from presses in the Action column.
        const QString up = QString::fromUtf8("  \xE2\x86\x91");
        // The rows spell out Ctrl+C and then Ctrl+V, with every press matched by a later release
        // of the same key.
        preview::list(p, QRectF(skin.rect("FUNC_MACRO_LIST2")), {"Key", "Action", "Delay (ms)"},
                      {80, 80, 120},
                      {{"Left Ctrl", down, "40"},
                       {"C", down, "60"},
                       {"C", up, "30"},
                       {"Left Ctrl", up, "200"},
                       {"Left Ctrl", down, "40"},
                       {"V", down, "60"},
                       {"V", up, "30"},
                       {"Left Ctrl", up, "0"}},
                      -1, 3);
    }
}

}  // namespace tavrinex::skingen
