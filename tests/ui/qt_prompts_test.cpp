/*
 * Runs Qt Test cases against the Qt side of the program's prompts: two string helpers, the message
 * box, the save dialog and the switching of Qt's own translations. The helper tests are plain
 * input and output tables. The dialog tests call a function that blocks until its dialog closes,
 * so a timer-driven script has to be set up beforehand; it fires inside the dialog's own event
 * loop, records what is on show and answers it. After the blocking call returns, the test compares
 * the answer and the recorded state, and checks that every scripted dialog appeared and no other
 * did.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "support/private_home.h"
#include "ui/prompts/qt_prompts.h"
#include "ui/prompts/qt_translations.h"

using tavrinex::platform::FileRequest;
using tavrinex::platform::MessageButtons;
using tavrinex::platform::MessageRequest;
using tavrinex::platform::PromptAnswer;
using tavrinex::ui::QtPrompts;

// Lets these types travel in a QVariant, which is how Qt Test stores table cells. The declarations
// must stand outside any namespace and ahead of the addColumn and QFETCH calls that use the types.
Q_DECLARE_METATYPE(MessageButtons)
Q_DECLARE_METATYPE(PromptAnswer)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// Handles the modal dialogs that open, in order, each with the next step.
// A step must not wait for a dialog of its own to close (queue such calls),
// or the dialogs behind it would never be seen. A dialog beyond the steps is
// noted and closed, so that a wrong question fails the test instead of
// hanging it.
class ModalScript {
  public:
    using Step = std::function<void(QWidget*)>;

    // Create the script before the call that blocks: polling starts here, and the timer then keeps
    // firing inside the dialog's nested event loop. The connection ends with timer_, a member, so
    // the captured this cannot outlive the object.
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }

    // True once the last step has been started, which does not mean its dialog has closed. With no
    // steps it is true from the beginning, and the first dialog counts as unexpected.
    bool finished() const { return next_ == steps_.size(); }
    bool sawUnexpected() const { return unexpected_; }

  private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog seen before may come back to the front when the one it
        // opened closes: it is not a new dialog.
        if (modal == nullptr || std::find(seen_.begin(), seen_.end(), modal) != seen_.end()) {
            return;
        }
        // Recorded before the step runs, so that later ticks pass over this dialog while it is
        // still open. The entry is a QPointer because it turns null when the dialog is destroyed;
        // a plain pointer could match a later dialog allocated at the same address.
        seen_.emplace_back(modal);
        if (finished()) {
            unexpected_ = true;
            QMetaObject::invokeMethod(modal, &QWidget::close, Qt::QueuedConnection);
            return;
        }
        // The index moves on before the step is called, so finished() already counts a step that
        // is still running.
        steps_[next_++](modal);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::vector<QPointer<QWidget>> seen_;
    bool unexpected_ = false;
    QTimer timer_;
};

// Queues the click for the event loop, so the calling step returns first. A direct click could
// open another dialog and wait for it inside the step.
void clickLater(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

}  // namespace

class QtPromptsTest : public QObject {
    Q_OBJECT

  private slots:
    void windowsFilterBecomesQtFilter_data() {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<QString>("qt");
        // The pattern *.* becomes *, since as a wildcard *.* would leave out names that have no
        // dot. The description already ends in its pattern, so the pattern is not added a second
        // time.
        QTest::newRow("profile files") << "(*.fwc)|*.fwc|(*.*)|*.*||"
                                       << "(*.fwc);;(*)";
        QTest::newRow("named profile files")
            << "Tavrinex profiles (*.fwc)|*.fwc|All files (*.*)|*.*||"
            << "Tavrinex profiles (*.fwc);;All files (*)";
        // Semicolons between patterns become spaces, and the pattern list is appended in brackets
        // because the description does not carry it.
        QTest::newRow("several patterns") << "Pictures|*.jpg;*.bmp||"
                                          << "Pictures (*.jpg *.bmp)";
        QTest::newRow("brackets other than the patterns") << "Profiles (new)|*.fwc||"
                                                          << "Profiles (new) (*.fwc)";
        QTest::newRow("no closing bars") << "Profiles (*.fwc)|*.fwc"
                                         << "Profiles (*.fwc)";
        QTest::newRow("description without pattern") << "All|*|Broken|"
                                                     << "All (*)";
        // An empty description ends the list, so the pair for *.b after the double bar is ignored.
        QTest::newRow("stops at the double bar") << "A|*.a||B|*.b||"
                                                 << "A (*.a)";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("bars only") << "||||"
                                   << "";
    }
    void windowsFilterBecomesQtFilter() {
        QFETCH(QString, windows);
        QFETCH(QString, qt);
        QCOMPARE(tavrinex::ui::qtFileFilter(windows.toStdString()), qt);
    }

    void defaultExtensionOnlyWhenNoneWasTyped_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("result");
        QTest::newRow("added") << "/home/u/Profile"
                               << "fwc"
                               << "/home/u/Profile.fwc";
        QTest::newRow("given with its dot") << "/home/u/Profile"
                                            << ".fwc"
                                            << "/home/u/Profile.fwc";
        QTest::newRow("own extension kept") << "/home/u/Profile.txt"
                                            << "fwc"
                                            << "/home/u/Profile.txt";
        QTest::newRow("same extension kept") << "/home/u/Profile.fwc"
                                             << "fwc"
                                             << "/home/u/Profile.fwc";
        // A final dot counts as an extension the user typed: the result is neither Profile.fwc nor
        // Profile..fwc.
        QTest::newRow("trailing dot kept") << "/home/u/Profile."
                                           << "fwc"
                                           << "/home/u/Profile.";
        QTest::newRow("dot in the folder only") << "/home/u.v/Profile"
                                                << "fwc"
                                                << "/home/u.v/Profile.fwc";
        QTest::newRow("no extension to add") << "/home/u/Profile"
                                             << ""
                                             << "/home/u/Profile";
        // A path ending in a slash has no file name to extend.
        QTest::newRow("a folder") << "/home/u/"
                                  << "fwc"
                                  << "/home/u/";
    }
    void defaultExtensionOnlyWhenNoneWasTyped() {
        QFETCH(QString, chosen);
        QFETCH(QString, extension);
        QFETCH(QString, result);
        QCOMPARE(QString::fromStdString(tavrinex::ui::withDefaultExtension(chosen.toStdString(),
                                                                           extension.toStdString())
                                            .string()),
                 result);
    }

    void messageBoxShowsTheRequestAndAnswers_data() {
        QTest::addColumn<MessageButtons>("buttons");
        // A zero-based position among the request's buttons: 1 in a yes/no box is No, 2 in a
        // yes/no/cancel box is Cancel.
        QTest::addColumn<int>("defaultButton");
        // The button clicked; NoButton presses Escape instead.
        QTest::addColumn<QMessageBox::StandardButton>("click");
        QTest::addColumn<QMessageBox::StandardButton>("expectedDefault");
        QTest::addColumn<PromptAnswer>("answer");
        QTest::newRow("yes/no, No the default, Yes clicked")
            << MessageButtons::YesNo << 1 << QMessageBox::Yes << QMessageBox::No
            << PromptAnswer::Yes;
        // Without a Cancel button, Escape answers No; the boxes that have Cancel answer Cancel.
        QTest::newRow("yes/no, escaped") << MessageButtons::YesNo << 1 << QMessageBox::NoButton
                                         << QMessageBox::No << PromptAnswer::No;
        QTest::newRow("ok/cancel, escaped")
            << MessageButtons::OkCancel << 0 << QMessageBox::NoButton << QMessageBox::Ok
            << PromptAnswer::Cancel;
        QTest::newRow("yes/no/cancel, Cancel the default, No clicked")
            << MessageButtons::YesNoCancel << 2 << QMessageBox::No << QMessageBox::Cancel
            << PromptAnswer::No;
        QTest::newRow("yes/no/cancel, escaped")
            << MessageButtons::YesNoCancel << 0 << QMessageBox::NoButton << QMessageBox::Yes
            << PromptAnswer::Cancel;
        // Position 1 lies beyond the single button, and OK is still expected as the default.
        QTest::newRow("ok only, second default asked")
            << MessageButtons::Ok << 1 << QMessageBox::Ok << QMessageBox::Ok << PromptAnswer::Ok;
    }
    void messageBoxShowsTheRequestAndAnswers() {
        QFETCH(MessageButtons, buttons);
        QFETCH(int, defaultButton);
        QFETCH(QMessageBox::StandardButton, click);
        QFETCH(QMessageBox::StandardButton, expectedDefault);
        QFETCH(PromptAnswer, answer);

        // A copy of the box's state, taken while it is open, because the checks run after
        // showMessage() has returned.
        struct Seen {
            QString caption, text;
            Qt::TextFormat format = Qt::AutoText;
            bool onTop = false;
            QMessageBox::StandardButtons buttons;
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        };
        // Stays empty if the dialog that opened was not a QMessageBox, which the has_value() check
        // below reports. It is declared before the script, whose step writes to it by reference.
        std::optional<Seen> seen;
        ModalScript script({[&seen, click](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) {
                return;
            }
            seen =
                Seen{box->windowTitle(),     box->text(),
                     box->textFormat(),      box->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                     box->standardButtons(), box->standardButton(box->defaultButton())};
            if (click == QMessageBox::NoButton) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                clickLater(box->button(click));
            }
        }});

        QtPrompts prompts;
        MessageRequest request;
        // The tags must come back unchanged and the format must be plain text, so markup in a
        // message is shown literally.
        request.text = "Delete <b>all</b> events?";
        request.caption = "Tavrinex";
        request.buttons = buttons;
        request.defaultButton = defaultButton;
        request.topmost = true;
        QCOMPARE(prompts.showMessage(request), answer);

        QVERIFY(script.finished());
        QVERIFY(!script.sawUnexpected());
        QVERIFY(seen.has_value());
        QCOMPARE(seen->caption, QStringLiteral("Tavrinex"));
        QCOMPARE(seen->text, QStringLiteral("Delete <b>all</b> events?"));
        QCOMPARE(seen->format, Qt::PlainText);
        QVERIFY(seen->onTop);
        QCOMPARE(seen->defaultButton, expectedDefault);
        const QMessageBox::StandardButtons expectedButtons =
            buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
            : buttons == MessageButtons::YesNoCancel
                ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
            : buttons == MessageButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                  : QMessageBox::StandardButtons(QMessageBox::Ok);
        // Compares the whole set, so a surplus button fails as much as a missing one.
        QCOMPARE(seen->buttons, expectedButtons);
    }

    // The extension is added before the dialog checks the name, so typing
    // the title of an existing file asks before replacing it.
    void saveDialogAddsTheExtensionBeforeAskingToReplace_data() {
        QTest::addColumn<bool>("overwritePrompt");
        QTest::newRow("asks") << true;
        QTest::newRow("does not ask") << false;
    }
    void saveDialogAddsTheExtensionBeforeAskingToReplace() {
        QFETCH(bool, overwritePrompt);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::filesystem::path root = folder.path().toStdString();
        // The temporary stream closes at the end of this statement, so old.fwc is on disk before
        // the dialog looks for it.
        std::ofstream(root / "old.fwc") << "x";

        QStringList filters;
        QString offeredName;
        bool askedToReplace = false;
        std::vector<ModalScript::Step> steps{[&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) {
                return;
            }
            filters = dialog->nameFilters();
            // value(0) gives an empty string when nothing is selected, where indexing would be out
            // of range.
            offeredName = dialog->selectedFiles().value(0);
            // Typed into the name field: selectFile() leaves the field alone
            // once it has the focus, which the dialog gives it at some point
            // after showing.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name != nullptr);
            name->setText(QStringLiteral("old"));
            // Queued because accept() may open the replace question and wait for its answer.
            // Called directly, it would keep this step running and the script could not reach the
            // question.
            QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
        }};
        // The second step exists only when a question is expected. In the other row the same
        // question would be beyond the steps and set sawUnexpected().
        if (overwritePrompt) {
            steps.push_back([&askedToReplace](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (box != nullptr && box->button(QMessageBox::Yes) != nullptr) {
                    askedToReplace = true;
                    clickLater(box->button(QMessageBox::Yes));
                }
            });
        }
        ModalScript script(std::move(steps));

        QtPrompts prompts;
        FileRequest request;
        request.save = true;
        request.defaultExtension = "fwc";
        // Given without an extension; the name offered in the dialog must already end in .fwc.
        request.initialName = (root / "New profile").string();
        request.filter = "(*.fwc)|*.fwc|(*.*)|*.*||";
        request.overwritePrompt = overwritePrompt;
        const std::optional<std::filesystem::path> chosen = prompts.chooseFile(request);

        QVERIFY(script.finished());
        QVERIFY(!script.sawUnexpected());
        QCOMPARE(filters, (QStringList{QStringLiteral("(*.fwc)"), QStringLiteral("(*)")}));
        QVERIFY2(offeredName.endsWith(QStringLiteral("/New profile.fwc")), qPrintable(offeredName));
        QCOMPARE(askedToReplace, overwritePrompt);
        QVERIFY(chosen.has_value());
        // Typing "old" must return old.fwc in the same folder, the existing file the question was
        // about.
        QCOMPARE(QString::fromStdString(chosen->string()),
                 QString::fromStdString((root / "old.fwc").string()));
    }

    // Qt's own texts follow the language; a language whose translation is
    // not installed leaves them English, never in the language before.
    void qtTextsFollowTheLanguageAndFallBackToEnglish() {
        using tavrinex::ui::QtTranslations;
        // Looks the text up anew at each call, so it shows whichever translator is installed at
        // that moment.
        const auto yes = [] { return QCoreApplication::translate("QPlatformTheme", "&Yes"); };
        QTemporaryDir folder;
        // Works on a copy in a temporary folder, because the test later deletes the file.
        const QString file = folder.filePath(QStringLiteral("qtbase_pt_BR.qm"));
        QVERIFY(QFile::copy(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_pt_BR.qm",
                            file));
        QtTranslations translations(folder.path());
        QCOMPARE(translations.use("pt_BR"), QtTranslations::Result::Installed);
        QCOMPARE(yes(), QStringLiteral("&Sim"));
        QCOMPARE(translations.use("en_US"), QtTranslations::Result::NotNeeded);
        QCOMPARE(yes(), QStringLiteral("&Yes"));
        // Portuguese is made active again first; otherwise English after the missing file would
        // not prove that the old translation was taken out.
        QCOMPARE(translations.use("pt_BR"), QtTranslations::Result::Installed);
        QVERIFY(QFile::remove(file));
        QCOMPARE(translations.use("pt_BR"), QtTranslations::Result::Missing);
        // The path looked for is reported even though no file was found there.
        QCOMPARE(translations.lastFile(), file);
        QCOMPARE(yes(), QStringLiteral("&Yes"));
        // Asking again gives the same result, so a failed attempt is not remembered as the
        // language in use.
        QCOMPARE(translations.use("pt_BR"), QtTranslations::Result::Missing);
    }
};

// The private home is set up before QApplication exists, so nothing Qt reads while starting comes
// ahead of it. Widgets need the application object, and the value from qExec() becomes the exit
// code, zero when all tests pass.
int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    QtPromptsTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "qt_prompts_test.moc"
