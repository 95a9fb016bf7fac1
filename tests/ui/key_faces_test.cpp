// What the keys of the real main window say they do: a changed key's label
// drawn over its legend while the lighting panel is closed, in the chosen
// language, and the window's list of the profile's changed keys, opened
// from the window's menu, following every change and opening the key
// editor on the key clicked.
#include <QAbstractItemView>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/app_shared.h"
#include "app/language_choice.h"
#include "app/language_texts.h"
#include "device/transport.h"
#include "lighting/lighting_device.h"
#include "lighting/panel_setting.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "support/private_home.h"
#include "ui/controls/key_face.h"
#include "ui/lighting_panel/lighting_panel.h"
#include "ui/lighting_panel/panel_controls.h"
#include "ui/main/changed_keys_dialog.h"
#include "ui/main/main_window_ids.h"
#include "ui/main/tavrinex_dlg.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

using model::KeyFunctionType;
using model::KeySymbol;

struct RecordingEditor : KeyEditor {
    std::vector<KeyEditorRequest> requests;
    std::function<void(const KeyEditorRequest&)> onRun;
    int run(const KeyEditorRequest& request) override {
        requests.push_back(request);
        if (onRun) {
            onRun(request);
        }
        return 1;
    }
    int openCount() const override { return 0; }
    void cancelIfOpen() override {}
};

constexpr int kA = 1058, kS = 1059, kD = 1060, kF = 1061, kG = 1062, kG1 = 1000, kG2 = 1001;

// Sets a key's function in a profile of the working image.
void setFunction(int profile, model::KeySlot slot, KeyFunctionType type, std::uint32_t value = 0) {
    const model::LockedImage image = model::workingImage();
    model::KeyFunctionRecord& record = image->profileBlock(profile)[slot];
    record.type = static_cast<std::uint16_t>(type);
    record.value = value;
}

// Pixels of `image` inside `area` that `match`.
int countPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& match) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += match(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

bool isAccent(QColor c) {
    return c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 70;
}
// The legends' near-white.
bool isLegend(QColor c) {
    return c.red() > 180 && c.green() > 180 && c.blue() > 180;
}

}  // namespace

class KeyFacesTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    RecordingEditor editor_;

    std::optional<KeyFace> faceOf(int controlId) { return window_->button(controlId)->keyFace(); }
    void chooseLanguage(std::uint32_t languageId, int index) {
        QCOMPARE(tavrinex::chooseLanguage(languageId), ChoiceResult::Kept);
        window_->applyLanguage(index);
    }
    // The list, opened from the window's menu as a person opens it.
    ChangedKeysDialog* openListFromMenu() {
        bool chosen = false;
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            const QString wanted =
                QString::fromStdString(GetText("MENU_CHANGED_KEYS", GetLanguageIndex()));
            for (QAction* action : menu->actions()) {
                if (action->text() == wanted) {
                    menu->setActiveAction(action);
                    chosen = true;
                }
            }
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTest::mouseClick(window_->button(id::kMenu), Qt::LeftButton);
        return chosen ? window_->changedKeysDialog() : nullptr;
    }
    static QStringList rowTexts(QTreeWidget& list, int column) {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            texts << list.topLevelItem(i)->text(column);
        }
        return texts;
    }
    static QTreeWidgetItem* rowOf(QTreeWidget& list, const QString& key) {
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (list.topLevelItem(i)->text(ChangedKeysDialog::kKeyColumn) == key) {
                return list.topLevelItem(i);
            }
        }
        return nullptr;
    }
    static void clickRow(QTreeWidget& list, QTreeWidgetItem* row) {
        QVERIFY(row != nullptr);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(row).center());
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
        device::setTransportTimings({std::chrono::milliseconds(200), std::chrono::milliseconds(1),
                                     std::chrono::milliseconds(201)});
    }

    void init() {
        editor_ = RecordingEditor{};
        openWindow();
        lighting::writePanelOpenSetting(false);
        startWindow(&editor_);
        window_->show();
        QCOMPARE(device::GetCurrentProfile(), 0);
        QCOMPARE(lighting::LoadLightingAfterAttach(), 0);
        window_->lightingPanel()->refresh();
        {
            const model::LockedImage image = model::workingImage();
            model::MacroRecord jump;
            jump.macroId = 1;
            jump.name = u"Jump";
            image->macros.push_back(jump);
        }
        setFunction(0, 0x1E, KeyFunctionType::KeyRemap, 0x030);   // A: B
        setFunction(0, 0x1F, KeyFunctionType::KeyRemap, 0x171);   // S: left button
        setFunction(0, 0x20, KeyFunctionType::Media, 6);          // D: volume up
        setFunction(0, 0x21, KeyFunctionType::PlayMacro, 1);      // F: Jump
        setFunction(0, 0x22, KeyFunctionType::Disabled);          // G
        setFunction(0, 0x100, KeyFunctionType::Media, 1);         // G1 of bank A
        setFunction(0, 0x10A, KeyFunctionType::KeyRemap, 0x01D);  // G2 of bank B
        setFunction(0, 0x105, KeyFunctionType::Disabled);         // G6, not in use
        model::refreshKeyButtons();
    }

    void cleanup() {
        window_->setKeyEditor(nullptr);
        closeWindow();
    }

    void aChangedKeyShowsWhatItDoesOverItsLegend() {
        QCOMPARE(faceOf(kA), (std::optional<KeyFace>{{"A", KeySymbol::None, "", "B"}}));
        QCOMPARE(faceOf(kS)->symbol, KeySymbol::MouseLeft);
        QCOMPARE(faceOf(kD)->symbol, KeySymbol::VolumeUp);
        QCOMPARE(faceOf(kF), (std::optional<KeyFace>{{"F", KeySymbol::None, "M", "Jump"}}));
        QCOMPARE(faceOf(kG)->symbol, KeySymbol::Disabled);
        QCOMPARE(faceOf(kG1), (std::optional<KeyFace>{{"A1", KeySymbol::PlayPause, "", ""}}));
        QVERIFY(!faceOf(kG2).has_value());   // its function is bank B's
        QVERIFY(!faceOf(1063).has_value());  // H does its own

        // Drawn: the legend is covered, the label shows in the accent.
        CPngButton* a = window_->button(kA);
        const KeyFaceLayout layout = keyFaceLayout(a->size());
        const QImage labelled = a->grab().toImage();
        a->setKeyFace(std::nullopt);
        const QImage plain = a->grab().toImage();
        a->setKeyFace(faceOf(kA).value_or(KeyFace{}));
        QVERIFY(countPixels(plain, layout.plate, isLegend) > 10);
        QCOMPARE(countPixels(labelled, layout.plate, isLegend), 0);
        QVERIFY(countPixels(labelled, layout.label, isAccent) > 10);
        QCOMPARE(countPixels(plain, layout.label, isAccent), 0);

        // Labels follow the language.
        setFunction(0, 0x1E, KeyFunctionType::KeyRemap, 0x01D);
        model::refreshKeyButtons();
        QCOMPARE(faceOf(kA)->text, QString("L Ctrl"));
        chooseLanguage(0x1046, 1);
        QCOMPARE(faceOf(kA)->text, QString("Ctrl E"));
        QCOMPARE(faceOf(kG)->symbol, KeySymbol::Disabled);
        chooseLanguage(0x0409, 0);
    }

    void theLightingPanelShowsColoursInsteadOfLabels() {
        QTest::mouseClick(window_->control(panel::kToggle), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(window_->lightingPanel()->isOpen());
        QVERIFY(!window_->keyboardMap().functionLabelsShown());
        QVERIFY(!faceOf(kA).has_value());
        QVERIFY(!faceOf(kG1).has_value());
        // An edit while it is open is shown once it closes.
        setFunction(0, 0x23, KeyFunctionType::Disabled);  // H
        model::refreshKeyButtons();
        QVERIFY(!faceOf(1063).has_value());
        QTest::mouseClick(window_->control(panel::kToggle), Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(!window_->lightingPanel()->isOpen());
        QCOMPARE(faceOf(kA)->text, QString("B"));
        QCOMPARE(faceOf(1063)->symbol, KeySymbol::Disabled);
    }

    void theListOfChangedKeysSaysWhatEachKeyDoesAndEditsTheKeyClicked() {
        ChangedKeysDialog* dialog = openListFromMenu();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        QTreeWidget& list = dialog->list();
        // In slot order, as tavrinexctl keys lists them, with its words.
        QCOMPARE(rowTexts(list, ChangedKeysDialog::kKeyColumn),
                 (QStringList{"A", "S", "D", "F", "G", "A1", "G6", "B2"}));
        QCOMPARE(rowTexts(list, ChangedKeysDialog::kFunctionColumn),
                 (QStringList{"Key: B", "Mouse: Left Button", "Media: Volume Up", "Macro: Jump",
                              "Disabled (does nothing)", "Media: Play/Pause",
                              "Disabled (does nothing)", "Key: Left Ctrl"}));
        QCOMPARE(rowTexts(list, ChangedKeysDialog::kToolColumn),
                 (QStringList{"key:B", "mouse:left", "media:6", "macro:Jump", "disable", "media:1",
                              "disable", "key:Ctrl"}));
        QCOMPARE(dialog->windowTitle(), QString("Changed keys – Profile 1"));

        // A click edits the key; what the editor changes shows at once.
        editor_.onRun = [](const KeyEditorRequest& request) {
            setFunction(0, request.slot, KeyFunctionType::Default);
            model::refreshKeyButtons();
        };
        clickRow(list, rowOf(list, "D"));
        QTRY_COMPARE(editor_.requests.size(), std::size_t{1});
        QCOMPARE(editor_.requests[0].slot, std::uint16_t{0x20});
        QCOMPARE(editor_.requests[0].buttonId, kD);
        QVERIFY(rowOf(list, "D") == nullptr);
        QVERIFY(!faceOf(kD).has_value());

        // A G key of the other bank is edited on its own slot; G6 is not in
        // use, so its row only shows.
        clickRow(list, rowOf(list, "B2"));
        QTRY_COMPARE(editor_.requests.size(), std::size_t{2});
        QCOMPARE(editor_.requests[1].slot, std::uint16_t{0x10A});
        QCOMPARE(editor_.requests[1].buttonId, kG2);
        QVERIFY(!(rowOf(list, "G6")->flags() & Qt::ItemIsEnabled));
        clickRow(list, rowOf(list, "G6"));
        QTest::qWait(20);
        QCOMPARE(editor_.requests.size(), std::size_t{2});

        // Enter on the focused row edits it too.
        list.setCurrentItem(rowOf(list, "A"));
        QTest::keyClick(&list, Qt::Key_Return);
        QTRY_COMPARE(editor_.requests.size(), std::size_t{3});
        QCOMPARE(editor_.requests[2].buttonId, kA);

        // It follows the shown profile and the language; the menu raises
        // the one list rather than opening a second.
        appShared().currentProfile.store(1);
        model::refreshKeyButtons();
        QCOMPARE(dialog->windowTitle(), QString("Changed keys – Profile 2"));
        QVERIFY(!list.isVisibleTo(dialog));
        chooseLanguage(0x1046, 1);
        QCOMPARE(dialog->windowTitle(), QString("Teclas alteradas – Perfil 2"));
        chooseLanguage(0x0409, 0);
        QCOMPARE(openListFromMenu(), dialog);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::KeyFacesTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "key_faces_test.moc"
