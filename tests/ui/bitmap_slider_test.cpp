/*
 * Drives a CBitmapSlider in a shown window with synthetic mouse, key and wheel events and compares
 * its position and its reports with worked-out values. A new window, slider and spy are built
 * before every test function and dropped after it, so a test starts at position 0 in the range 0–5
 * with an empty record. The two data-driven conversion tests call the free functions directly, and
 * the pixels used in the mouse tests follow from the same arithmetic on the 60-pixel face.
 */
#include <QApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "support/private_home.h"
#include "ui/controls/bitmap_slider.h"

using tavrinex::ui::CBitmapSlider;

namespace {

// Given to the slider's constructor and expected back as the first value of every report.
constexpr int kSliderId = 1178;

}  // namespace

class BitmapSliderTest : public QObject {
    Q_OBJECT

  private:
    // A brightness-like slider: 60×20 face, positions 0–5, page step 10,
    // in a shown window.
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as its child, so it dangles from cleanup until the next init assigns a new
    // one.
    CBitmapSlider* slider_ = nullptr;
    std::unique_ptr<QSignalSpy> reports_;

    // The (id, position) pairs reported so far.
    QList<QPair<int, int>> reported() const {
        // The spy is itself a list with one argument list per emission, so the pairs come out in
        // the order they were reported.
        QList<QPair<int, int>> pairs;
        for (const QList<QVariant>& report : *reports_) {
            pairs.append({report.at(0).toInt(), report.at(1).toInt()});
        }
        return pairs;
    }

    // Sends one wheel event straight to the middle of the 60×20 face. The delta is a vertical
    // angle in eighths of a degree, so 120 is one notch of an ordinary wheel.
    void wheel(int delta) {
        const QPointF at(30, 10);
        QWheelEvent event(at, slider_->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider_, &event);
    }

  private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        window_->resize(200, 100);
        slider_ = new CBitmapSlider(kSliderId, window_.get());
        QPixmap face(60, 20);
        face.fill(Qt::darkGray);
        // The picture also gives the slider its 60×20 size, on which the pixel numbers of the
        // mouse tests rest.
        slider_->setPicture(face);
        slider_->setRange(0, 5);
        // The page is wider than the whole range, so a page key has to be stopped at an end.
        slider_->setPage(10);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Created after the set-up calls, so that nothing they might emit is counted.
        reports_ = std::make_unique<QSignalSpy>(slider_, &CBitmapSlider::positionReported);
    }

    void cleanup() {
        // The spy goes before the slider it watches, which is destroyed with the window.
        reports_.reset();
        window_.reset();
    }

    void pixelToPosition_data() {
        QTest::addColumn<int>("pixel");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("position");
        // (20 + 10) / 60 * 5 = 2.5
        QTest::newRow("offset then truncate") << 20 << 0 << 5 << 60 << false << 2;
        // (0 + 10) / 60 * 5 = 0.83 is cut to 0.
        QTest::newRow("left edge") << 0 << 0 << 5 << 60 << false << 0;
        // (50 + 10) / 60 * 5 = 5, so the last position is reached ten pixels before the right
        // edge.
        QTest::newRow("offset reaches the end early") << 50 << 0 << 5 << 60 << false << 5;
        // (−20) / 60 * 5 = −1.67 is cut towards zero, not down.
        QTest::newRow("left of the slider") << -30 << 0 << 5 << 60 << false << -1;
        // (40 + 10) / 100 * 10 = 5, and the minimum of 10 is added afterwards.
        QTest::newRow("range not at zero") << 40 << 10 << 20 << 100 << false << 15;
        // 20 / 60 * 5 = 1.67 is cut to 1; with the horizontal offset it would be 2.
        QTest::newRow("vertical has no offset") << 20 << 0 << 5 << 60 << true << 1;
        QTest::newRow("empty range") << 20 << 3 << 3 << 60 << false << 3;
        // The length is the divisor, so 0 needs an answer of its own: the minimum.
        QTest::newRow("empty slider") << 20 << 0 << 5 << 0 << false << 0;
    }
    void pixelToPosition() {
        // QFETCH finds a column by the variable's name, so names and types have to match those
        // added in the data function.
        QFETCH(int, pixel);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, length);
        QFETCH(bool, vertical);
        QFETCH(int, position);
        QCOMPARE(tavrinex::ui::sliderPositionFromPixel(pixel, minimum, maximum, length, vertical),
                 position);
    }

    void positionToPixel_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("pixel");
        // 2 / 5 * 60 = 24. This direction adds no offset, yet 24 leads back to 2, since (24 + 10)
        // / 60 * 5 = 2.83 is cut.
        QTest::newRow("inside") << 2 << 0 << 5 << 60 << 24;
        QTest::newRow("truncated") << 1 << 0 << 7 << 60 << 8;  // 8.57
        // The end maps to the length itself, one past the last pixel, 59.
        QTest::newRow("end") << 5 << 0 << 5 << 60 << 60;
        QTest::newRow("range not at zero") << 15 << 10 << 20 << 100 << 50;
        // The span of 0 would be the divisor here; the expected answer is pixel 0.
        QTest::newRow("empty range") << 3 << 3 << 3 << 60 << 0;
    }
    void positionToPixel() {
        QFETCH(int, position);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, length);
        QFETCH(int, pixel);
        QCOMPARE(tavrinex::ui::sliderPixelFromPosition(position, minimum, maximum, length), pixel);
    }

    void pictureSizesTheSliderInPlace() {
        // Moved first, to show that setPicture changes the size and leaves the place alone.
        slider_->move(30, 40);
        QPixmap face(80, 16);
        face.fill(Qt::red);
        slider_->setPicture(face);
        QCOMPARE(slider_->geometry(), QRect(30, 40, 80, 16));
        // (79, 15) is the bottom right pixel of the new face, so red there shows that the picture
        // reaches the far corner.
        QCOMPARE(slider_->grab().toImage().pixelColor(79, 15), QColor(Qt::red));

        // A later change shows the new face but keeps the size.
        QPixmap small(10, 10);
        small.fill(Qt::blue);
        slider_->changePicture(small);
        QCOMPARE(slider_->size(), QSize(80, 16));
        QCOMPARE(slider_->grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
    }

    void pressMovesAndReleaseAlwaysReports() {
        // Pixel 20 gives 2.5, cut to 2. That is a move from 0, so the press reports, and the
        // release then reports 2 again without a move.
        QTest::mousePress(slider_, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        QCOMPARE(slider_->position(), 2);
        QVERIFY(slider_->isDragging());
        QVERIFY(slider_->hasFocusMark());
        QTest::mouseRelease(slider_, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
        QVERIFY(!slider_->isDragging());
        QCOMPARE(reported(), (QList<QPair<int, int>>{{kSliderId, 2}, {kSliderId, 2}}));
    }

    void pressOnThePositionsPixelReportsOnlyOnRelease() {
        slider_->setPos(2);  // pixel 24
        // Position 2 lies exactly on this pixel, so the press has nothing to move and stays
        // silent. The count of 0 also shows that setPos reported nothing.
        QTest::mousePress(slider_, Qt::LeftButton, Qt::NoModifier, QPoint(24, 10));
        QCOMPARE(reports_->count(), 0);
        QTest::mouseRelease(slider_, Qt::LeftButton, Qt::NoModifier, QPoint(24, 10));
        QCOMPARE(reported(), (QList<QPair<int, int>>{{kSliderId, 2}}));
    }

    void dragFollowsThePointerWithinTheRange() {
        QTest::mouseMove(slider_, QPoint(50, 10));  // not dragging: nothing
        QCOMPARE(reports_->count(), 0);

        // Position 0 sits at pixel 0: the press itself moves nothing.
        QTest::mousePress(slider_, Qt::LeftButton, Qt::NoModifier, QPoint(0, 10));
        QTest::mouseMove(slider_, QPoint(38, 10));  // (38 + 10) / 60 * 5 = 4
        // (500 + 10) / 60 * 5 = 42.5 is held at 5.
        QTest::mouseMove(slider_, QPoint(500, 10));
        // (−100 + 10) / 60 * 5 = −7.5 is held at 0. The release at the same point then repeats the
        // 0 as the fourth report.
        QTest::mouseMove(slider_, QPoint(-100, 10));
        QTest::mouseRelease(slider_, Qt::LeftButton, Qt::NoModifier, QPoint(-100, 10));
        QCOMPARE(reported(), (QList<QPair<int, int>>{
                                 {kSliderId, 4}, {kSliderId, 5}, {kSliderId, 0}, {kSliderId, 0}}));
        QCOMPARE(slider_->position(), 0);
    }

    void keysStepAndStopAtTheEnds_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("position");
        // 2 − 10 = −8 is stopped at 0.
        QTest::newRow("page up beyond the start") << 2 << int(Qt::Key_PageUp) << 0;
        // 2 + 10 = 12 is stopped at 5.
        QTest::newRow("page down beyond the end") << 2 << int(Qt::Key_PageDown) << 5;
        QTest::newRow("home") << 3 << int(Qt::Key_Home) << 0;
        QTest::newRow("end") << 3 << int(Qt::Key_End) << 5;
        QTest::newRow("right") << 2 << int(Qt::Key_Right) << 3;
        QTest::newRow("down") << 2 << int(Qt::Key_Down) << 3;
        QTest::newRow("left") << 2 << int(Qt::Key_Left) << 1;
        QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
        // A key that cannot move the slider is still expected to report once.
        QTest::newRow("right at the end") << 5 << int(Qt::Key_Right) << 5;
        QTest::newRow("left at the start") << 0 << int(Qt::Key_Left) << 0;
    }
    void keysStepAndStopAtTheEnds() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, position);
        slider_->setPos(start);
        QTest::keyClick(slider_, static_cast<Qt::Key>(key));
        QCOMPARE(slider_->position(), position);
        QCOMPARE(reported(), (QList<QPair<int, int>>{{kSliderId, position}}));
    }

    void otherKeysAreLeftAlone() {
        slider_->setPos(2);
        QTest::keyClick(slider_, Qt::Key_A);
        QTest::keyClick(slider_, Qt::Key_Space);
        QCOMPARE(slider_->position(), 2);
        QCOMPARE(reports_->count(), 0);
    }

    void wheelStepsOnlyWhileMarked() {
        slider_->setPos(2);
        wheel(-120);  // no mark yet
        QCOMPARE(reports_->count(), 0);

        slider_->setPos(2);
        // A click on the pixel of position 2 sets the mark without moving the slider.
        QTest::mousePress(slider_, Qt::LeftButton, Qt::NoModifier, QPoint(24, 10));
        QTest::mouseRelease(slider_, Qt::LeftButton, Qt::NoModifier, QPoint(24, 10));
        // Drops the report of the release, so that only wheel steps are compared below.
        reports_->clear();
        wheel(-120);  // towards the person: on
        wheel(-120);
        wheel(120);  // away: back
        QCOMPARE(reported(),
                 (QList<QPair<int, int>>{{kSliderId, 3}, {kSliderId, 4}, {kSliderId, 3}}));

        // Leaving the slider clears the mark; the wheel then scrolls past it.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(slider_, &leave);
        QVERIFY(!slider_->hasFocusMark());
        wheel(-120);
        QCOMPARE(slider_->position(), 3);
        QCOMPARE(reports_->count(), 3);
    }

    void rangeKeepsThePositionInside() {
        // 9 is above the maximum of 5 and is held there.
        slider_->setPos(9);
        QCOMPARE(slider_->position(), 5);
        // The old position 5 lies below the new range and is raised to its minimum.
        slider_->setRange(10, 20);
        QCOMPARE(slider_->position(), 10);
        slider_->setRange(8, 2);  // the smaller value is the minimum
        QCOMPARE(slider_->minimum(), 2);
        QCOMPARE(slider_->maximum(), 8);
        QCOMPARE(slider_->position(), 8);
        // setPage returns the page it replaces, here the 10 from init.
        QCOMPARE(slider_->setPage(3), 10);
        QCOMPARE(slider_->page(), 3);
        // Changes made by the program, unlike those made by mouse, key or wheel, report nothing.
        QCOMPARE(reports_->count(), 0);
    }
};

int main(int argc, char** argv) {
    // Done before the QApplication is built, so that Qt and the tested code start with it already
    // in place.
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    BitmapSliderTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "bitmap_slider_test.moc"
