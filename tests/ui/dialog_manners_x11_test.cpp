// What a Linux desktop expects of the program's windows, on a real X
// server: every message box has a title and sits over the window that
// asked; Enter in About presses OK; Tab moves a visible focus through the
// main window's image buttons; the backup and restore file dialogs say what
// they do, start in the home folder and name their filter; and a help or
// web address that no browser can open is told in a message.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "app/language_texts.h"
#include "platform/paths.h"
#include "platform/scripted_prompts.h"
#include "support/private_home.h"
#include "ui/controls/png_button.h"
#include "ui/main/about_dialog.h"
#include "ui/main/tavrinex_dlg.h"
#include "ui/prompts/qt_prompts.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"
#include "x_server.h"

namespace {

std::string skipReason;

bool typeKey(const char* key) {
    return tavrinex::testing::x11::run({"xdotool", "key", "--delay", "0", key});
}

// Whether the widget's picture holds the focus mark's accent colour.
bool showsFocusMark(QWidget& widget) {
    const QImage picture = widget.grab().toImage();
    for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixelColor(x, 2) == QColor(0xff, 0x8a, 0x1f)) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace tavrinex::ui {
namespace {

struct NoEditor : KeyEditor {
    int run(const KeyEditorRequest&) override { return 0; }
    int openCount() const override { return 0; }
    void cancelIfOpen() override {}
};

}  // namespace

class DialogMannersX11Test : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    NoEditor editor_;

  private slots:
    void initTestCase() {
        if (!skipReason.empty()) {
            QSKIP(skipReason.c_str());
        }
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }

    void init() {
        openWindow();
        startWindow(&editor_);
        window_->openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    void cleanup() { closeWindow(); }

    void aMessageBoxHasATitleAndSitsOverTheWindowThatAsked() {
        QtPrompts prompts(window_.get());
        QString title;
        QWidget* parent = nullptr;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                title = box->windowTitle();
                parent = box->parentWidget();
                box->accept();
            }
        });
        prompts.showMessage({"text", "", platform::MessageButtons::Ok, 0, false});
        QCOMPARE(title, QString("Tavrinex"));
        QCOMPARE(parent, window_.get());
    }

    void enterInAboutPressesOk() {
        window_->showAbout();
        // The dialog deletes itself when it closes: held by a QPointer, so
        // that its end reads as null rather than as freed memory.
        QPointer<CAboutDlg> about;
        const auto shownAbout = [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<CAboutDlg*>(top); found && found->isVisible()) {
                    about = found;
                }
            }
            return about != nullptr;
        };
        QTRY_VERIFY(shownAbout());
        // Without a window manager nothing activates a new window by
        // itself, and X refuses the focus until the window is mapped.
        QTRY_VERIFY((about->activateWindow(), about->isActiveWindow()));
        QVERIFY(!about->windowTitle().isEmpty());
        QVERIFY(typeKey("Return"));
        QTRY_VERIFY(about.isNull() || !about->isVisible());
        QVERIFY(prompts_->shown().empty());  // no browser was asked for
    }

    void tabMovesAVisibleFocusThroughTheImageButtons() {
        QWidget* last = nullptr;
        int buttons = 0;
        for (int i = 0; i < 6; ++i) {
            QVERIFY(typeKey("Tab"));
            QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                        QApplication::focusWidget() != last);
            last = QApplication::focusWidget();
            if (auto* button = qobject_cast<CPngButton*>(last)) {
                ++buttons;
                QVERIFY(showsFocusMark(*button));
            }
        }
        QVERIFY(buttons > 0);
    }

    void backupAndRestoreDialogsSayWhatTheyDo_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("titleKey");
        QTest::newRow("backup") << 32777 << "BACKUP_DIALOG_TITLE";
        QTest::newRow("restore") << 32776 << "RESTORE_DIALOG_TITLE";
    }

    void backupAndRestoreDialogsSayWhatTheyDo() {
        QFETCH(int, command);
        QFETCH(QString, titleKey);
        prompts_->answerFile(std::nullopt);
        window_->profileBar().runMenuCommand(command);
        QCOMPARE(prompts_->shown().size(), std::size_t{1});
        const platform::FileRequest& request = prompts_->shown()[0].file;
        QCOMPARE(request.title, GetText(titleKey.toStdString().c_str(), GetLanguageIndex()));
        QVERIFY(!request.title.empty());
        QCOMPARE(std::filesystem::path(request.initialName).parent_path(), platform::homeFolder());
        QVERIFY(request.filter.starts_with("Tavrinex profiles (*.fwc)|*.fwc|"));
    }

    void helpWithoutABrowserSaysSo() {
        const std::string path = std::getenv("PATH");
        setenv("PATH", "/nonexistent", 1);
        prompts_->answerMessage(platform::PromptAnswer::Ok);
        window_->openHelp();
        setenv("PATH", path.c_str(), 1);
        QCOMPARE(prompts_->shown().size(), std::size_t{1});
        const std::string shown = prompts_->shown()[0].message.text;
        QVERIFY(shown.find("index.html") != std::string::npos);
        QVERIFY(shown.starts_with("No web browser could be opened"));
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    tavrinex::testing::x11::XServer server;
    skipReason = tavrinex::testing::x11::useOwnXServer(server);
    int result = 1;
    {
        QApplication app(argc, argv);
        tavrinex::ui::DialogMannersX11Test tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    tavrinex::testing::x11::stop(server.pid);
    return result;
}

#include "dialog_manners_x11_test.moc"
