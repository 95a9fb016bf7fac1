// The skinned dialog base: face, outline and size from its layout file's
// pictures, moving by its background, controls by resource number, and the
// end of the process when a picture is missing.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "support/private_home.h"
#include "support/temp_folder.h"
#include "ui/controls/base_dialog.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_picture.h"
#include "ui/controls/window_drag.h"

using tavrinex::testing::TempFolder;
using namespace tavrinex::ui;

namespace {

// Tests the skinned dialog base against skins drawn on the spot. The window tests write
// plain-coloured pictures and a layout file into a temporary folder, let the dialog load them, and
// compare its size, mask and painted pixels with values that follow from the drawn geometry. A
// skin failure is observed by swapping the exit function for a recorder and sending stderr to a
// file, both of which must be in place before the dialog initialises. The region builder and the
// drag state machine are also driven directly, without a window.
constexpr QRgb kFace = 0xFF336699;

// The folder is made first because QImage::save does not create it. A failed check here marks the
// test as failed but returns only from this helper, not from the calling test.
void savePicture(const QImage& image, const std::filesystem::path& file, const char* format) {
    std::filesystem::create_directories(file.parent_path());
    QVERIFY(image.save(QString::fromStdString(file.string()), format));
}

// RGB32 pixels read back with alpha 0xFF, which is why kFace carries FF in its top byte and can be
// compared directly.
QImage facePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kFace);
    return image;
}

// White everywhere but a filled black circle of `radius` about `centre`.
QImage circleMask(QSize size, QPoint centre, int radius) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int dx = x - centre.x();
            const int dy = y - centre.y();
            // Squared distances keep this in whole numbers, and the rim counts as inside. With
            // radius 50 about (100, 60), the point (50, 60) gives 2500 and is black; (60, 20)
            // gives 1600 + 1600 = 3200 and stays white.
            if (dx * dx + dy * dy <= radius * radius) {
                image.setPixel(x, y, qRgb(0, 0, 0));
            }
        }
    }
    return image;
}

// Everything written to stderr while it lives.
class StderrCapture {
  public:
    // Points descriptor 2 at the file, so that output is caught whether it comes through stdio or
    // straight from the descriptor. The flush comes first so that text already buffered goes to
    // the real stderr and is not counted as captured.
    explicit StderrCapture(const std::filesystem::path& file) : file_(file) {
        std::fflush(stderr);
        // The copy is the only way back to the real stderr once descriptor 2 is redirected.
        saved_ = ::dup(2);
        FILE* out = std::fopen(file.c_str(), "w");
        ::dup2(::fileno(out), 2);
        // Descriptor 2 is now its own reference to the file, so closing the stream does not end
        // the capture.
        std::fclose(out);
    }
    // Puts stderr back even when a failed check leaves the test before text() is called.
    ~StderrCapture() { restore(); }
    // Ends the capture before reading: the flush in restore() must reach the file first, or the
    // tail of the output could be missing. Anything printed after this call goes to the real
    // stderr.
    std::string text() {
        restore();
        return TempFolder::read(file_);
    }

  private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            // Marks the descriptor as given back, so that the destructor does nothing when text()
            // has already restored it.
            saved_ = -1;
        }
    }
    std::filesystem::path file_;
    int saved_ = -1;
};

// Records the exit codes asked for instead of ending the test run.
std::vector<int> exitCodes;

// While it lives, an exit request becomes an entry in exitCodes and control returns to the dialog,
// so code after the request still runs. The former exit function comes back at the end of the
// scope, and the list starts empty for each recorder.
class ExitRecorder {
  public:
    ExitRecorder() {
        exitCodes.clear();
        previous_ = CBaseDialog::setExitFunction([](int code) { exitCodes.push_back(code); });
    }
    ~ExitRecorder() { CBaseDialog::setExitFunction(previous_); }

  private:
    CBaseDialog::ExitFunction previous_;
};

// A window built on the base, as the program's windows are.
class SampleDialog : public CBaseDialog {
  public:
    using CBaseDialog::CBaseDialog;
    // Counts runs of onInitDialog: repeated initDialog calls and the first show must leave it at
    // 1, and reopening after a close must bring it to 2.
    int initialisations = 0;
    bool skinLoaded = false;

  protected:
    // Keeps the base class's result where the test can read it, and passes it on unchanged so that
    // the dialog behaves as it would without this override.
    bool onInitDialog() override {
        skinLoaded = CBaseDialog::onInitDialog();
        ++initialisations;
        return skinLoaded;
    }
};

}  // namespace

// Qt Test runs these slots in the order of declaration. A slot ending in _data fills a table, and
// the slot of the same name without the ending then runs once per row.
class BaseDialogTest : public QObject {
    Q_OBJECT

  private slots:
    void faceAndSizeComeFromTheMainPicture();
    void circleMaskGivesARoundWindow();
    void storedShapeIsUsedOnlyForItsOwnMask_data();
    void storedShapeIsUsedOnlyForItsOwnMask();
    void regionHoldsExactlyTheNonWhitePixels();
    void missingPictureEndsTheProcessNamingTheFile_data();
    void missingPictureEndsTheProcessNamingTheFile();
    void draggingTheBackgroundMovesTheDialog();
    void onlyMotionFromABackgroundPressMovesTheWindow_data();
    void onlyMotionFromABackgroundPressMovesTheWindow();
    void controlsAreKeptByResourceNumber();
    void closingReleasesTheSkinAndReopeningReloadsIt();
};

// The layout names the picture without its folder, so loading it also shows that names are
// resolved beside the layout file, here in Skins, and not against the working directory.
void BaseDialogTest::faceAndSizeComeFromTheMainPicture() {
    TempFolder folder;
    savePicture(facePicture(200, 120), folder / "Skins/face.bmp", "BMP");
    const auto layoutFile = folder.write("Skins/Main.ini", "[SCREEN]\nMain=face.bmp\n");

    SampleDialog dialog(102, layoutFile);
    QCOMPARE(dialog.dialogId(), 102);
    QCOMPARE(dialog.skinFolder(), folder.path() / "Skins");
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(dialog.initDialog());
    QVERIFY(dialog.initDialog());  // runs once
    QCOMPARE(dialog.initialisations, 1);
    QVERIFY(!dialog.isLoading());
    QCOMPARE(dialog.size(), QSize(200, 120));
    // The mask defaults to the face picture, which has no white pixel.
    QCOMPARE(dialog.mask(), QRegion(0, 0, 200, 120));

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.initialisations, 1);
    // Converting to RGB32 sets the alpha to 0xFF, so only the colour decides the comparison. The
    // first and last pixels together show that the face fills the whole window.
    const QImage shown = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.pixel(0, 0), kFace);
    QCOMPARE(shown.pixel(199, 119), kFace);
}

void BaseDialogTest::circleMaskGivesARoundWindow() {
    TempFolder folder;
    savePicture(facePicture(200, 120), folder / "face.png", "PNG");
    savePicture(circleMask({200, 120}, {100, 60}, 50), folder / "mask.png", "PNG");
    const auto layoutFile = folder.write("Main.ini", "[SCREEN]\nMain=face.png\nMask=mask.png\n");

    SampleDialog dialog(102, layoutFile);
    // There is no initDialog call here: showing the dialog has to load the skin by itself.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRegion region = dialog.mask();
    QVERIFY(region.contains(QPoint(100, 60)));
    QVERIFY(region.contains(QPoint(50, 60)));
    QVERIFY(region.contains(QPoint(100, 10)));
    // Besides the four corners, (60, 20) lies within the circle's bounding square but outside the
    // circle, so a merely rectangular region would fail.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(199, 0), QPoint(0, 119), QPoint(199, 119), QPoint(60, 20)}) {
        QVERIFY2(!region.contains(corner),
                 qPrintable(QStringLiteral("(%1, %2)").arg(corner.x()).arg(corner.y())));
    }
    // The circle covers x from 50 to 150 and y from 10 to 110 with both ends included, hence 101
    // pixels each way and not 100.
    QCOMPARE(region.boundingRect(), QRect(50, 10, 101, 101));

    // The face is drawn with per-pixel alpha: opaque inside the circle,
    // transparent outside it, so that a compositor shows what lies behind
    // the corners (the mask alone cuts only the pointer there, on Wayland).
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    const QImage shown = dialog.grab().toImage();
    QCOMPARE(shown.pixel(100, 60), kFace);
    QCOMPARE(shown.pixel(50, 60), kFace);
    // Samples a coarse grid, every third column of every seventh row, and accepts only 0 or 255:
    // the painted alpha must agree with the window region, with no half-transparent rim.
    for (int y = 0; y < shown.height(); y += 7) {
        for (int x = 0; x < shown.width(); x += 3) {
            QCOMPARE(qAlpha(shown.pixel(x, y)), region.contains(QPoint(x, y)) ? 255 : 0);
        }
    }
}

void BaseDialogTest::storedShapeIsUsedOnlyForItsOwnMask_data() {
    QTest::addColumn<bool>("sameMask");
    QTest::newRow("written for this mask") << true;
    QTest::newRow("written for another mask") << false;
}

// A stored shape lies beside the mask under the same base name and carries a hash of the mask
// file. If the hash matches, the stored rectangle becomes the window's shape; otherwise the shape
// is worked out from the picture again.
void BaseDialogTest::storedShapeIsUsedOnlyForItsOwnMask() {
    QFETCH(bool, sameMask);
    TempFolder folder;
    savePicture(facePicture(200, 120), folder / "face.png", "PNG");
    savePicture(circleMask({200, 120}, {100, 60}, 50), folder / "mask.png", "PNG");
    const auto layoutFile = folder.write("Main.ini", "[SCREEN]\nMain=face.png\nMask=mask.png\n");
    QFile mask(QString::fromStdString((folder / "mask.png").string()));
    QVERIFY(mask.open(QIODevice::ReadOnly));
    // The hash covers the file's raw bytes, not the decoded pixels, so the file is read as it lies
    // on disk.
    QByteArray maskBytes = mask.readAll();
    if (!sameMask) {
        // One extra byte changes the hash while the mask on disk stays as it is, which makes the
        // stored shape look like one written for a different picture.
        maskBytes.append('x');
    }
    // A shape unlike the circle, so that the test sees where it came from.
    const tavrinex::platform::MaskShape stored{200, 120, {{10, 10, 20, 20}}};
    const std::vector<std::uint8_t> rects = tavrinex::platform::encodeMaskShape(
        stored, tavrinex::platform::maskFileHash(
                    std::span(reinterpret_cast<const std::uint8_t*>(maskBytes.constData()),
                              static_cast<std::size_t>(maskBytes.size()))));
    folder.write("mask.rects", std::string(rects.begin(), rects.end()));

    SampleDialog dialog(102, layoutFile);
    QVERIFY(dialog.initDialog());
    QCOMPARE(dialog.size(), QSize(200, 120));
    if (sameMask) {
        QCOMPARE(dialog.mask(), QRegion(10, 10, 20, 20));
    } else {
        QCOMPARE(dialog.mask().boundingRect(), QRect(50, 10, 101, 101));
    }
    // The face is there once shown, either way, inside the shape in use.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.background().size(), QSize(200, 120));
    const QPoint inside = sameMask ? QPoint(15, 15) : QPoint(100, 60);
    QCOMPARE(dialog.grab().toImage().pixel(inside), kFace);
    // Each case probes a point that only the other shape contains: (100, 60) is outside the 20 by
    // 20 square, and (15, 15) is outside the circle, since 85² + 45² = 9250 is more than 2500.
    QCOMPARE(qAlpha(dialog.grab().toImage().pixel(sameMask ? 100 : 15, sameMask ? 60 : 15)), 0);
}

void BaseDialogTest::regionHoldsExactlyTheNonWhitePixels() {
    // Rows that repeat, rows that change, runs touching both edges, holes,
    // and colours one step from white, which belong to the window.
    const char* rows[] = {
        "..........", "##..##..##", "##..##..##", "##..##..##", "#########.",
        "..........", "#.#.#.#.#.", "~~~~......", "~~~~......", "#########~",
    };
    QImage mask(10, 10, QImage::Format_RGB32);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const char c = rows[y][x];
            // The '~' pixels differ from white by one step of green. They must count as window, so
            // a tolerance in the white test would break this.
            mask.setPixel(x, y,
                          c == '.'   ? qRgb(255, 255, 255)
                          : c == '~' ? qRgb(255, 254, 255)
                                     : qRgb(0, 0, 0));
        }
    }
    // With an alpha channel only the colour counts.
    const QImage withAlpha = mask.convertToFormat(QImage::Format_ARGB32);
    for (const QImage& picture : {mask, withAlpha}) {
        const QRegion region = regionFromMask(picture);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                QCOMPARE(region.contains(QPoint(x, y)), rows[y][x] != '.');
            }
        }
        // Rows 1 to 3 have runs that touch both edges; these points just outside the picture catch
        // a run that is extended one pixel too far.
        QVERIFY(!region.contains(QPoint(10, 4)));
        QVERIFY(!region.contains(QPoint(-1, 1)));
    }
    // A null image and an all-white one must both give an empty region.
    QVERIFY(regionFromMask(QImage()).isEmpty());
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(regionFromMask(white).isEmpty());
}

void BaseDialogTest::missingPictureEndsTheProcessNamingTheFile_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("missingFile");
    QTest::newRow("background file missing") << "Main=gone.jpg\n"
                                             << "gone.jpg";
    // The face picture loads here, so the failure can come from the mask alone.
    QTest::newRow("mask file missing") << "Main=face.png\nMask=nomask.bmp\n"
                                       << "nomask.bmp";
    QTest::newRow("no [SCREEN] Main") << ""
                                      << "";
    // The named file exists but cannot be decoded as a picture, so checking for existence alone
    // would not catch it.
    QTest::newRow("not a picture") << "Main=Main.ini\n"
                                   << "Main.ini";
}

void BaseDialogTest::missingPictureEndsTheProcessNamingTheFile() {
    QFETCH(QString, screen);
    QFETCH(QString, missingFile);
    TempFolder folder;
    savePicture(facePicture(40, 30), folder / "face.png", "PNG");
    std::string layout = "[SCREEN]\n";
    layout.append(screen.toStdString());
    const auto layoutFile = folder.write("Main.ini", layout);

    // The recorder and the capture have to exist before the dialog loads its skin; without the
    // recorder a failed load would end the test run itself.
    ExitRecorder recorder;
    StderrCapture capture(folder / "stderr.txt");
    SampleDialog dialog(131, layoutFile);
    dialog.initDialog();
    const std::string printed = capture.text();

    // Since the recorder returns, loading goes on after the exit request. The single entry shows
    // that the same failure does not ask for the exit again.
    QCOMPARE(exitCodes, std::vector<int>{CBaseDialog::kSkinFailureExitCode});
    QCOMPARE(CBaseDialog::kSkinFailureExitCode, 1);
    QVERIFY(!dialog.skinLoaded);
    QVERIFY(!dialog.isLoading());
    // Exactly one newline means that the failure is told in one line.
    QCOMPARE(std::count(printed.begin(), printed.end(), '\n'), 1);
    const std::string named = (folder / missingFile.toStdString()).string();
    QVERIFY2(printed.find(named) != std::string::npos, printed.c_str());
}

void BaseDialogTest::draggingTheBackgroundMovesTheDialog() {
    TempFolder folder;
    savePicture(facePicture(200, 120), folder / "face.png", "PNG");
    const auto layoutFile = folder.write("Main.ini", "[SCREEN]\nMain=face.png\n");
    SampleDialog dialog(102, layoutFile);
    CPngButton button(&dialog);
    button.setGeometry(150, 80, 40, 30);
    dialog.move(100, 100);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Read after the window is exposed, because a window manager may place it somewhere other than
    // the position asked for.
    const QPoint start = dialog.pos();

    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&dialog, QPoint(40, 30));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(40, 30));
    // The pointer went from (10, 10) to (40, 30), so the window must have moved by exactly (30,
    // 20).
    QCOMPARE(dialog.pos(), start + QPoint(30, 20));

    // A press on a button is the button's, not a drag.
    const QPoint before = dialog.pos();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(&button, QPoint(25, 25));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(25, 25));
    QCOMPARE(dialog.pos(), before);

    // Nor is a press on a picture or a label, even when they let it through.
    SkinPicture picture(1167, &dialog);
    picture.setGeometry(10, 60, 30, 30);
    QLabel title(QStringLiteral("title"), &dialog);
    title.setGeometry(60, 60, 40, 20);
    // Children added to a window that is already visible stay hidden until they are shown
    // themselves.
    picture.show();
    title.show();
    for (QWidget* child : {static_cast<QWidget*>(&picture), static_cast<QWidget*>(&title)}) {
        QTest::mousePress(child, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(child, QPoint(35, 45));
        QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(35, 45));
        QCOMPARE(dialog.pos(), before);
    }

    // Other buttons do not drag.
    QTest::mousePress(&dialog, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseMove(&dialog, QPoint(60, 60));
    QTest::mouseRelease(&dialog, Qt::RightButton, {}, QPoint(60, 60));
    QCOMPARE(dialog.pos(), before);
}

// Each row lists pointer offsets from the press, whether the button is held at each motion, and
// the step expected for it. The three lists must have the same length, as the test walks them by
// one index.
void BaseDialogTest::onlyMotionFromABackgroundPressMovesTheWindow_data() {
    using Step = WindowDrag::Step;
    QTest::addColumn<bool>("onBackground");
    QTest::addColumn<QList<QPoint>>("pointer");  // after the press at (0, 0)
    QTest::addColumn<QList<bool>>("held");
    QTest::addColumn<QList<int>>("steps");
    // With the threshold of 10 used below, (3, 4) is still a slip, (12, 2) starts the drag and
    // (30, -8) continues it.
    QTest::addRow("a drag on the background")
        << true << QList<QPoint>{{3, 4}, {12, 2}, {30, -8}} << QList<bool>{true, true, true}
        << QList<int>{int(Step::None), int(Step::Begin), int(Step::Follow)};
    QTest::addRow("a slip under the threshold")
        << true << QList<QPoint>{{4, 5}, {-3, 6}} << QList<bool>{true, true}
        << QList<int>{int(Step::None), int(Step::None)};
    // Both offsets are far past the threshold, so only the place of the press can keep the window
    // still.
    QTest::addRow("a press on a control")
        << false << QList<QPoint>{{40, 40}, {80, 10}} << QList<bool>{true, true}
        << QList<int>{int(Step::None), int(Step::None)};
    // The release went elsewhere: the window never follows a free pointer,
    // nor a later press it did not see.
    QTest::addRow("a click whose release was lost")
        << true << QList<QPoint>{{40, 40}, {80, 80}} << QList<bool>{false, true}
        << QList<int>{int(Step::None), int(Step::None)};
    // The motion with the button up ends the drag, so the later one at (60, 0) does nothing
    // although a button is held again.
    QTest::addRow("a move whose release was lost")
        << true << QList<QPoint>{{20, 0}, {30, 0}, {60, 0}} << QList<bool>{true, false, true}
        << QList<int>{int(Step::Begin), int(Step::None), int(Step::None)};
}

// Feeds each row to a fresh WindowDrag, without real windows or events.
void BaseDialogTest::onlyMotionFromABackgroundPressMovesTheWindow() {
    QFETCH(bool, onBackground);
    QFETCH(QList<QPoint>, pointer);
    QFETCH(QList<bool>, held);
    QFETCH(QList<int>, steps);
    const QPoint press(500, 400);
    const QPoint window(480, 300);
    WindowDrag drag(10);
    drag.press(press, window, onBackground);
    for (qsizetype i = 0; i < pointer.size(); ++i) {
        const WindowDrag::Motion motion = drag.motion(press + pointer[i], held[i]);
        QCOMPARE(int(motion.step), steps[i]);
        if (motion.step != WindowDrag::Step::None) {
            // The window moves by the whole offset from the press, including the part before the
            // threshold: (12, 2) puts it at (492, 302). The point that was grabbed therefore stays
            // under the pointer.
            QCOMPARE(motion.windowPosition, window + pointer[i]);
        }
    }
    drag.end();
    QCOMPARE(drag.state(), WindowDrag::State::Idle);
}

void BaseDialogTest::controlsAreKeptByResourceNumber() {
    TempFolder folder;
    // The layout file is not written: the dialog is neither shown nor initialised here, so
    // registering controls must work without a skin.
    SampleDialog dialog(134, folder / "Composite.ini");
    auto* apply = new CPngButton(&dialog);
    auto* label = new QLabel;  // no parent yet
    dialog.registerControl(1006, apply);
    // Registering a widget without a parent makes it a child of the dialog, which then deletes it
    // along with itself.
    dialog.registerControl(1204, label);

    QCOMPARE(dialog.control(1006), apply);
    QCOMPARE(dialog.controlAs<CPngButton>(1006), apply);
    // The number is known but the widget is of another type: the typed lookup gives null and not a
    // wrongly cast pointer.
    QCOMPARE(dialog.controlAs<QLabel>(1006), nullptr);
    QCOMPARE(dialog.controlAs<QLabel>(1204), label);
    QCOMPARE(label->parentWidget(), &dialog);
    QCOMPARE(dialog.control(999), nullptr);

    auto* replacement = new CPngButton(&dialog);
    // Registering a number again replaces the earlier entry.
    dialog.registerControl(1006, replacement);
    QCOMPARE(dialog.control(1006), replacement);
    delete replacement;
    // A control deleted elsewhere reads as null, so the lookup does not hand out a dangling
    // pointer.
    QCOMPARE(dialog.control(1006), nullptr);
}

void BaseDialogTest::closingReleasesTheSkinAndReopeningReloadsIt() {
    TempFolder folder;
    savePicture(facePicture(200, 120), folder / "small.png", "PNG");
    savePicture(facePicture(260, 150), folder / "large.png", "PNG");
    const auto layoutFile = folder.write("Main.ini", "[SCREEN]\nMain=small.png\n");

    SampleDialog dialog(131, layoutFile);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(200, 120));
    // Closing through accept() must drop both pictures, which the next two checks read.
    dialog.accept();
    QVERIFY(dialog.background().isNull());
    QVERIFY(dialog.maskPicture().isNull());

    // The layout changes while the dialog is closed. The larger size can appear only if reopening
    // reads the layout and picture from disk again.
    TempFolder::writeAt(layoutFile, "[SCREEN]\nMain=large.png\n");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.initialisations, 2);
    QCOMPARE(dialog.size(), QSize(260, 150));
    QVERIFY(!dialog.background().isNull());
}

// The private home is set before the application object exists, so that anything Qt looks up under
// the home folder at start already finds the private one.
int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    BaseDialogTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "base_dialog_test.moc"
