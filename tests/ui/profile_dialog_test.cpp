// The profile manager of the real main window on the virtual keyboard: the
// rows it opens with, the check box choosing the keyboard's profile, adding,
// loading and removing rows, what Apply stores and sends, and closing.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/profile_storage.h"
#include "device/command_set.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_virtual.h"
#include "model/image_file.h"
#include "model/model_ui.h"
#include "platform/scripted_prompts.h"
#include "platform/text_format.h"
#include "support/private_home.h"
#include "support/temp_folder.h"
#include "ui/editors/profile_dialog.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

using Dlg = CTavrinex_DlgProfile;

// Size of an empty profile file.
constexpr std::uintmax_t kEmptyImageSize = 32832;

// The file's size; 0 when it is missing.
std::uintmax_t sizeOf(const std::filesystem::path& file) {
    // The overload taking an error_code reports failure there instead of throwing, and its return
    // value is then the largest uintmax_t, so the result is turned into 0. An existing file of
    // zero bytes gives 0 as well, so 0 alone does not prove that a file is absent.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

std::string stored(const std::string& entry) {
    return GetProfileString(appShared().keyStore.get(), "PROFILES", entry, "<none>");
}

// The folder column shows its path with a closing slash, and the tests compare the whole text, so
// the slash belongs to the expected value.
QString userFolderText() {
    return QString::fromStdString(perUserFolder().string()) + "/";
}

}  // namespace

// Each test gets a new window and a new dialog, while the virtual keyboard is started once for the
// whole run. The tests drive the dialog through its buttons and rows, then look in three places:
// the dialog itself, the stored PROFILES entries and the keyboard's memory.
class ProfileDialogTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    // Built on the window and the prompts of the fixture, so it must be destroyed before the
    // window is closed.
    std::unique_ptr<Dlg> dialog_;

    // Rows 0 to 2 are the onboard profiles, with the row number equal to the profile number; rows
    // added through Add or Load follow from 3 on.
    CReportCtrl* rows() { return dialog_->list(); }
    void click(int controlId) { QTest::mouseClick(dialog_->button(controlId), Qt::LeftButton); }
    bool applyEnabled() { return dialog_->button(Dlg::kApply)->isEnabled(); }
    // Reads the active profile from the keyboard's own memory, not from the value the application
    // keeps. Comparing it with device::GetCurrentProfile() shows that both sides agree.
    int keyboardProfile() { return keyboard_->area(HIDSERV_AREA_SETTINGS).at(10); }
    // Changes the keyboard's memory directly, without a command, so the application cannot notice
    // by itself. Call it before the dialog opens, because opening decides which row is checked.
    void setKeyboardProfile(std::uint8_t profile) {
        keyboard_->writeArea(HIDSERV_AREA_SETTINGS, 10, &profile, 1);
        appShared().currentProfile.store(-1);  // read it afresh
    }
    // Whether the keyboard was sent a settings write since the last call.
    bool settingsWritten() {
        bool written = false;
        for (std::uint32_t i = 0; i < keyboard_->outputReportCount(); ++i) {
            std::uint8_t frame[64] = {};
            // Byte 3 of a report is the command code, and 4 is the settings write that a profile
            // switch needs. Reports for which nothing was copied are skipped.
            if (keyboard_->outputReport(i, frame, sizeof frame) > 0 && frame[3] == 4) {
                written = true;
            }
        }
        // Emptying the log makes the next call cover only later reports. A caller can therefore
        // also use this method just to discard earlier traffic.
        keyboard_->clearLog();
        return written;
    }
    // Adds a row through Load, answering the file dialog with `file`.
    void load(const std::filesystem::path& file) {
        // The answer has to be queued before the click, because the file question is asked and
        // answered while the click is being handled.
        prompts_->answerFile(file);
        click(Dlg::kLoad);
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }

    void init() {
        openWindow();
        startWindow(nullptr);
        dialog_ = std::make_unique<Dlg>(*window_, *prompts_);
        window_->setProfileManager(dialog_.get());
    }

    void cleanup() {
        // An answer left in the queue means that a question the test expected was never asked, so
        // this check covers every test without repeating it there.
        QVERIFY(prompts_->scriptFinished());
        // The window lets go of the dialog before the dialog is destroyed, and the dialog goes
        // before its window. Another order would leave one of them pointing at a destroyed object.
        window_->setProfileManager(nullptr);
        dialog_.reset();
        closeWindow();
    }

    void opensOnTheOnboardProfilesWithTheActiveOneChecked() {
        setKeyboardProfile(1);
        dialog_->open();
        QVERIFY(dialog_->isVisible());
        QCOMPARE(dialog_->openCount(), 1);
        QCOMPARE(rows()->itemCount(), 3);
        // The three onboard rows share one scratch file, so their names and folders are identical
        // and only the check tells them apart.
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(rows()->itemText(row, 1), QString("$Profile0"));
            QCOMPARE(rows()->itemText(row, 2), userFolderText());
            QCOMPARE(rows()->isItemChecked(row), row == 1);
        }
        QVERIFY(std::filesystem::is_directory(perUserFolder()));
        QVERIFY(!applyEnabled());
        QVERIFY(!dialog_->listChanged());
    }

    void applySwitchesToTheCheckedRowsProfile() {
        dialog_->open();
        QCOMPARE(keyboardProfile(), 0);
        // Checking one row unchecks the row that was checked before, so at most one profile is
        // chosen.
        rows()->setItemChecked(2, true);
        QVERIFY(!rows()->isItemChecked(0));
        QVERIFY(applyEnabled());
        QVERIFY(dialog_->listChanged());

        // Pending changes are set, and the caption below is emptied, so that the later checks can
        // only pass if Apply itself clears the one and writes the other.
        window_->setChangesPending(true);
        CPngButton* caption = window_->button(id::kProfileManager);
        caption->setText(QString());
        click(Dlg::kApply);
        QCOMPARE(keyboardProfile(), 2);
        QCOMPARE(device::GetCurrentProfile(), 2);
        QVERIFY(!applyEnabled());
        QVERIFY(!dialog_->listChanged());
        QVERIFY(!window_->changesPending());
        QCOMPARE(caption->text(), QString("$Profile0"));
        QVERIFY(dialog_->isVisible());  // Apply keeps the dialog open

        // The window switching profiles marks the row without a change to apply.
        rows()->setItemChecked(1, true);
        // Checking row 1 by hand has just marked the list as changed. This call moves the check to
        // row 0 and also clears that mark, since the keyboard already uses the profile.
        dialog_->markActiveRow(0);
        QVERIFY(rows()->isItemChecked(0));
        QVERIFY(!rows()->isItemChecked(1) && !rows()->isItemChecked(2));
        QVERIFY(!applyEnabled());
        QVERIFY(!dialog_->listChanged());
    }

    void okAppliesAndCloses() {
        dialog_->open();
        rows()->setItemChecked(1, true);
        click(Dlg::kOk);
        QCOMPARE(keyboardProfile(), 1);
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->result(), int{QDialog::Accepted});
        QCOMPARE(dialog_->openCount(), 0);
        // PROFILE00 holds the number of rows, not a path; the paths start at PROFILE01.
        QCOMPARE(stored("PROFILE00"), std::string("3"));
    }

    // The list has five rows: 0 to 2 onboard, 3 for "a" and 4 for "b". Removing row 3 moves "b" up
    // to 3, so the selection keeps its number; removing row 4 leaves no next row, so the selection
    // falls back to 3.
    void deleteMovesTheSelectionAndKeepsTheFile_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("titlesAfter");
        QTest::addColumn<int>("selectedAfter");
        const QString p = QStringLiteral("$Profile0");
        QTest::newRow("a middle row: the next one") << 3 << QStringList{p, p, p, "b"} << 3;
        QTest::newRow("the last row: the one before") << 4 << QStringList{p, p, p, "a"} << 3;
        QTest::newRow("the first row: the next one") << 0 << QStringList{p, p, "a", "b"} << 0;
        QTest::newRow("no selection: nothing") << -1 << QStringList{p, p, p, "a", "b"} << -1;
    }

    void deleteMovesTheSelectionAndKeepsTheFile() {
        QFETCH(int, selected);
        QFETCH(QStringList, titlesAfter);
        QFETCH(int, selectedAfter);
        tavrinex::testing::TempFolder folder;
        const std::filesystem::path a = folder.write("a.fwc", "A");
        const std::filesystem::path b = folder.write("b.fwc", "B");
        dialog_->open();
        load(a);
        load(b);
        // The two loads have enabled Apply. Without this reset, the case with no selection could
        // not show that Delete leaves Apply off.
        dialog_->markActiveRow(0);  // a clean list
        rows()->selectItem(selected);

        click(Dlg::kDelete);
        QStringList titles;
        for (int row = 0; row < rows()->itemCount(); ++row) {
            titles << rows()->itemText(row, 1);
        }
        QCOMPARE(titles, titlesAfter);
        QCOMPARE(rows()->selectedItem(), selectedAfter);
        QCOMPARE(applyEnabled(), selected >= 0);
        // Delete takes away rows, not files. The scratch file is checked too, because the
        // first-row case removes a row that refers to it.
        QVERIFY(std::filesystem::exists(a) && std::filesystem::exists(b));
        QVERIFY(std::filesystem::exists(model::scratchFilePath()));
    }

    void applyStoresEveryRowsPath() {
        tavrinex::testing::TempFolder folder;
        const std::filesystem::path added = folder / "new one.fwc";
        // The content is deliberately no profile image: loading the row and applying the list must
        // work without reading or rewriting the file.
        const std::filesystem::path loaded = folder.write("old.fwc", "not read");
        dialog_->open();
        prompts_->answerFile(added);
        click(Dlg::kAdd);
        load(loaded);
        QCOMPARE(rows()->itemCount(), 5);
        QCOMPARE(rows()->itemText(3, 1), QString("new one"));
        QCOMPARE(rows()->itemText(4, 2), QString::fromStdString(folder.path().string()) + "/");

        // Requests are kept in the order they were asked: 0 comes from Add, 1 from Load.
        const platform::FileRequest& add = prompts_->shown().at(0).file;
        QVERIFY(add.save);
        QVERIFY(add.overwritePrompt);
        QCOMPARE(add.defaultExtension, std::string("fwc"));
        QCOMPARE(add.filter, std::string("Tavrinex profiles (*.fwc)|*.fwc|All files (*.*)|*.*||"));
        QCOMPARE(add.title, std::string("Create a new profile file"));
        QCOMPARE(std::filesystem::path(add.initialName).parent_path(), perUserFolder());
        QVERIFY(add.initialName.find("//") == std::string::npos);
        QVERIFY(add.initialName.ends_with(".fwc"));
        const platform::FileRequest& open = prompts_->shown().at(1).file;
        QVERIFY(!open.save);
        QCOMPARE(open.initialName, perUserFolder().string() + "/*.fwc");
        QCOMPARE(open.filter, add.filter);
        QCOMPARE(open.title, std::string("Add a profile file to the list"));

        click(Dlg::kApply);
        const std::string scratch = perUserFolder().string() + "/$Profile0.fwc";
        // The count comes first, so a row is stored under its number plus one: the added file in
        // row 3 is PROFILE04, the loaded one in row 4 is PROFILE05.
        QCOMPARE(stored("PROFILE00"), std::string("5"));
        QCOMPARE(stored("PROFILE01"), scratch);
        QCOMPARE(stored("PROFILE02"), scratch);
        QCOMPARE(stored("PROFILE03"), scratch);
        QCOMPARE(stored("PROFILE04"), added.string());
        QCOMPARE(stored("PROFILE05"), loaded.string());
        QCOMPARE(folder.read(loaded), std::string("not read"));
    }

    void applyWithoutAnOnboardRowSendsNoProfile_data() {
        QTest::addColumn<int>("checked");
        QTest::addColumn<bool>("ok");
        QTest::newRow("a file row, Apply") << 3 << false;
        QTest::newRow("a file row, OK") << 3 << true;
        QTest::newRow("no row") << -1 << false;
    }

    // A file row is no profile of the keyboard: applying it is refused with
    // a message and the check goes back to the keyboard's active profile,
    // so the list never shows a profile the keyboard does not hold.
    void applyWithoutAnOnboardRowSendsNoProfile() {
        QFETCH(int, checked);
        QFETCH(bool, ok);
        tavrinex::testing::TempFolder folder;
        setKeyboardProfile(1);
        dialog_->open();
        load(folder.write("extra.fwc", ""));
        // Setting every row explicitly also covers -1, which matches no row and so leaves the
        // whole list unchecked.
        for (int row = 0; row < rows()->itemCount(); ++row) {
            rows()->setItemChecked(row, row == checked);
        }
        QVERIFY(applyEnabled());
        // Discards what opening the dialog sent, so the check after the click sees only the
        // reports of that click.
        settingsWritten();
        const std::size_t before = prompts_->shown().size();
        // Only a checked file row brings up a message. Queuing an answer for the other case would
        // leave it unused and fail in cleanup.
        if (checked >= 3) {
            prompts_->answerMessage(platform::PromptAnswer::Ok);
        }

        click(ok ? Dlg::kOk : Dlg::kApply);
        QVERIFY(!settingsWritten());
        QCOMPARE(keyboardProfile(), 1);
        QCOMPARE(device::GetCurrentProfile(), 1);
        // The list is stored even when no profile is switched: three onboard rows and the loaded
        // file make 4.
        QCOMPARE(stored("PROFILE00"), std::string("4"));
        QVERIFY(!applyEnabled());
        if (checked >= 3) {
            QCOMPARE(prompts_->shown().size(), before + 1);
            QCOMPARE(prompts_->shown().back().message.text,
                     platform::formatText(GetText("PROFILE_FILE_NOT_ONBOARD", GetLanguageIndex()),
                                          "extra"));
            QVERIFY(rows()->isItemChecked(1));
            QVERIFY(!rows()->isItemChecked(3));
            QVERIFY(dialog_->isVisible());  // OK stays open: nothing was made active
        } else {
            QCOMPARE(prompts_->shown().size(), before);
        }
    }

    // Title, column headings and button captions come from the language
    // file of the chosen language, never from the template's words.
    void theWindowSpeaksThePersonsLanguage_data() {
        QTest::addColumn<unsigned>("languageId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("captions");  // New, Open, Remove, Apply, OK, Cancel
        QTest::newRow("English") << 0x0409u << "Profiles" << QStringList{"Active", "Name", "Folder"}
                                 << QStringList{"New", "Open", "Remove", "Apply", "OK", "Cancel"};
        QTest::newRow("Portuguese")
            << 0x1046u << "Perfis" << QStringList{"Ativo", "Nome", "Pasta"}
            << QStringList{"Novo", "Abrir", "Remover", "Aplicar", "OK", "Cancelar"};
    }

    void theWindowSpeaksThePersonsLanguage() {
        QFETCH(unsigned, languageId);
        QFETCH(QString, title);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, captions);
        QCOMPARE(chooseLanguage(languageId), ChoiceResult::Kept);
        dialog_->open();
        QCOMPARE(dialog_->windowTitle(), title);
        QCOMPARE(dialog_->controlAs<QLabel>(Dlg::kTitle)->text(), title);
        QVERIFY(dialog_->controlAs<QLabel>(Dlg::kTitle)->width() > 1);  // placed by the skin
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(rows()->horizontalHeaderItem(column)->text(), headings[column]);
        }
        // The order must match the captions column of the data, since both are read with the same
        // index.
        const int ids[] = {Dlg::kAdd,   Dlg::kLoad, Dlg::kDelete,
                           Dlg::kApply, Dlg::kOk,   Dlg::kCancel};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(dialog_->button(ids[i])->text(), captions[i]);
        }
        QCOMPARE(chooseLanguage(std::nullopt), ChoiceResult::Kept);
    }

    void cancelAfterAddKeepsTheFileAndStoresNothing() {
        tavrinex::testing::TempFolder folder;
        const std::filesystem::path added = folder / "fresh.fwc";
        dialog_->open();
        // Called directly because the Apply button is disabled while the list is unchanged, and a
        // click on it would do nothing.
        dialog_->onApply();  // three rows stored
        const std::string fourth = stored("PROFILE04");
        prompts_->answerFile(added);
        click(Dlg::kAdd);
        // Add creates the file at once, without waiting for Apply, which is why it is still there
        // after Cancel.
        QCOMPARE(sizeOf(added), kEmptyImageSize);
        QVERIFY(applyEnabled());

        click(Dlg::kCancel);
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->result(), int{QDialog::Rejected});
        QCOMPARE(dialog_->openCount(), 0);
        QVERIFY(!dialog_->listChanged());
        QCOMPARE(sizeOf(added), kEmptyImageSize);
        QCOMPARE(stored("PROFILE00"), std::string("3"));
        QCOMPARE(stored("PROFILE04"), fourth);
    }

    void aCancelledFileDialogChangesNothing() {
        dialog_->open();
        // An empty optional plays the person cancelling the file dialog.
        prompts_->answerFile(std::nullopt);
        click(Dlg::kAdd);
        prompts_->answerFile(std::nullopt);
        click(Dlg::kLoad);
        QCOMPARE(prompts_->shown().size(), std::size_t{2});
        QCOMPARE(rows()->itemCount(), 3);
        QVERIFY(!applyEnabled());
        QVERIFY(!dialog_->listChanged());
    }

    void closingEmptiesTheListForTheNextOpening() {
        dialog_->open();
        dialog_->closeIfOpen();
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->openCount(), 0);
        QCOMPARE(rows()->itemCount(), 0);
        dialog_->closeIfOpen();  // closed already: nothing
        QCOMPARE(dialog_->openCount(), 0);
        // Row 1 does not exist in the emptied list; marking it must neither fail nor create a row.
        dialog_->markActiveRow(1);
        QCOMPARE(rows()->itemCount(), 0);

        dialog_->open();
        QCOMPARE(dialog_->openCount(), 1);
        QCOMPARE(rows()->itemCount(), 3);
        // Closing empties the rows only, and reopening must not add the columns a second time.
        QCOMPARE(rows()->columnCount(), 3);
        QVERIFY(!applyEnabled());
    }

    void enterKeepsTheDialogOpenAndEscapeCancels() {
        dialog_->open();
        // With another row checked, an Enter key that triggered OK or Apply would show up as
        // profile 1 on the keyboard.
        rows()->setItemChecked(1, true);
        QTest::keyClick(dialog_.get(), Qt::Key_Return);
        QTest::keyClick(dialog_.get(), Qt::Key_Enter);
        QVERIFY(dialog_->isVisible());
        QCOMPARE(dialog_->openCount(), 1);
        QCOMPARE(keyboardProfile(), 0);

        QTest::keyClick(dialog_.get(), Qt::Key_Escape);
        QVERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->openCount(), 0);
        QCOMPARE(keyboardProfile(), 0);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    // The private home is set up first, so that the application and the tests find their per-user
    // files there from the start.
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    // Declared after the application object and so destroyed before it, as widgets must not
    // outlive QApplication.
    tavrinex::ui::ProfileDialogTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "profile_dialog_test.moc"
