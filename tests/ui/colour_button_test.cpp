#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "platform/scripted_prompts.h"
#include "support/private_home.h"
#include "ui/controls/colour_static.h"
#include "ui/controls/hyperlink.h"
#include "ui/controls/skin_colour_button.h"

using tavrinex::platform::ScriptedPrompts;
using tavrinex::ui::CSkinColorBtn;
using tavrinex::ui::kAutomaticColour;

namespace {

// Given to the button's constructor and expected back in every report.
constexpr int kButtonId = 1155;
// Colours as the program holds them: red | green << 8 | blue << 16.
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
// In the common red-first notation this number would be red, so a mixed-up byte order shows as red
// and blue swapped, while green reads the same both ways.
constexpr int kBlue = 0xFF0000;

}  // namespace

// The colour buttons of the lighting panel, the coloured labels and the link
// of the about dialog.
class ColourControlsTest : public QObject {
    Q_OBJECT

  private:
    // A 40×20 colour button with the "other" entry, in a shown window.
    std::unique_ptr<QWidget> window_;
    // The button gets only a plain pointer to this, so it has to outlive the button.
    std::unique_ptr<ScriptedPrompts> prompts_;
    CSkinColorBtn* button_ = nullptr;
    std::unique_ptr<QSignalSpy> chosen_;

    // The expected lists hold no −2, so a report under a wrong id makes the comparison fail.
    QList<int> chosenColours() const {
        QList<int> colours;
        for (const QList<QVariant>& report : *chosen_) {
            if (report.at(0).toInt() != kButtonId) {
                colours.append(-2);  // reported under a wrong id
            } else {
                colours.append(report.at(1).toInt());
            }
        }
        return colours;
    }

    // Drops the palette down and clicks one of its entries.
    void pick(const QString& entry) {
        QTest::mouseClick(button_, Qt::LeftButton);
        QVERIFY(button_->popup() != nullptr);
        // Entries are found by their object name, not by the text shown: the one labelled
        // "Automatic" is named "automatic".
        auto* target = button_->popup()->findChild<QAbstractButton*>(entry);
        QVERIFY2(target != nullptr, qPrintable(entry));
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // Coordinates are those of the button, not the window. grab() paints the button afresh, so
    // other windows on the screen do not matter.
    QColor faceAt(int x, int y) const { return button_->grab().toImage().pixelColor(x, y); }

  private slots:
    void init() {
        window_ = std::make_unique<QWidget>();
        window_->resize(200, 100);
        prompts_ = std::make_unique<ScriptedPrompts>();
        button_ = new CSkinColorBtn(kButtonId, window_.get());
        button_->setPrompts(prompts_.get());
        button_->setGeometry(10, 10, 40, 20);
        button_->enableOtherEntry(QStringLiteral("other"));
        // The row checks in the palette test count on this number.
        button_->setColumns(10);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        chosen_ = std::make_unique<QSignalSpy>(button_, &CSkinColorBtn::colourChosen);
    }

    void cleanup() {
        QVERIFY(prompts_->failures().empty());
        QVERIFY(prompts_->scriptFinished());
        // The spy goes first, then the window with the button, and last the prompts the button
        // points to.
        chosen_.reset();
        window_.reset();
        prompts_.reset();
    }

    void paletteCellIsChosenAndReported() {
        QTest::mouseClick(button_, Qt::LeftButton);
        QWidget* popup = button_->popup();
        QVERIFY(popup != nullptr && popup->isVisible());
        // Ten cells to a row.
        auto cell = [popup](int index) {
            return popup->findChild<QWidget*>(QStringLiteral("colour%1").arg(index));
        };
        QVERIFY(cell(9) != nullptr && cell(10) != nullptr);
        // Index 9 ends the first row, and index 10 starts the second, under index 0.
        QCOMPARE(cell(9)->y(), cell(0)->y());
        QCOMPARE(cell(10)->x(), cell(0)->x());
        QVERIFY(cell(10)->y() > cell(0)->y());

        // A cell's number is its index in the palette, so cell 12 is the third in the second row.
        const int expected = static_cast<int>(button_->paletteColours().at(12));
        QTest::mouseClick(static_cast<QAbstractButton*>(cell(12)), Qt::LeftButton);
        QCOMPARE(button_->colour(), expected);
        QCOMPARE(chosenColours(), QList<int>{expected});
        // The popup may go away only once events have run, so its end is waited for.
        QTRY_VERIFY(button_->popup() == nullptr);
    }

    void otherAsksTheColourDialog() {
        button_->setColour(kRed);
        // Scripted beforehand, because the dialog is asked during the click itself.
        prompts_->answerColour(0x123456);
        pick(QStringLiteral("other"));
        QCOMPARE(button_->colour(), 0x123456);
        QCOMPARE(chosenColours(), QList<int>{0x123456});
        // The dialog starts from the colour shown.
        QCOMPARE(prompts_->shown().at(0).colour, std::uint32_t{kRed});
    }

    void cancelledColourDialogKeepsTheColour() {
        button_->setColour(kRed);
        // An empty answer stands for a cancelled dialog; it must neither change the colour nor
        // report.
        prompts_->answerColour(std::nullopt);
        pick(QStringLiteral("other"));
        QCOMPARE(button_->colour(), kRed);
        QCOMPARE(chosen_->count(), 0);
    }

    void automaticEntryReportsAutomatic() {
        // Differs from the colour set next, so that the face can show which of the two is used.
        button_->setAutomaticColour(kGreen);
        button_->setColour(kBlue);
        button_->enableAutomaticEntry(QStringLiteral("Automatic"));
        pick(QStringLiteral("automatic"));
        // The report carries the marker value and not green, so the owner can tell "automatic"
        // from a green picked by hand.
        QCOMPARE(chosenColours(), QList<int>{kAutomaticColour});
        QCOMPARE(button_->colour(), kAutomaticColour);
        // What the owner takes instead, and what the face shows.
        QCOMPARE(button_->shownColour(), kGreen);
        QCOMPARE(faceAt(5, 10), QColor(0, 255, 0));
    }

    void faceShowsTheColourBesideTheDropField() {
        button_->setColour(kRed);
        QCOMPARE(faceAt(5, 10), QColor(255, 0, 0));
        // (37, 3) lies in the drop field, above the triangle.
        QCOMPARE(faceAt(37, 3), QColor(0x94, 0x92, 0x8B));
        // The triangle's corners lie at (right − 11, middle − 2),
        // (right − 5, middle − 2), (right − 8, middle + 1) of the face, which
        // reaches one pixel past the control: right 41, middle 10, so
        // (30, 8), (36, 8), (33, 11).
        QCOMPARE(faceAt(31, 8), QColor(Qt::black));
        QCOMPARE(faceAt(33, 10), QColor(Qt::black));
        // One pixel left of the corner at 30, so the triangle must not begin earlier.
        QCOMPARE(faceAt(29, 8), QColor(0x94, 0x92, 0x8B));
        // Two pixels below the tip at 11.
        QCOMPARE(faceAt(33, 13), QColor(0x94, 0x92, 0x8B));
    }

    void faceFillsNothingWithoutAColourOrWhenDisabled() {
        // The face before a colour is set serves as the reference; a disabled button must look the
        // same at this point.
        const QColor empty = faceAt(5, 10);
        QVERIFY(empty != QColor(255, 0, 0));

        button_->setColour(kRed);
        button_->setEnabled(false);
        QCOMPARE(faceAt(5, 10), empty);
    }

    void colourStaticShowsTheParentThroughItsText() {
        QWidget parent;
        parent.resize(120, 60);
        QPalette background = parent.palette();
        background.setColor(QPalette::Window, QColor(200, 0, 0));
        parent.setPalette(background);
        // Without this the parent would not be sure to paint its red, which has to show behind the
        // text.
        parent.setAutoFillBackground(true);
        auto* label = new tavrinex::ui::ColorStatic(&parent);
        // Were the label to paint a background, it would show in green.
        QPalette own = label->palette();
        own.setColor(QPalette::Window, QColor(0, 200, 0));
        label->setPalette(own);
        QCOMPARE(label->textColour(), tavrinex::lighting::Colour{0xFFFFFF});
        label->setGeometry(0, 0, 120, 60);
        QFont big = label->font();
        // Large bold letters have strokes wide enough for pixels of pure blue, not only blended
        // edges.
        big.setPixelSize(40);
        big.setBold(true);
        label->setFont(big);
        label->setText(QStringLiteral("WW"));
        label->setTextColour(kBlue);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        const QImage shown = parent.grab().toImage();
        QCOMPARE(shown.pixelColor(118, 58), QColor(200, 0, 0));
        // Where the letters fall depends on the font, so the whole picture is searched for one
        // exact match.
        bool textInBlue = false;
        for (int y = 0; y < shown.height() && !textInBlue; ++y) {
            for (int x = 0; x < shown.width() && !textInBlue; ++x) {
                textInBlue = shown.pixelColor(x, y) == QColor(0, 0, 255);
            }
        }
        QVERIFY(textInBlue);
    }

    void hyperlinkOpensItsAddressOnAClick() {
        tavrinex::ui::CHyperLink link;
        link.resize(100, 20);
        link.setText(QStringLiteral("Our web site"));
        link.setUrl(QStringLiteral("https://example.org/"));
        QStringList opened;
        // Takes the place of opening a browser and records the address.
        link.setOpener([&opened](const QString& address) { opened << address; });
        QVERIFY(link.font().underline());
        QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);

        // Pressing and sliding off is no click.
        QTest::mousePress(&link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // x = 150 lies outside the 100-pixel link, so the release does not complete a click.
        QTest::mouseRelease(&link, Qt::LeftButton, Qt::NoModifier, QPoint(150, 10));
        QVERIFY(opened.isEmpty());

        QTest::mouseClick(&link, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(opened, QStringList{QStringLiteral("https://example.org/")});
        // The link goes on showing its text and not the address it opened.
        QCOMPARE(link.text(), QStringLiteral("Our web site"));
        QVERIFY(link.isVisited());
    }
};

int main(int argc, char** argv) {
    // Comes before the QApplication, so that it is in force from the start.
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    ColourControlsTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "colour_button_test.moc"
