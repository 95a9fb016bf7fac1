// The generated skin folder: every layout file names every control its
// window places, every rectangle lies inside the picture it is cut from,
// every picture exists and fits its window and comes at 2× too, the masks
// are pure black and white, controls that show together never cover one
// another, and the ABNT2 legends change only their keys.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRect>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <span>

#include "model/key_tables.h"
#include "picture_difference.h"
#include "platform/mask_rectangles.h"
#include "platform/private_profile.h"
#include "support/private_home.h"
#include "support/temp_folder.h"
#include "ui/controls/key_legends.h"
#include "ui/controls/placement.h"
#include "ui/controls/skin_pixels.h"
#include "ui/controls/skin_scale.h"

namespace {

// The path ends in a slash, so a file name can be appended directly, as in kSkins + "Main.ini".
const QString kSkins = QStringLiteral(TAVRINEX_BIN_DIR "/Skins/");

using tavrinex::testing::meanDifference;

// A layout file: section → key → value, names as written.
using Section = QMap<QString, QString>;
using Layout = QMap<QString, Section>;

// Reads the whole file into nested maps in one pass, remembering the last section heading seen. A
// file that cannot be opened gives an empty layout rather than an error, so callers test for
// emptiness. Names are matched with case, a key given twice in a section keeps its last value, and
// entries before the first heading land under an empty section name.
Layout readLayout(const QString& name) {
    Layout layout;
    QFile file(kSkins + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return layout;
    }
    QString section;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Both brackets are dropped: "[SCREEN]" has 8 characters, so mid(1, 6) leaves
            // "SCREEN".
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Zero is refused as well as −1, so a line with an empty key is skipped just like one
        // without an equals sign. Only the first equals sign splits the line, so a value such as a
        // web address may contain more of them.
        if (equals > 0) {
            layout[section][line.left(equals).trimmed()] = line.mid(equals + 1).trimmed();
        }
    }
    return layout;
}

// "x,y,w,h" as a rectangle; an invalid one for anything else.
QRect parseRect(const QString& value) {
    // An empty string splits into one part, so a missing value takes this early way out too.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4) {
        return {};
    }
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        // toInt accepts only a whole number, so "12px" or an empty part makes the entire rectangle
        // invalid instead of leaving a zero in it.
        if (!ok) {
            return {};
        }
    }
    // Numbers alone do not make it valid: "10,10,0,5" parses, but its width of 0 still makes
    // isValid() false.
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

// Looks only in BUTTONINFO; the arrow frames of BUTTONINFO2 need parseRect directly. A name the
// layout lacks gives a null rectangle, which intersects nothing and lies inside nothing, so the
// overlap tests rely on layoutNamesEveryControl to catch missing names.
QRect rectOf(const Layout& layout, const QString& key) {
    return parseRect(layout.value(QStringLiteral("BUTTONINFO")).value(key));
}

QSize imageSize(const QString& name) {
    // A picture that cannot be read gives 0×0, so a caller comparing two sizes must first make
    // sure that one of them is not empty. The size is in real pixels, whatever device pixel ratio
    // the picture carries.
    return QImage(kSkins + name).size();
}

// Both ends are included: numbered("FUNC_G%1", 1, 9) gives the nine names FUNC_G1 to FUNC_G9. The
// pattern needs a %1 for the number to go into.
QStringList numbered(const QString& pattern, int first, int last) {
    QStringList names;
    for (int i = first; i <= last; ++i) {
        names << pattern.arg(i);
    }
    return names;
}

// The layout keys of the 106 key buttons: "KEY_%03X" with each key's slot.
QStringList keyButtonKeys() {
    QStringList keys;
    for (const auto& button : tavrinex::model::keyButtonTable()) {
        // The slot is written as three hexadecimal digits padded with zeros: slot 0x29 gives
        // KEY_029. arg() writes small letters, so toUpper() is what turns KEY_0b8 into KEY_0B8,
        // the form looked up in the layout.
        keys << QStringLiteral("KEY_%1")
                    .arg(tavrinex::model::slotFromKeyCode(button.keyCode), 3, 16, QLatin1Char('0'))
                    .toUpper();
    }
    return keys;
}

// The image buttons of the main window that show the four state pictures.
QStringList mainImageButtons() {
    // This list serves three tests: each name must be in the layout, no two of these buttons may
    // overlap, and no lighting control may cover one. A button added here comes under all three at
    // once.
    QStringList keys = keyButtonKeys() + numbered(QStringLiteral("FUNC_G%1"), 1, 9);
    keys << "KEY_FN"
         << "PELUSK_LINK"
         << "FUNC_PROFILES"
         << "FUNC_MACRO"
         << "CONTROL_OK"
         << "CONTROL_CANCEL"
         << "CONTROL2_APPLY"
         << "CONTROL_HELP"
         << "CONTROL_CLOSE"
         << "CONTROL_MINIMIZE"
         << "CONTROL_MENU"
         << "LOCK_CAPS"
         << "LOCK_NUM"
         << "LOCK_SCROLL"
         << "LOCK_AB"
         << "FLIP_0"
         << "FLIP_1"
         << "FLIP_2"
         << "PELUSK_VER"
         << "FUNC_PROFILE1"
         << "FUNC_PROFILE2"
         << "FUNC_PROFILE3"
         << "FUNC_DEFAULT" << numbered(QStringLiteral("FUNC_REPORT%1"), 1, 4);
    return keys;
}

QStringList mainPlacedControls() {
    // These names are only checked for being present with a valid rectangle. They are not tested
    // against each other as one set, because many belong to different lighting effects and may
    // share a place; lightingControlsFor picks out the ones that show together.
    QStringList keys{"LEFT_ARROW",
                     "RIGHT_ARROW",
                     "COLOR_R",
                     "COLOR_G",
                     "COLOR_B",
                     "CONTROL_UsbStatic",
                     "CONTROL_RGBStatic",
                     "CONTROL_DengStatic",
                     "CONTROL_DengStaPic",
                     "CONTROL_XGcombox",
                     "CONTROL_JDTStatic",
                     "CONTROL_LightStatic",
                     "CONTROL_LightSlider",
                     "CONTROL_SpeedStatic",
                     "CONTROL_SpeedSlider",
                     "CONTROL_BLFXStatic",
                     "CONTROL_BLFXLStaPic",
                     "CONTROL_BLFXRStaPic",
                     "CONTROL_FYYSStatic",
                     "CONTROL_FYYSButton",
                     "CONTROL_FYSJSStaPic",
                     "CONTROL_FYSJSStatic",
                     "CONTROL_FYCFStatic",
                     "CONTROL_FYdjcfStatic",
                     "CONTROL_FYggcfStatc",
                     "CONTROL_FYdjcfStaPic",
                     "CONTROL_FYggcfStaPic",
                     "CONTROL_HONGPIC",
                     "CONTROL_HUANGPIC",
                     "CONTROL_LVPIC",
                     "CONTROL_LANPIC",
                     "CONTROL_HXysStatic",
                     "CONTROL_HXysButton",
                     "CONTROL_HXsjsStatic",
                     "CONTROL_HXsjsStaPic",
                     "CONTROL_JTysStatic",
                     "CONTROL_JTysButton",
                     "CONTROL_USERysStatic",
                     "CONTROL_USERysButton",
                     "CONTROL_USERjsStatic",
                     "CONTROL_USERjsButton",
                     "CONTROL_USERgjStatic",
                     "CONTROL_USERgjStaPic1",
                     "CONTROL_USERgjStaPic2",
                     "CONTROL_Network",
                     "CONTROL_Facebook",
                     "CONTROL_twitter",
                     "CONTROL_TSysStatic",
                     "CONTROL_TSysButton",
                     "CONTROL_TSsjsStatic",
                     "CONTROL_TSsjsStaPic",
                     "CONTROL_CDysStatic",
                     "CONTROL_CDysButton",
                     "CONTROL_CDsjsStatic",
                     "CONTROL_CDsjsStaPic",
                     "CONTROL_umCombo",
                     "CONTROL_BLFXStatic2",
                     "CONTROL_BLFXLStaPic2",
                     "CONTROL_BLFXRStaPic2",
                     "CONTROL_BLFXStatic3",
                     "CONTROL_BLFXLStaPic3",
                     "CONTROL_BLFXRStaPic3"};
    return keys + numbered(QStringLiteral("CONTROL_Color%1"), 1, 8);
}

// Gives eight names, two frames for each of four stems. They belong to section BUTTONINFO2, so
// rectOf does not find them.
QStringList arrowFrameKeys() {
    QStringList keys;
    for (const char* stem :
         {"UP_ARROW_LEFT", "DOWN_ARROW_LEFT", "UP_ARROW_RIGHT", "DOWN_ARROW_RIGHT"}) {
        // The first arg() fills %1 with the stem and the second fills the remaining %2 with the
        // frame number, giving UP_ARROW_LEFT1 and then UP_ARROW_LEFT2.
        keys << QStringLiteral("%1%2").arg(stem).arg(1) << QStringLiteral("%1%2").arg(stem).arg(2);
    }
    return keys;
}

// These controls are joined to each page's list in the overlap test, so a rectangle changed here
// has to stay clear of the controls of all four pages.
const QStringList kCompositeCommon{
    "CONTROL_KEY",   "CONTROL_MACRO", "CONTROL_MEDIA", "CONTROL_FUNCTION", "CONTROL_CLEAR",
    "CONTROL_TITLE", "CONTROL_OSK",   "CONTROL_OK",    "CONTROL_CANCEL",   "KEY_SETTING"};
// The page lists are never compared with one another, so controls of two different pages may lie
// on the same spot. Within a page, and against kCompositeCommon, they may not.
const QStringList kCompositeKeyPage{"TISHI_SINGLE_STATIC",      "FUNC_KEY_INPUT",
                                    "FUNC_KEY_RADIO_KB",        "FUNC_KEY_RADIO_MOU",
                                    "FUNC_KEY_RADIO_KB_STATIC", "FUNC_KEY_RADIO_MOU_STATIC"};
// The names must match the layout file letter for letter, so the spelling of MARCO_NAME_SETTING
// has to stay as it is unless the layout changes with it.
const QStringList kCompositeMacroPage{"MARCO_NAME_SETTING",       "FUNC_MACRO_ADD",
                                      "FUNC_MACRO_DELETE",        "FUNC_MACRO_RECORD",
                                      "FUNC_MACRO_DELETE2",       "FUNC_MACRO_CLEAR",
                                      "FUNC_MACRO_UP_TOP",        "FUNC_MACRO_UP",
                                      "FUNC_MACRO_DOWN",          "FUNC_MACRO_DOWN_BOTTOM",
                                      "FUNC_MACRO_RECORD_DELAY",  "FUNC_MACRO_LIST2",
                                      "FUNC_MACRO_CYCLES",        "FUNC_MACRO_CYCLES_PROMPT",
                                      "FUNC_MACRO_RECORD_DELAY2", "FUNC_MACRO_LIST"};
const QStringList kCompositeMediaPage{"MEDIA_SETTING_TISHI", "FUNC_MEDIA_SELECT"};
const QStringList kCompositeFunctionPage{"FUNCTION_KEY_SETTING_TISHI", "FUNC_FUNCTION_SELECT"};

// This window has no pages, so the whole list is checked as one set that shows together.
const QStringList kProfileControls{"PROGRAM_LIST",   "FUNC_ADD",   "FUNC_LOAD",     "FUNC_DELETE",
                                   "CONTROL2_APPLY", "CONTROL_OK", "CONTROL_CANCEL"};

// The lighting panel's controls for one effect code, with the direction
// keys that code reads.
QStringList lightingControlsFor(int code) {
    // The first eight controls are there for any code. The branches below add groups on top, and
    // several can apply: code 1 gets the speed, direction and HX groups, while a code that no
    // branch names keeps just these eight.
    QStringList keys{"CONTROL_DengStatic",
                     "CONTROL_DengStaPic",
                     "CONTROL_XGcombox",
                     "CONTROL_LightStatic",
                     "CONTROL_LightSlider",
                     "COLOR_R",
                     "COLOR_G",
                     "COLOR_B"};
    auto in = [code](std::initializer_list<int> codes) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    // Of the codes 1 to 20, those without a speed control are 6 and 16 to 20.
    if (in({1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15})) {
        keys << "CONTROL_SpeedStatic"
             << "CONTROL_SpeedSlider";
    }
    if (in({1, 2, 3, 12, 18})) {
        // The direction controls exist three times in the layout, at places of their own, and the
        // suffix picks the set: code 12 uses CONTROL_BLFXLStaPic3, code 18 the names without a
        // suffix, and codes 1 to 3 CONTROL_BLFXLStaPic2.
        const QString suffix = code == 12 ? "3" : code == 18 ? "" : "2";
        // The plus sign binds tighter than <<, so each name gets its suffix before it is added to
        // the list.
        keys << "CONTROL_BLFXStatic" + suffix << "CONTROL_BLFXLStaPic" + suffix
             << "CONTROL_BLFXRStaPic" + suffix;
    }
    if (code == 17) {
        keys << "CONTROL_HONGPIC"
             << "CONTROL_HUANGPIC"
             << "CONTROL_LVPIC"
             << "CONTROL_LANPIC";
    }
    // No code is both here and in the HX group below, so the layout may give the FY and HX
    // controls the same places.
    if (in({6, 16})) {
        keys << "CONTROL_FYYSStatic"
             << "CONTROL_FYYSButton"
             << "CONTROL_FYSJSStaPic"
             << "CONTROL_FYSJSStatic";
    }
    if (in({1, 2, 3, 5, 7, 8, 9, 10, 13, 14, 15})) {
        keys << "CONTROL_HXysStatic"
             << "CONTROL_HXysButton"
             << "CONTROL_HXsjsStaPic"
             << "CONTROL_HXsjsStatic";
    }
    if (code == 20) {
        keys << "CONTROL_USERysStatic"
             << "CONTROL_USERysButton"
             << "CONTROL_USERjsStatic"
             << "CONTROL_USERjsButton"
             << "CONTROL_USERgjStatic"
             << "CONTROL_USERgjStaPic1"
             << "CONTROL_USERgjStaPic2"
             << "CONTROL_umCombo";
    }
    return keys;
}

// Names the first two of `keys` whose rectangles overlap, or nothing.
QString firstOverlap(const Layout& layout, const QStringList& keys,
                     const QList<QPair<QString, QString>>& allowed = {}) {
    // Starting j after i compares each pair once and never a control with itself. A name listed
    // twice would be reported as overlapping itself, so the lists passed in must be free of
    // duplicates.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        for (qsizetype j = i + 1; j < keys.size(); ++j) {
            // An allowed pair is looked up both ways round, so the caller need not know in which
            // order the two names stand in the list.
            if (allowed.contains({keys[i], keys[j]}) || allowed.contains({keys[j], keys[i]})) {
                continue;
            }
            // Controls that merely touch do not count: one at x 10 with width 5 covers 10 to 14,
            // so a neighbour may start at 15.
            if (rectOf(layout, keys[i]).intersects(rectOf(layout, keys[j]))) {
                return keys[i] + " and " + keys[j];
            }
        }
    }
    return {};
}

// Names a control of `a` and one of `b` whose rectangles overlap, or nothing.
QString firstOverlapBetween(const Layout& layout, const QStringList& a, const QStringList& b) {
    // Pairs inside the same list are not looked at; firstOverlap does that. The two lists must
    // share no name, since a shared control would be reported as overlapping itself.
    for (const QString& first : a) {
        for (const QString& second : b) {
            if (rectOf(layout, first).intersects(rectOf(layout, second))) {
                return first + " and " + second;
            }
        }
    }
    return {};
}

// How many pixels of two equally sized pictures differ by more than
// `threshold` in a channel: where a drawing differs, not where JPEG's
// rounding does.
int pixelsDiffering(const QImage& a, const QImage& b, int threshold) {
    // Both pictures are brought to the same format first, so a difference in how they are stored,
    // or in alpha, does not count as a difference in the drawing.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    // The loops follow the first picture's size and read the second at the same positions, which
    // is why the caller has to pass equal sizes.
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            // The largest of the three channel differences decides, and it must exceed the
            // threshold: with 48, red 200 against 151 differs by 49 and counts, while 200 against
            // 152 does not.
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))}) > threshold) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace

class SkinTests : public QObject {
    Q_OBJECT

  private slots:
    // A FIFO (or a folder) where a skin picture or its stored pixels should
    // be is no picture: the window thread never waits in open() for a
    // writer that never comes.
    void somethingOtherThanAFileIsNoPicture() {
        tavrinex::testing::TempFolder folder;
        const std::filesystem::path fifo = folder / "Main.png";
        // The test means nothing without the FIFO, so a failure to make it ends the test here.
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        const std::filesystem::path picture = folder / "Face.png";
        // This one is a readable picture whose stored pixels are the FIFO made next. It must still
        // load, which shows that an unusable pixels file does not cost the window its picture. The
        // pixel values do not matter, as only isNull() is checked.
        QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(picture.string()));
        QCOMPARE(::mkfifo((picture.string() + ".pixels").c_str(), 0600), 0);
        std::filesystem::create_directory(folder / "Folder.png");
        for (const std::filesystem::path& file : {fifo, folder / "Folder.png", picture}) {
            // The load runs on its own thread so that this one can give up on it. The launch
            // policy must be given: a deferred task would run only inside get(), and a load that
            // blocks would then hang the test with no time limit.
            auto loading =
                std::async(std::launch::async, [&] { return tavrinex::ui::loadSkinPicture(file); });
            // The 20 seconds are an upper limit for a slow machine; a load that finishes goes on
            // at once.
            if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                // A future from std::async waits for its task when destroyed, so returning while
                // the load hangs would hang the test as well. Opening the writing end lets a
                // reader stuck in open() go on. Either FIFO may be the one in the way, so both are
                // tried; where no reader waits, the non-blocking open fails at once and close()
                // just gets −1.
                for (const std::string& name : {fifo.string(), picture.string() + ".pixels"}) {
                    ::close(::open(name.c_str(), O_WRONLY | O_NONBLOCK));
                }
                QFAIL(qPrintable("waits on " + QString::fromStdString(file.string())));
            }
            // The FIFO and the folder must give a null picture, and Face.png must not: for it the
            // right side is false, so isNull() has to be false too.
            QCOMPARE(loading.get().isNull(), file != picture);
        }
    }

    void layoutNamesEveryControl_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("main window") << "Main.ini"
                                     << "BUTTONINFO" << mainImageButtons() + mainPlacedControls();
        QTest::newRow("arrow frames") << "Main.ini"
                                      << "BUTTONINFO2" << arrowFrameKeys();
        // All pages go in together, since only the presence of the names matters here.
        // CONTROL_MASK is added by hand because it is in no page list: it lies under the page's
        // controls and would fail their overlap test.
        QTest::newRow("composite editor")
            << "Composite.ini"
            << "BUTTONINFO"
            << kCompositeCommon + kCompositeKeyPage + kCompositeMacroPage + kCompositeMediaPage +
                   kCompositeFunctionPage + QStringList{"CONTROL_MASK"};
        QTest::newRow("profile manager") << "Profile.ini"
                                         << "BUTTONINFO" << kProfileControls;
    }
    void layoutNamesEveryControl() {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QStringList, keys);
        const Layout layout = readLayout(file);
        // Without this check an unreadable file would be reported as a missing name further down,
        // which hides the real cause.
        QVERIFY2(!layout.isEmpty(), qPrintable("cannot read " + file));
        // Main and Mask name the background and the mask, which other tests here open through
        // these same entries.
        for (const QString& name : {QStringLiteral("Main"), QStringLiteral("Mask")}) {
            QVERIFY2(!layout["SCREEN"].value(name).isEmpty(), qPrintable(file + " has no " + name));
        }
        for (const QString& key : keys) {
            // Read as the windows read it.
            const QString value = QString::fromStdString(tavrinex::platform::iniReadString(
                (kSkins + file).toStdString(), section.toStdString(), key.toStdString(), "", 260));
            // The file has now been read in two ways: readLayout served the checks above, and the
            // windows' own reader gives this value. A key that only one of them understands
            // therefore still shows up as lacking here.
            QVERIFY2(!value.isEmpty(), qPrintable(file + " [" + section + "] lacks " + key));
            const QRect rect = parseRect(value);
            // Beyond the four numbers, this demands a width and height of at least 1, so a control
            // without any area fails.
            QVERIFY2(rect.isValid(), qPrintable(key + " = " + value));
        }
    }

    void mainWindowLinkIsAWebAddress() {
        const QString link = readLayout("Main.ini")["SCREEN"].value("Link");
        QVERIFY2(link.startsWith("https://") || link.startsWith("http://"), qPrintable(link));
    }

    void rectanglesLieInsideTheirPicture_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("picture");
        QTest::newRow("main window") << "Main.ini"
                                     << "BUTTONINFO"
                                     << "main_normal.jpg";
        QTest::newRow("arrow frames") << "Main.ini"
                                      << "BUTTONINFO2"
                                      << "Arrow.jpg";
        QTest::newRow("composite editor") << "Composite.ini"
                                          << "BUTTONINFO"
                                          << "key_normal.jpg";
        QTest::newRow("profile manager") << "Profile.ini"
                                         << "BUTTONINFO"
                                         << "Profile_normal.jpg";
    }
    // Two pictures set the limits: the window's background for where a control stands, and the
    // face picture for where its pixels come from. The shift of one pixel between them means that
    // a control at x 0 or y 0 fails, as its source would begin at −1.
    void rectanglesLieInsideTheirPicture() {
        QFETCH(QString, file);
        QFETCH(QString, section);
        QFETCH(QString, picture);
        const Layout layout = readLayout(file);
        const QRect window(QPoint(0, 0), imageSize(layout["SCREEN"].value("Main")));
        const QRect source(QPoint(0, 0), imageSize(picture));
        // An unreadable picture gives an empty rectangle, which would make every control below
        // look misplaced; failing here points to the picture instead.
        QVERIFY(!window.isEmpty() && !source.isEmpty());
        // Arrow frames give a source point; the indicator's size is its own.
        const QSize arrow = rectOf(layout, "LEFT_ARROW").size();
        const Section entries = layout.value(section);
        // A missing section would leave the loop with nothing to do and the test would pass
        // without checking anything.
        QVERIFY(!entries.isEmpty());
        // The loop goes over what the file holds, not over the name lists above, so an entry that
        // no list mentions is checked as well.
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            QRect rect = parseRect(entry.value());
            QVERIFY2(rect.isValid(), qPrintable(entry.key() + " = " + entry.value()));
            if (section == "BUTTONINFO2") {
                // Only the position of an arrow frame is used, so its own width and height are
                // replaced by those of the indicator. The window check is left out for it because
                // the position lies in Arrow.jpg and not in the window.
                rect.setSize(arrow);
            } else {
                // Reaching the edge is fine: in a window 100 pixels wide, x 90 with width 10
                // covers 90 to 99 and fits, while x 91 does not.
                QVERIFY2(window.contains(rect), qPrintable(entry.key() + " leaves the window"));
            }
            // A control at (x, y) shows the picture from (x − 1, y − 1).
            QVERIFY2(source.contains(rect.translated(-1, -1)),
                     qPrintable(entry.key() + " reaches past " + picture));
        }
    }

    void picturesLoad_data() {
        QTest::addColumn<QString>("name");
        QStringList names{"main_normal.jpg", "main_over.jpg", "main_down.jpg", "main_disable.jpg",
                          "Arrow.jpg"};
        // These are 0.bmp to 11.bmp and jdt1.bmp to jdt10.bmp, the same numbers that
        // bitmapsHaveTheSizeOfTheirControl shares out among the sliders and the busy picture.
        names << numbered("%1.bmp", 0, 11) << numbered("jdt%1.bmp", 1, 10);
        for (const char* name :
             {"dengup",  "dengdown",   "leftup",  "leftdown", "rightup", "rightdown",
              "upup",    "updown",     "downup",  "downdown", "kuosan",  "kuosandown",
              "julong",  "julongdown", "sjsup",   "sjsdown",  "hong",    "huang",
              "lv",      "lan",        "hongok",  "huangok",  "lvok",    "lanok",
              "user1up", "user1down",  "user2up", "user2down"}) {
            names << QString::fromLatin1(name) + ".bmp";
        }
        // Five sets in three states give 15 names. The disabled state is listed apart below
        // because only macro and macro2 have one.
        for (const char* set : {"key", "macro", "macro2", "media", "function"}) {
            for (const char* state : {"normal", "over", "down"}) {
                names << QStringLiteral("%1_%2.jpg").arg(set, state);
            }
        }
        names << "macro_disable.jpg"
              << "macro2_disable.jpg"
              << "Profile_normal.jpg"
              << "Profile_over.jpg"
              << "Profile_down.jpg"
              << "icon128.png"
              << "icon141.png"
              << "icon142.png";
        // The backgrounds and masks are taken from the layout files, so a picture renamed there is
        // followed here without a change.
        for (const char* layout : {"Main.ini", "Composite.ini", "Profile.ini"}) {
            const Section screen = readLayout(layout).value("SCREEN");
            names << screen.value("Main") << screen.value("Mask");
        }
        for (const QString& name : names) {
            // Each picture is a row of its own, so one that fails does not keep the others from
            // being tested. QTest copies the row's name, so the temporary text may go.
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void picturesLoad() {
        QFETCH(QString, name);
        // An entry missing from SCREEN arrives here as an empty name, and without a message of its
        // own the failure would name nothing.
        QVERIFY2(!name.isEmpty(), "a layout file names no picture");
        QImage image;
        QVERIFY2(image.load(kSkins + name), qPrintable(name));
        QVERIFY(!image.isNull());
    }

    void statePicturesHaveTheBackgroundSize_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("main window")
            << "Main.ini"
            << QStringList{"main_normal.jpg",     "main_over.jpg",         "main_down.jpg",
                           "main_disable.jpg",    "main_normal_abnt2.jpg", "main_over_abnt2.jpg",
                           "main_down_abnt2.jpg", "main_disable_abnt2.jpg"};
        // The list starts with the two disabled pictures, as the loops below build only the
        // normal, over and down states.
        QStringList composite{"macro_disable.jpg", "macro2_disable.jpg"};
        for (const char* set : {"key", "macro", "macro2", "media", "function"}) {
            for (const char* state : {"normal", "over", "down"}) {
                composite << QStringLiteral("%1_%2.jpg").arg(set, state);
            }
        }
        QTest::newRow("composite editor") << "Composite.ini" << composite;
        QTest::newRow("profile manager")
            << "Profile.ini"
            << QStringList{"Profile_normal.jpg", "Profile_over.jpg", "Profile_down.jpg"};
    }
    void statePicturesHaveTheBackgroundSize() {
        QFETCH(QString, file);
        QFETCH(QStringList, pictures);
        const Section screen = readLayout(file).value("SCREEN");
        const QSize background = imageSize(screen.value("Main"));
        // An unreadable background has size 0×0, and so has an unreadable state picture. Without
        // this check the two would compare as equal and pass.
        QVERIFY(!background.isEmpty());
        // The mask is laid over the background pixel for pixel, and maskIsPureBlackAndWhite looks
        // up control positions in it, so it must share its size.
        QCOMPARE(imageSize(screen.value("Mask")), background);
        for (const QString& picture : pictures) {
            // One rectangle from the layout cuts a control out of any of the state pictures, which
            // works only if they all have the same measure.
            QVERIFY2(imageSize(picture) == background, qPrintable(picture));
        }
    }

    // These three rows also serve storedShapeIsTheMasks, so a window added here is tested there
    // too.
    void maskIsPureBlackAndWhite_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("main window") << "Main.ini";
        QTest::newRow("composite editor") << "Composite.ini";
        QTest::newRow("profile manager") << "Profile.ini";
    }
    // White is what gets cut from the window and black is what stays. The test first rules out
    // other colours, then looks at the outline and at the controls.
    void maskIsPureBlackAndWhite() {
        QFETCH(QString, file);
        const Layout layout = readLayout(file);
        const QImage mask =
            QImage(kSkins + layout["SCREEN"].value("Mask")).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!mask.isNull());
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                // RGB32 keeps a filled alpha byte on top, so it is masked off: black would
                // otherwise read as 0xFF000000 and not as 0.
                const QRgb pixel = mask.pixel(x, y) & 0xFFFFFF;
                if (pixel != 0 && pixel != 0xFFFFFF) {
                    QFAIL(qPrintable(QStringLiteral("mask pixel (%1, %2) is %3")
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel, 6, 16, QLatin1Char('0'))));
                }
            }
        }
        // A rounded outline: the corners are cut, and no control is.
        QCOMPARE(mask.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
        // The first and the last pixel stand for the four corners of the outline.
        QCOMPARE(mask.pixel(mask.width() - 1, mask.height() - 1) & 0xFFFFFF, 0xFFFFFFu);
        const Section controls = layout.value("BUTTONINFO");
        for (auto entry = controls.begin(); entry != controls.end(); ++entry) {
            const QRect rect = parseRect(entry.value());
            // An entry of exactly 1,1,1,1 is a single pixel beside the top left corner, where the
            // outline may be cut, so it is left out of the check.
            if (rect == QRect(1, 1, 1, 1)) {
                continue;
            }
            // QRect's right and bottom still belong to the control: x 10 with width 5 has its
            // right at 14. All four points tested are therefore pixels the control covers.
            for (const QPoint corner :
                 {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
                QVERIFY2((mask.pixel(corner) & 0xFFFFFF) == 0,
                         qPrintable(entry.key() + " is cut by the outline"));
            }
        }
    }

    // The window shape stored beside each mask is the mask's own: a start
    // reads it instead of scanning the picture.
    void storedShapeIsTheMasks_data() { maskIsPureBlackAndWhite_data(); }
    // The mask is read once as bytes. Those bytes give the hash that the stored shape is decoded
    // with, and also the picture that is scanned afresh; the two lists of rectangles must then
    // agree.
    void storedShapeIsTheMasks() {
        QFETCH(QString, file);
        const QString maskName = readLayout(file)["SCREEN"].value("Mask");
        QFile maskFile(kSkins + maskName);
        // The last part after a dot is replaced, so a mask named shape.bmp would have its
        // rectangles in shape.rects. Stored pixels are named differently: there the ending is
        // added after the picture's own.
        QFile rectsFile(kSkins + maskName.section(QLatin1Char('.'), 0, -2) + ".rects");
        QVERIFY(maskFile.open(QIODevice::ReadOnly));
        QVERIFY(rectsFile.open(QIODevice::ReadOnly));
        const QByteArray maskBytes = maskFile.readAll();
        const QByteArray rectsBytes = rectsFile.readAll();
        // The span only points into the byte array and does not own it, so the arrays must be
        // named variables that live until the decoding is done.
        const auto bytes = [](const QByteArray& data) {
            return std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                             static_cast<std::size_t>(data.size()));
        };
        // The hash covers the mask file's bytes and not its pixels, so saving the mask again in
        // another way calls for a new shape file even if it looks the same.
        const auto stored = tavrinex::platform::decodeMaskShape(
            bytes(rectsBytes), tavrinex::platform::maskFileHash(bytes(maskBytes)));
        QVERIFY(stored.has_value());
        const QImage mask = QImage::fromData(maskBytes).convertToFormat(QImage::Format_RGB32);
        // The rectangles mean something only for a picture of the size they were made from, so the
        // stored size is compared as well.
        QCOMPARE(QSize(int(stored->width), int(stored->height)), mask.size());
        // Both lengths are turned from bytes into 32-bit pixels by dividing by 4. The last
        // argument is the distance from one row to the next: a row of 400 bytes gives 100.
        const auto scanned = tavrinex::platform::maskRectangles(
            std::span(reinterpret_cast<const std::uint32_t*>(mask.constBits()),
                      static_cast<std::size_t>(mask.sizeInBytes()) / 4),
            mask.width(), mask.height(), static_cast<std::size_t>(mask.bytesPerLine()) / 4);
        // Two empty lists would be equal, so the scan must have found something before the
        // comparison below proves anything.
        QVERIFY(!scanned.empty());
        QVERIFY(stored->rects == scanned);
    }

    // The main window's faces stored as pixels are exactly what decoding
    // their JPEG gives, and are tied to that JPEG's bytes.
    void storedPixelsAreTheDecodedFaces_data() {
        QTest::addColumn<QString>("file");
        for (const char* face :
             {"main_back.jpg", "main_normal.jpg", "main_over.jpg", "main_down.jpg",
              "main_disable.jpg", "main_normal_abnt2.jpg", "main_over_abnt2.jpg",
              "main_down_abnt2.jpg", "main_disable_abnt2.jpg"}) {
            // Nine faces at two scales make 18 rows, each with a pixels file of its own.
            for (int scale : {1, 2}) {
                const QString name = tavrinex::ui::scaledSkinName(face, scale);
                QTest::newRow(qPrintable(name)) << name;
            }
        }
    }
    void storedPixelsAreTheDecodedFaces() {
        QFETCH(QString, file);
        QFile picture(kSkins + file);
        // The ending is added to the full name, giving main_normal.jpg.pixels, so the picture's
        // own ending stays part of it.
        QFile stored(kSkins + file + ".pixels");
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray pictureBytes = picture.readAll();
        const QByteArray storedBytes = stored.readAll();
        // The format matters, because QImage's comparison treats pictures of different formats as
        // different. The decoded face is therefore brought to RGB32, which the unpacked one has to
        // have as well.
        const QImage decoded = QImage::fromData(pictureBytes).convertToFormat(QImage::Format_RGB32);
        const QImage unpacked = tavrinex::ui::decodeSkinPixels(storedBytes, pictureBytes);
        QVERIFY(!unpacked.isNull());
        // No tolerance is given here, unlike in the tests that compare two drawings: storing the
        // pixels must lose nothing.
        QVERIFY(unpacked == decoded);
        // Another picture's bytes (one byte changed): not believed.
        QByteArray changed = pictureBytes;
        // Flipping the lowest bit of the middle byte is sure to change it and leaves the length as
        // it was, so a check of the picture's size alone would not be enough to pass. The array is
        // a copy, and pictureBytes stays whole.
        changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
        QVERIFY(tavrinex::ui::decodeSkinPixels(storedBytes, changed).isNull());
    }

    // A damaged pixels file is never shown: the face is decoded instead.
    void damagedStoredPixelsAreRefused() {
        QFile picture(kSkins + "main_normal.jpg");
        QFile stored(kSkins + "main_normal.jpg.pixels");
        QVERIFY(picture.open(QIODevice::ReadOnly));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray pictureBytes = picture.readAll();
        const QByteArray good = stored.readAll();
        // The undamaged file has to be accepted first; otherwise the refusals below could come
        // from something other than the damage.
        QVERIFY(!tavrinex::ui::decodeSkinPixels(good, pictureBytes).isNull());
        // Each call starts from a fresh copy of the good file, so a case has exactly one changed
        // byte and the cases do not add up.
        const auto changedAt = [&](qsizetype at, char value) {
            QByteArray bytes = good;
            bytes[at] = value;
            return bytes;
        };
        // Each entry spoils one thing: the length, the header or the data after it. The bytes at 4
        // and 20 are raised by one so that they are sure to differ from what was there. These
        // offsets depend on the order of the header's fields and have to follow if that changes.
        const struct {
            const char* name;
            QByteArray bytes;
        } damaged[] = {
            {"truncated", good.left(good.size() - 1)},
            {"header only", good.left(tavrinex::ui::kSkinPixelsHeaderSize)},
            {"wrong magic", changedAt(0, 'X')},
            {"wider than stored", changedAt(4, char(good[4] + 1))},
            {"block size wrong", changedAt(20, char(good[20] + 1))},
            {"block damaged", changedAt(tavrinex::ui::kSkinPixelsHeaderSize, char(0xFF))},
        };
        for (const auto& file : damaged) {
            // The picture's bytes are the right ones in each case, so a refusal can only come from
            // the stored file.
            QVERIFY2(tavrinex::ui::decodeSkinPixels(file.bytes, pictureBytes).isNull(), file.name);
        }
    }

    // Every image button of the main window shows, at its place, its own part
    // of the face (a button at (x, y) shows the picture from (x − 1, y − 1)),
    // and a hovered, pressed or marked key looks different from a normal one;
    // G6–G9, never in use, look the same (out of use) in every picture.
    void keysShowTheirFaceInEveryLook() {
        const Layout layout = readLayout("Main.ini");
        const QImage background(kSkins + layout["SCREEN"].value("Main"));
        const QImage normal(kSkins + "main_normal.jpg");
        const QImage over(kSkins + "main_over.jpg");
        const QImage down(kSkins + "main_down.jpg");
        const QImage marked(kSkins + "main_disable.jpg");
        // Only the keys, G1 to G9 and FN are compared, not all of mainImageButtons; Apply is
        // looked at separately at the end.
        QStringList keys = keyButtonKeys() + numbered("FUNC_G%1", 1, 9);
        keys << "KEY_FN";
        const QStringList neverInUse = numbered("FUNC_G%1", 6, 9);
        for (const QString& key : keys) {
            const QRect rect = rectOf(layout, key);
            const QRect source = rect.translated(-1, -1);
            const QImage face = normal.copy(source);
            // For a key at (50, 60) the face comes from (49, 59) in main_normal.jpg and is
            // compared with the background at (50, 60). A face drawn one pixel off, or another
            // key's face, raises the mean; the limit of 3.0 leaves room for JPEG's rounding.
            QVERIFY2(meanDifference(face, background.copy(rect)) < 3.0,
                     qPrintable(key + " shows a displaced face"));
            const bool fixed = neverInUse.contains(key);
            // Each look is compared with the normal face only. Two looks that resemble each other,
            // such as over and down, are not held against one another.
            for (const QImage* look : {&over, &down, &marked}) {
                const double difference = meanDifference(look->copy(source), face);
                // The two limits leave a gap on purpose: a mean of 2.5 is too much for a key that
                // must stay the same and too little for one that must change, so it fails either
                // way.
                QVERIFY2(fixed ? difference < 1.0 : difference > 4.0,
                         qPrintable(key + (fixed ? " changes its look"
                                                 : " looks the same in two states")));
            }
        }
        // Apply is disabled while nothing is pending: a look of its own.
        const QRect apply = rectOf(layout, "CONTROL2_APPLY").translated(-1, -1);
        // The disabled look of Apply comes from main_disable.jpg, the same picture that gives the
        // other keys their marked look.
        QVERIFY(meanDifference(marked.copy(apply), normal.copy(apply)) > 4.0);
    }

    // Every picture a window shows comes at 2× too, under Qt's "@2x" name:
    // twice the pixels each way, the same picture (made smaller it is the
    // 1× one), and no 2× picture without its 1× one. The masks give the
    // windows' shapes in layout pixels and the icons are drawn at 256
    // pixels, so neither has a 2× file.
    void everyPictureComesAtDoubleScale_data() {
        QTest::addColumn<QString>("name");
        const QStringList pictures =
            QDir(kSkins).entryList({"*.jpg", "*.bmp"}, QDir::Files, QDir::Name);
        // This counts the names before the filter below, so the 2× pictures and masks are
        // included. It stops an empty or half-made folder from passing with no rows.
        QVERIFY(pictures.size() > 100);
        for (const QString& name : pictures) {
            if (!name.contains("@2x") && !name.contains("_mask.")) {
                QTest::newRow(qPrintable(name)) << name;
            }
        }
    }
    void everyPictureComesAtDoubleScale() {
        QFETCH(QString, name);
        const QImage single(kSkins + name);
        // The 2× name is built by the windows' own helper, so the test and the program cannot
        // disagree about it.
        const QImage twice(kSkins + tavrinex::ui::scaledSkinName(name, 2));
        QVERIFY(!single.isNull());
        QVERIFY2(!twice.isNull(), qPrintable(name + " has no 2x picture"));
        // size() counts real pixels and takes no notice of the ratio of 2 that Qt gives such a
        // picture, so the factor shows up here.
        QCOMPARE(twice.size(), single.size() * 2);
        const QImage smaller =
            twice.scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Tile by tile, so that one control drawn wrong stands out.
        const int tile = 24;
        // The worst tile counts, because a mean over the whole picture would hide a local fault:
        // one tile off by 40 among 100 that match gives a mean of only 0.4.
        double worst = 0;
        for (int y = 0; y < single.height(); y += tile) {
            for (int x = 0; x < single.width(); x += tile) {
                // Tiles at the right and bottom edges are cut to the picture. At a width of 100
                // the last one starts at 96 and is 4 wide, so no area outside the picture enters
                // the mean.
                const QRect area = QRect(x, y, tile, tile) & single.rect();
                const double d = meanDifference(smaller.copy(area), single.copy(area));
                worst = std::max(worst, d);
            }
        }
        // The limit is generous because scaling smooths edges that the 1× picture draws sharply.
        // On failure the message gives the worst mean found.
        QVERIFY2(worst < 20.0, qPrintable(QString::number(worst)));
    }
    void noDoubleScalePictureWithoutItsSinglePicture() {
        for (const QString& name : QDir(kSkins).entryList({"*@2x.*"}, QDir::Files)) {
            QVERIFY2(QFile::exists(kSkins + QString(name).remove("@2x")), qPrintable(name));
        }
    }

    // The main window's state pictures with the ABNT2 legends differ from
    // the US ones on the keys whose legends ABNT2 changes and on the page
    // plate's word, and nowhere else.
    void abnt2PicturesChangeOnlyTheirKeys_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("scale");
        for (const char* face :
             {"main_normal.jpg", "main_over.jpg", "main_down.jpg", "main_disable.jpg"}) {
            for (int scale : {1, 2}) {
                QTest::newRow(qPrintable(tavrinex::ui::scaledSkinName(face, scale)))
                    << QString(face) << scale;
            }
        }
    }
    // Works in two steps. First each key's area is compared, which must differ or stay the same
    // depending on its slot. Then the changed areas are painted over in both pictures and the rest
    // must match, which covers the space between the keys as well.
    void abnt2PicturesChangeOnlyTheirKeys() {
        QFETCH(QString, face);
        QFETCH(int, scale);
        // ' " · 1–6 and = with their AltGr characters · the dead acute and
        // grave · [ { ª · ] } º · Ç · the dead tilde and circumflex · \ |
        // left of Z · ; : · / ? ° · the keypad's comma · AltGr.
        const std::set<int> changed{0x29, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x0D, 0x1A,
                                    0x1B, 0x2B, 0x27, 0x28, 0x56, 0x35, 0x73, 0x53, 0xB8};
        const QString abnt2 =
            tavrinex::ui::legendPictureName(face, tavrinex::ui::KeyLegends::Abnt2);
        // The pictures are not const because they are painted on at the end, after the comparisons
        // that need them whole.
        QImage us(kSkins + tavrinex::ui::scaledSkinName(face, scale));
        QImage br(kSkins + tavrinex::ui::scaledSkinName(abnt2, scale));
        QVERIFY(!us.isNull() && !br.isNull());
        QCOMPARE(br.size(), us.size());
        const Layout layout = readLayout("Main.ini");
        // Turns a layout rectangle into pixels of the face picture: everything is multiplied by
        // the scale, and the shift of one layout pixel grows with it. At scale 2, 10,20,30,40
        // becomes 18,38,60,80.
        const auto inPicture = [scale](const QRect& r) {
            return QRect(r.topLeft() * scale, r.size() * scale).translated(-scale, -scale);
        };
        std::vector<QRect> blanks;
        for (const auto& button : tavrinex::model::keyButtonTable()) {
            const int slot = tavrinex::model::slotFromKeyCode(button.keyCode);
            const QString key =
                QStringLiteral("KEY_%1").arg(slot, 3, 16, QLatin1Char('0')).toUpper();
            const QRect cap = inPicture(rectOf(layout, key));
            // The threshold of 48 keeps JPEG noise out, so that a key which should stay the same
            // can be held to exactly zero differing pixels below.
            const int differing = pixelsDiffering(us.copy(cap), br.copy(cap), 48);
            if (changed.count(slot) != 0) {
                // The least number of differing pixels grows with the area: 2 at scale 1 and 8 at
                // scale 2.
                QVERIFY2(differing >= 2 * scale * scale, qPrintable(key + " keeps its US legend"));
                // With the JPEG blocks that reach into it.
                blanks.push_back(cap.adjusted(-16 * scale, -16 * scale, 16 * scale, 16 * scale));
            } else {
                QVERIFY2(differing == 0, qPrintable(key + " changed"));
            }
        }
        // The page plate reads "PÁG." in them: they are the Portuguese
        // window's pictures.
        const QRect plate = inPicture(rectOf(layout, "FLIP_0"));
        QVERIFY2(pixelsDiffering(us.copy(plate), br.copy(plate), 48) >= 2 * scale * scale,
                 "the page plate keeps its English word");
        // The margin is 16 layout pixels on each side, so 32 real ones at scale 2. The area may
        // reach past the picture's edge, where painting is simply clipped.
        blanks.push_back(plate.adjusted(-16 * scale, -16 * scale, 16 * scale, 16 * scale));
        // Nothing else changed. (Qt reads a "@2x" picture with the device
        // pixel ratio 2; the blanks are in its pixels.)
        us.setDevicePixelRatio(1);
        // With a ratio of 2 the painter would scale its coordinates, and a blank meant for pixel
        // (10, 10) would land at (20, 20).
        br.setDevicePixelRatio(1);
        QPainter blankUs(&us);
        QPainter blankBr(&br);
        for (const QRect& blank : blanks) {
            // Both pictures get the same black in the same places, so these areas add nothing to
            // the difference measured below.
            blankUs.fillRect(blank, Qt::black);
            blankBr.fillRect(blank, Qt::black);
        }
        // Both painters must let go of their pictures before these are read again.
        blankUs.end();
        blankBr.end();
        // The mean runs over the whole picture, so the limit has to be tiny for a small stray
        // change to be seen at all.
        QVERIFY(meanDifference(us, br) < 0.01);
    }

    void mainWindowButtonsDoNotOverlap() {
        const Layout layout = readLayout("Main.ini");
        QStringList keys = mainImageButtons();
        keys << "LEFT_ARROW"
             << "RIGHT_ARROW";
        // The arrow indicators are drawn over their page buttons.
        const QString overlap =
            firstOverlap(layout, keys, {{"LEFT_ARROW", "FLIP_1"}, {"RIGHT_ARROW", "FLIP_2"}});
        QVERIFY2(overlap.isEmpty(), qPrintable(overlap + " overlap"));
        // The pairs let through above are held to a stricter rule instead: the indicator must lie
        // wholly inside its page button and not just partly over it.
        QVERIFY(rectOf(layout, "FLIP_1").contains(rectOf(layout, "LEFT_ARROW")));
        QVERIFY(rectOf(layout, "FLIP_2").contains(rectOf(layout, "RIGHT_ARROW")));
    }

    void lightingControlsOfOneEffectDoNotOverlap_data() {
        QTest::addColumn<int>("code");
        for (int code = 1; code <= 20; ++code) {
            // Code 19 gets no row, and no branch of lightingControlsFor names it either.
            if (code != 19) {
                QTest::newRow(qPrintable(QStringLiteral("effect %1").arg(code))) << code;
            }
        }
    }
    void lightingControlsOfOneEffectDoNotOverlap() {
        QFETCH(int, code);
        const Layout layout = readLayout("Main.ini");
        const QStringList keys = lightingControlsFor(code);
        // First the effect's own controls are compared with each other, then with the window's
        // buttons. The effect's list has no button in it, as firstOverlapBetween needs.
        QString overlap = firstOverlap(layout, keys);
        QVERIFY2(overlap.isEmpty(), qPrintable(overlap + " overlap"));
        // Nor do they cover any button of the window.
        overlap = firstOverlapBetween(layout, keys, mainImageButtons());
        QVERIFY2(overlap.isEmpty(), qPrintable(overlap + " overlap"));
    }

    void editorPageControlsDoNotOverlap_data() {
        QTest::addColumn<QStringList>("page");
        QTest::newRow("single key") << kCompositeKeyPage;
        QTest::newRow("macro") << kCompositeMacroPage;
        QTest::newRow("multimedia") << kCompositeMediaPage;
        QTest::newRow("function key") << kCompositeFunctionPage;
    }
    void editorPageControlsDoNotOverlap() {
        QFETCH(QStringList, page);
        const Layout layout = readLayout("Composite.ini");
        // One page at a time is joined to the common controls, because that is the set that shows
        // together.
        const QString overlap = firstOverlap(layout, kCompositeCommon + page);
        QVERIFY2(overlap.isEmpty(), qPrintable(overlap + " overlap"));
        // The page picture lies under the page's controls.
        const QRect panel = rectOf(layout, "CONTROL_MASK");
        // Only the page's own controls have to lie on the panel. The common ones stay in place
        // when the page changes and may stand outside it.
        for (const QString& key : page) {
            QVERIFY2(panel.contains(rectOf(layout, key)), qPrintable(key + " is off the page"));
        }
    }

    void profileManagerControlsDoNotOverlap() {
        const QString overlap = firstOverlap(readLayout("Profile.ini"), kProfileControls);
        QVERIFY2(overlap.isEmpty(), qPrintable(overlap + " overlap"));
    }

    // Pictures and sliders take the size of their bitmap, so each bitmap has
    // the size of the place its control is given.
    void bitmapsHaveTheSizeOfTheirControl_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("bitmaps");
        // Each slider has six bitmaps of its own, 0 to 5 for brightness and 6 to 11 for speed.
        QTest::newRow("brightness") << "CONTROL_LightSlider" << numbered("%1.bmp", 0, 5);
        QTest::newRow("speed") << "CONTROL_SpeedSlider" << numbered("%1.bmp", 6, 11);
        QTest::newRow("toggle") << "CONTROL_DengStaPic"
                                << QStringList{"dengup.bmp", "dengdown.bmp"};
        const QStringList first{"leftup.bmp", "leftdown.bmp", "upup.bmp",
                                "updown.bmp", "kuosan.bmp",   "kuosandown.bmp"};
        const QStringList second{"rightup.bmp",  "rightdown.bmp", "downup.bmp",
                                 "downdown.bmp", "julong.bmp",    "julongdown.bmp"};
        // The suffixes are the three sets that lightingControlsFor chooses from. They share the
        // same bitmaps, so the three places must all have the same size.
        for (const char* suffix : {"", "2", "3"}) {
            QTest::newRow(qPrintable(QStringLiteral("first direction%1").arg(suffix)))
                << QStringLiteral("CONTROL_BLFXLStaPic%1").arg(suffix) << first;
            QTest::newRow(qPrintable(QStringLiteral("second direction%1").arg(suffix)))
                << QStringLiteral("CONTROL_BLFXRStaPic%1").arg(suffix) << second;
        }
        // The same two bitmaps serve both places, so CONTROL_FYSJSStaPic and CONTROL_HXsjsStaPic
        // cannot be given different sizes.
        const QStringList multi{"sjsup.bmp", "sjsdown.bmp"};
        QTest::newRow("multicolour A") << "CONTROL_FYSJSStaPic" << multi;
        QTest::newRow("multicolour B") << "CONTROL_HXsjsStaPic" << multi;
        QTest::newRow("red") << "CONTROL_HONGPIC" << QStringList{"hong.bmp", "hongok.bmp"};
        QTest::newRow("yellow") << "CONTROL_HUANGPIC" << QStringList{"huang.bmp", "huangok.bmp"};
        QTest::newRow("green") << "CONTROL_LVPIC" << QStringList{"lv.bmp", "lvok.bmp"};
        QTest::newRow("blue") << "CONTROL_LANPIC" << QStringList{"lan.bmp", "lanok.bmp"};
        QTest::newRow("brush") << "CONTROL_USERgjStaPic1"
                               << QStringList{"user1up.bmp", "user1down.bmp"};
        QTest::newRow("base colour")
            << "CONTROL_USERgjStaPic2" << QStringList{"user2up.bmp", "user2down.bmp"};
        QTest::newRow("busy") << "CONTROL_JDTStatic" << numbered("jdt%1.bmp", 1, 10);
    }
    void bitmapsHaveTheSizeOfTheirControl() {
        QFETCH(QString, key);
        QFETCH(QStringList, bitmaps);
        const QSize size = rectOf(readLayout("Main.ini"), key).size();
        for (const QString& bitmap : bitmaps) {
            // The size must match exactly, as a smaller bitmap would leave part of its place empty
            // and a larger one would reach over its neighbours.
            QVERIFY2(imageSize(bitmap) == size, qPrintable(bitmap + " does not fit " + key));
        }
    }
};

int main(int argc, char** argv) {
    // This comes before the application object is made, so that the private home is in place when
    // Qt starts up.
    tavrinex::testing::usePrivateHome();
    QGuiApplication app(argc, argv);
    SkinTests t;
    // The result is the number of failed tests, so the program ends with 0 only if none failed.
    return QTest::qExec(&t, argc, argv);
}

#include "skins_test.moc"
