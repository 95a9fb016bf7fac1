// The windows on screens of three device pixel ratios (1, 2 and 1.5, side by
// side on one desktop of the offscreen platform), on the virtual keyboard:
// which skin pictures each reads (seen with inotify on a private copy of the
// skin folder), that the window drawn at ratio 2 is as sharp as its 2×
// pictures and sharper than its 1× pictures enlarged, that it switches when
// it moves to a screen of another ratio, and that the keys' legends follow
// the language at once.
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/app_paths.h"
#include "model/key_tables.h"
#include "picture_difference.h"
#include "support/private_home.h"
#include "support/temp_folder.h"
#include "ui/controls/bitmap_slider.h"
#include "ui/controls/key_legends.h"
#include "ui/controls/skin_picture.h"
#include "ui/editors/composite_dialog.h"
#include "ui/editors/composite_ids.h"
#include "ui/editors/profile_dialog.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

namespace fs = std::filesystem;
using tavrinex::testing::meanDifference;

// Where each screen lies on the desktop (see main()).
const QPoint kOnRatioOne(100, 100);
const QPoint kOnRatioTwo(1700, 100);
const QPoint kOnRatioOneAndAHalf(3300, 100);

// The names of the files opened in a folder since the last take().
class OpenedFiles {
  public:
    explicit OpenedFiles(const fs::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) {
            inotify_add_watch(fd_, folder.c_str(), IN_OPEN);
        }
    }
    ~OpenedFiles() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool watching() const { return fd_ >= 0; }
    std::set<std::string> take() {
        std::set<std::string> names;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    names.insert(event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

  private:
    int fd_;
};

bool anyContains(const std::set<std::string>& names, const std::string& part) {
    for (const std::string& name : names) {
        if (name.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

QString describe(const std::set<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) {
        list << QString::fromStdString(name);
    }
    return list.join(", ");
}

int buttonOfSlot(int slot) {
    for (const model::KeyButton& key : model::keyButtonTable()) {
        if (model::slotFromKeyCode(key.keyCode) == slot) {
            return key.controlId;
        }
    }
    return -1;
}

// How sharp a picture is: the root mean square of the brightness steps
// between neighbouring pixels. Enlarging a picture smoothly spreads each
// edge over more pixels in smaller steps.
double edgeSharpness(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y + 1 < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        const uchar* next = grey.constScanLine(y + 1);
        for (int x = 0; x + 1 < grey.width(); ++x) {
            const double across = line[x] - line[x + 1];
            const double down = line[x] - next[x];
            sum += across * across + down * down;
        }
    }
    return std::sqrt(sum / (2.0 * (grey.width() - 1) * (grey.height() - 1)));
}

// The rectangle of a layout rectangle in a picture of `ratio`.
QRect scaled(const QRect& layout, qreal ratio) {
    return QRectF(QPointF(layout.topLeft()) * ratio, QSizeF(layout.size()) * ratio).toRect();
}

}  // namespace

class SkinScaleTests : public QObject, private testing::MainWindowFixture {
    Q_OBJECT

    std::unique_ptr<testing::TempFolder> skins_;
    std::unique_ptr<OpenedFiles> opened_;

    // A fresh window on a private copy of the skin folder, placed at `at`
    // and started (hidden, as in the tray).
    void startWindowAt(QPoint at) {
        testing::resetForWindowTest(*keyboard_);
        const fs::path folder = skins_->path();
        appPaths().mainLayoutFile = folder / "Main.ini";
        appPaths().skinFolder = folder;
        appPaths().userColourPrefix = folder / "UserDengColor_";
        appPaths().compositeLayoutFile = folder / "Composite.ini";
        appPaths().compositeLayoutFolder = folder;
        appPaths().profileLayoutFile = folder / "Profile.ini";
        appPaths().profileLayoutFolder = folder;
        prompts_ = testing::strictPrompts();
        window_ = std::make_unique<CTavrinexDlg>(*prompts_);
        window_->setTrayAvailability([] { return true; });
        model::modelUi() = {prompts_.get(), window_.get(), window_.get()};
        window_->move(at);
        startWindow(nullptr);
    }

    // The window's key button of `slot` as drawn, and the same rectangle of
    // the state picture `face` (in the skin folder, at the window's ratio).
    std::pair<QImage, QImage> keyAndFace(int slot, const char* face, qreal ratio) {
        QWidget* key = window_->control(buttonOfSlot(slot));
        const QImage drawn = key->grab().toImage();
        const QImage picture(QString::fromStdString((skins_->path() / face).string()));
        const QRect source(key->geometry().topLeft() - QPoint(1, 1), key->size());
        return {drawn, picture.copy(scaled(source, ratio))};
    }

    const SkinImage& keyImage(int slot) {
        return window_->button(buttonOfSlot(slot))->currentImage();
    }

  private slots:
    void initTestCase() {
        keyboard_ = testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        QCOMPARE(QGuiApplication::screens().size(), 3);
        skins_ = std::make_unique<testing::TempFolder>();
        fs::copy(fs::path(TAVRINEX_BIN_DIR) / "Skins", skins_->path(), fs::copy_options::recursive);
        opened_ = std::make_unique<OpenedFiles>(skins_->path());
        QVERIFY(opened_->watching());
    }

    void cleanup() {
        if (window_) {
            window_->hide();
        }
        closeWindow();
        opened_->take();
    }

    // In the tray the window reads none of its state pictures; shown on a
    // screen of ratio 1 it reads the 1× set and nothing of the 2× pictures.
    void ratioOneReadsNothingOfTheDoubleScaleSet() {
        opened_->take();
        startWindowAt(kOnRatioOne);
        std::set<std::string> names = opened_->take();
        QVERIFY2(names.count("Main.ini") == 1, qPrintable(describe(names)));
        for (const char* face :
             {"main_normal", "main_over", "main_down", "main_disable", "Arrow", ".pixels", "@2x"}) {
            QVERIFY2(!anyContains(names, face), qPrintable("in the tray: " + describe(names)));
        }
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->waitForDeviceWork();
        QTest::qWait(100);  // the pressed look comes after the first frame
        names = opened_->take();
        for (const char* face : {"main_normal.jpg", "main_over.jpg", "main_down.jpg",
                                 "main_disable.jpg", "main_back.jpg.pixels", "Arrow.jpg"}) {
            QVERIFY2(names.count(face) == 1, qPrintable(QString(face) + ": " + describe(names)));
        }
        QVERIFY2(!anyContains(names, "@2x"), qPrintable(describe(names)));
        QVERIFY2(!anyContains(names, "_abnt2"), qPrintable(describe(names)));
        QCOMPARE(keyImage(0x1E)->devicePixelRatio(), 1.0);
        const auto [drawn, face] = keyAndFace(0x1E, "main_normal.jpg", 1);
        QVERIFY(meanDifference(drawn, face) < 1.0);
    }

    // Moved to a screen of ratio 2 the window reads the 2× set and draws it
    // pixel for pixel: its keys are as sharp as the 2× picture and sharper
    // than the 1× picture enlarged. A ratio of 1.5 keeps the 2× set (drawn
    // smaller); back on ratio 1 the window shows the 1× set again.
    void theWindowFollowsTheRatioOfItsScreen() {
        startWindowAt(kOnRatioOne);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QTest::qWait(100);
        opened_->take();

        window_->move(kOnRatioTwo);
        QTRY_COMPARE(window_->screen()->devicePixelRatio(), 2.0);
        QTRY_COMPARE(keyImage(0x1E)->devicePixelRatio(), 2.0);
        QTest::qWait(100);
        std::set<std::string> names = opened_->take();
        for (const char* face : {"main_normal@2x.jpg", "main_over@2x.jpg", "main_down@2x.jpg",
                                 "main_disable@2x.jpg", "main_back@2x.jpg", "Arrow@2x.jpg"}) {
            QVERIFY2(names.count(face) == 1, qPrintable(QString(face) + ": " + describe(names)));
        }

        const QImage window = window_->grab().toImage();
        QCOMPARE(window.size(), window_->size() * 2);
        const QImage face1(QString::fromStdString((skins_->path() / "main_normal.jpg").string()));
        const QImage face2(
            QString::fromStdString((skins_->path() / "main_normal@2x.jpg").string()));
        // The letter keys of the middle rows: legends and cap edges.
        QWidget* q = window_->control(buttonOfSlot(0x10));
        QWidget* m = window_->control(buttonOfSlot(0x32));
        const QRect letters = QRect(q->geometry().topLeft(), m->geometry().bottomRight());
        const QRect source = letters.translated(-1, -1);
        const QImage drawn = window.copy(scaled(letters, 2));
        const QImage enlarged = face1.copy(source).scaled(drawn.size(), Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation);
        const double sharp = edgeSharpness(drawn);
        const double soft = edgeSharpness(enlarged);
        QVERIFY2(sharp > 1.4 * soft, qPrintable(QStringLiteral("%1 vs %2").arg(sharp).arg(soft)));
        QVERIFY2(std::abs(sharp - edgeSharpness(face2.copy(scaled(source, 2)))) < 0.05 * sharp,
                 "not the 2× picture's sharpness");
        const auto [key, keyFace] = keyAndFace(0x1E, "main_normal@2x.jpg", 2);
        QVERIFY(meanDifference(key, keyFace) < 1.0);
        QVERIFY(meanDifference(QImage(window_->background().toImage()),
                               QImage(QString::fromStdString(
                                   (skins_->path() / "main_back@2x.jpg").string()))) < 1.0);

        opened_->take();  // the pictures this test read
        window_->move(kOnRatioOneAndAHalf);
        QTRY_COMPARE(window_->screen()->devicePixelRatio(), 1.5);
        QTest::qWait(100);
        QCOMPARE(keyImage(0x1E)->devicePixelRatio(), 2.0);
        names = opened_->take();
        QVERIFY2(!anyContains(names, "main_"), qPrintable("read again: " + describe(names)));
        QCOMPARE(window_->grab().toImage().size(), window_->size() * 1.5);
        // The 2× picture drawn smaller, smoothly: as the picture scaled down.
        QWidget* a = window_->control(buttonOfSlot(0x1E));
        const QImage smaller = a->grab().toImage();
        const QImage expected =
            face2.copy(scaled(QRect(a->geometry().topLeft() - QPoint(1, 1), a->size()), 2))
                .scaled(smaller.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY(meanDifference(smaller, expected) < 1.0);

        window_->move(kOnRatioOne);
        QTRY_COMPARE(keyImage(0x1E)->devicePixelRatio(), 1.0);
        const auto [back, backFace] = keyAndFace(0x1E, "main_normal.jpg", 1);
        QVERIFY(meanDifference(back, backFace) < 1.0);
    }

    // A lit key on a ratio 2 screen: its kept tinted face is made at the 2×
    // picture's resolution and looks as Qt's Screen blend of that picture.
    void aLitKeyAtRatioTwoIsTintedAtTheDoubleScale() {
        startWindowAt(kOnRatioTwo);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        CPngButton* a = window_->button(buttonOfSlot(0x1E));
        QVERIFY(a->setColourDisplay(QColor(0, 120, 255)));
        const QImage lit = a->grab().toImage();
        const auto [unlit, face] = keyAndFace(0x1E, "main_normal@2x.jpg", 2);
        Q_UNUSED(unlit);
        QImage expected = face.convertToFormat(QImage::Format_RGB32);
        expected.setDevicePixelRatio(2);
        {
            QPainter painter(&expected);
            QColor tint(0, 120, 255, CPngButton::kLightAlpha);
            painter.setCompositionMode(QPainter::CompositionMode_Screen);
            painter.fillRect(a->rect().adjusted(3, 3, -3, -3), tint);
        }
        // The bar along the bottom edge is the same in both; the cap's tint
        // is compared above it.
        const QRect cap = scaled(a->rect().adjusted(3, 3, -3, -12), 2);
        QVERIFY(meanDifference(lit.copy(cap), expected.copy(cap)) < 1.5);
        QVERIFY(meanDifference(lit.copy(cap), face.copy(cap)) > 10);
    }

    // The lighting panel's pictures follow the screen too: read at 2× when
    // opened on a ratio 2 screen, at 1× again on a ratio 1 screen.
    void theLightingPanelFollowsTheRatio() {
        startWindowAt(kOnRatioTwo);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->showLightingEffect(1);
        const auto* slider = window_->controlAs<CBitmapSlider>(1178);
        const auto* toggle = window_->controlAs<SkinPicture>(1167);
        QVERIFY(slider != nullptr && toggle != nullptr);
        QTRY_COMPARE(slider->picture().devicePixelRatio(), 2.0);
        QCOMPARE(toggle->pixmap().devicePixelRatio(), 2.0);
        QCOMPARE(slider->size(), slider->picture().deviceIndependentSize().toSize());
        window_->move(kOnRatioOne);
        QTRY_COMPARE(slider->picture().devicePixelRatio(), 1.0);
        QCOMPARE(toggle->pixmap().devicePixelRatio(), 1.0);
    }

    // The key legends follow the language at once: ABNT2 in Portuguese, US
    // otherwise, at the window's scale.
    void theKeyLegendsFollowTheLanguage() {
        startWindowAt(kOnRatioTwo);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QTRY_COMPARE(keyImage(0x56)->devicePixelRatio(), 2.0);
        for (int slot : {0x56, 0x73, 0x27}) {
            const auto [us, usFace] = keyAndFace(slot, "main_normal@2x.jpg", 2);
            QVERIFY(meanDifference(us, usFace) < 1.0);
        }
        opened_->take();
        window_->applyLanguage(1);
        QVERIFY(anyContains(opened_->take(), "main_normal_abnt2@2x.jpg"));
        for (int slot : {0x56, 0x73, 0x27}) {
            const auto [abnt2, abnt2Face] = keyAndFace(slot, "main_normal_abnt2@2x.jpg", 2);
            const auto [same, usFace] = keyAndFace(slot, "main_normal@2x.jpg", 2);
            QVERIFY2(meanDifference(abnt2, abnt2Face) < 1.0, qPrintable(QString::number(slot)));
            QVERIFY2(meanDifference(abnt2, usFace) > 4.0, qPrintable(QString::number(slot)));
        }
        // A key that reads the same in both keeps its look.
        const auto [a, aFace] = keyAndFace(0x1E, "main_normal@2x.jpg", 2);
        QVERIFY(meanDifference(a, aFace) < 1.0);
        window_->applyLanguage(0);
        const auto [back, backFace] = keyAndFace(0x56, "main_normal@2x.jpg", 2);
        QVERIFY(meanDifference(back, backFace) < 1.0);
    }

    // The editors opened from a window on a ratio 2 screen show on that
    // screen, with their 2× pictures.
    void theEditorsUseTheScaleOfTheirScreen() {
        startWindowAt(kOnRatioTwo);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        Tavrinex_DlgComposite editor(*window_, *prompts_);
        KeyEditorRequest request;
        request.slot = 0x1E;
        request.buttonId = buttonOfSlot(0x1E);
        opened_->take();
        QVERIFY(editor.open(request));
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.screen(), window_->screen());
        QTRY_COMPARE(editor.button(composite::kOk)->currentImage()->devicePixelRatio(), 2.0);
        QCOMPARE(editor.background().devicePixelRatio(), 2.0);
        // Read once, at the scale of the screen it opens on.
        const std::set<std::string> names = opened_->take();
        QVERIFY2(names.count("key_normal@2x.jpg") == 1, qPrintable(describe(names)));
        QVERIFY2(names.count("key_normal.jpg") == 0, qPrintable(describe(names)));
        editor.cancelIfOpen();

        CTavrinex_DlgProfile profiles(*window_, *prompts_);
        profiles.move(window_->pos());
        profiles.open();
        QVERIFY(QTest::qWaitForWindowExposed(&profiles));
        QTRY_COMPARE(profiles.button(1)->currentImage()->devicePixelRatio(), 2.0);
        profiles.onCancel();
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    // Three screens side by side: ratio 1, 2 and 1.5.
    const std::filesystem::path screens =
        std::filesystem::temp_directory_path() /
        ("tavrinex-screens-" + std::to_string(::getpid()) + ".json");
    {
        QFile file(QString::fromStdString(screens.string()));
        if (!file.open(QIODevice::WriteOnly)) {
            return 1;
        }
        file.write(R"({"screens": [
            {"name": "one", "x": 0, "y": 0, "width": 1600, "height": 1000, "dpr": 1},
            {"name": "two", "x": 1600, "y": 0, "width": 1600, "height": 1000, "dpr": 2},
            {"name": "three", "x": 3200, "y": 0, "width": 1600, "height": 1000, "dpr": 1.5}]})");
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.c_str());
    QApplication app(argc, argv);
    std::filesystem::remove(screens);
    tavrinex::ui::SkinScaleTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "skin_scale_test.moc"
