// A write of the whole configuration that never ended, as the real main
// window on the virtual keyboard finds it in the keyboard's write journal:
// offered at each arrival, naming the write; No leaves the keyboard and the
// entry as they are, Yes writes the journal's copy and ends the entry.
#include <QApplication>
#include <QTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/language_texts.h"
#include "app/write_journal.h"
#include "hidserv/hidserv_virtual.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/macro_editing.h"
#include "platform/scripted_prompts.h"
#include "platform/text_format.h"
#include "support/private_home.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

struct FakeEditor : KeyEditor {
    int run(const KeyEditorRequest&) override { return 1; }
    int openCount() const override { return 0; }
    void cancelIfOpen() override {}
};

using platform::MessageButtons;
using platform::PromptAnswer;

// What the keyboard's key tables and macros hold.
struct KeyboardMemory {
    std::vector<std::uint8_t> keyTables;
    std::vector<std::uint8_t> macros;
    bool operator==(const KeyboardMemory&) const = default;
};

}  // namespace

class UnfinishedWriteTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    FakeEditor editor_;

    KeyboardMemory memory() {
        return {keyboard_->area(HIDSERV_AREA_KEY_TABLES), keyboard_->area(HIDSERV_AREA_MACROS)};
    }

    // A configuration other than the delivered one, as a profile file:
    // key A disabled in all three profiles and a macro of its own. Sent to
    // the keyboard once, so that `written` is what the keyboard holds after
    // a whole write of it; the keyboard is then as delivered again.
    std::vector<std::uint8_t> otherConfiguration(KeyboardMemory& written) {
        openWindow();
        startWindow(&editor_);
        std::vector<std::uint8_t> bytes;
        {
            const model::LockedImage image = model::workingImage();
            for (int profile = 0; profile < 3; ++profile) {
                image->profileBlock(profile)[0x1E].type = 1;
            }
            model::MacroRecord macro = model::newMacro(u"Journalled", 1);
            macro.events = {{30, 0x04, 0}, {0, 0x04, 1}};
            const std::vector<model::MacroRecord> macros{macro};
            model::installMacros(*image, macros);
            bytes = model::workingImageBytes();
        }
        if (!model::MakeSnapshotAndWrite(true).ok()) {
            return {};
        }
        written = memory();
        closeWindow();
        return bytes;
    }

    // Unplugs the keyboard and plugs it in again, waiting until the window
    // has taken it in and come back (its arrival offers are made then).
    void replug() {
        keyboard_->unplug();
        QTRY_VERIFY(!window_->isVisible());
        keyboard_->plug();
        QTRY_COMPARE(window_->trayIcon().connectionIcon(), device::kIconKeyboard);
        window_->waitForDeviceWork();
        QTRY_VERIFY(window_->isVisible());
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }

    void cleanup() { closeWindow(); }

    void anUnfinishedRestoreIsOfferedUntilWrittenAgain() {
        KeyboardMemory copyOnKeyboard;
        const std::vector<std::uint8_t> copy = otherConfiguration(copyOnKeyboard);
        QVERIFY(!copy.empty());

        openWindow();  // the keyboard as delivered, no journal
        const KeyboardMemory delivered = memory();
        QVERIFY(delivered.keyTables != copyOnKeyboard.keyTables);
        QVERIFY(delivered.macros != copyOnKeyboard.macros);
        const std::string source = "/home/someone/a backup%1.fwc";
        app::WriteJournal journal = app::WriteJournal::forThisKeyboard();
        QCOMPARE(journal.begin({"restore", source, {0, 1, 2}, "", false}, copy),
                 app::JournalWrite::Written);

        // At the start: asked once, naming the backup; No changes nothing.
        prompts_->answerMessage(PromptAnswer::No);
        startWindow(&editor_);
        QTRY_VERIFY(prompts_->scriptFinished());
        window_->waitForDeviceWork();
        QCoreApplication::processEvents();
        const std::string question =
            platform::formatText(GetText("WRITE_UNFINISHED_RESTORE", GetLanguageIndex()), source);
        QCOMPARE(prompts_->messageTexts(), std::vector<std::string>{question});
        QVERIFY(question.find(source) != std::string::npos);
        QCOMPARE(prompts_->shown()[0].message.buttons, MessageButtons::YesNo);
        QVERIFY(memory() == delivered);
        QVERIFY(journal.unfinished().has_value());
        QVERIFY(journal.copy().has_value());
        QVERIFY(!window_->changesPending());

        // Back again: asked again; Yes writes the copy and ends the entry.
        window_->openWindow();
        prompts_->answerMessage(PromptAnswer::Yes);
        prompts_->answerMessage(PromptAnswer::Ok);
        replug();
        QTRY_VERIFY(prompts_->scriptFinished());
        window_->waitForDeviceWork();
        const std::vector<std::string> told = prompts_->messageTexts();
        QCOMPARE(told.size(), std::size_t{3});
        QCOMPARE(told[1], question);
        QCOMPARE(told[2], GetText("WRITE_AGAIN_DONE", GetLanguageIndex()));
        QVERIFY(memory() == copyOnKeyboard);
        QVERIFY(!journal.unfinished().has_value());
        QVERIFY(!journal.copy().has_value());
        QVERIFY(!window_->changesPending());

        // Ended: the next arrival asks nothing.
        replug();
        QCoreApplication::processEvents();
        QCOMPARE(prompts_->shown().size(), std::size_t{3});
        QVERIFY(memory() == copyOnKeyboard);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::UnfinishedWriteTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "unfinished_write_test.moc"
