// The program in the person's language on the real window and the virtual
// keyboard: a Portuguese desktop session (LANGUAGE=pt_BR) shows every window
// in Portuguese, Qt's own dialogs and buttons included; choosing a language
// in the window (the globe's menu, the window's menu) switches every visible
// text at once and is kept for the next start.
#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/app_shared.h"
#include "app/language_keys.h"
#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/key_button_marks.h"
#include "platform/key_store.h"
#include "platform/text_format.h"
#include "support/private_home.h"
#include "ui/controls/skin_colour_button.h"
#include "ui/editors/composite_dialog.h"
#include "ui/editors/profile_dialog.h"
#include "ui/lighting_panel/panel_controls.h"
#include "ui/main/tavrinex_dlg.h"
#include "ui/prompts/qt_prompts.h"
#include "window_fixture.h"

namespace tavrinex::ui {
namespace {

constexpr int kEnglish = 0;
constexpr int kPortuguese = 1;
constexpr int kKeyA = 1058;  // the A key's button

// Every text of the language files as the program reads it, by language.
std::vector<std::string> languageTexts(int index) {
    std::vector<std::string> texts;
    for (const LanguageKey& key : languageKeys()) {
        switch (key.section) {
            case TextSection::Text:
                texts.push_back(GetText(key.key, index));
                break;
            case TextSection::Light:
                texts.push_back(GetLightText(key.key, index));
                break;
            case TextSection::Mode:
                texts.push_back(GetModeText(key.key, index));
                break;
        }
    }
    return texts;
}

// The texts of one language that the other language never uses (a key's
// name may be the same word as another text of the other language): one of
// them on screen shows that language.
std::set<QString> textsOnlyIn(int index) {
    std::set<QString> only;
    for (const std::string& text : languageTexts(index)) {
        only.insert(QString::fromStdString(text));
    }
    for (const std::string& text : languageTexts(1 - index)) {
        only.erase(QString::fromStdString(text));
    }
    return only;
}

// Every text a person sees on a window: its title, its labels, button
// captions and tooltips, list entries and column headings.
QStringList visibleTexts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window)) {
            continue;
        }
        texts << widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        } else if (auto* png = qobject_cast<CPngButton*>(widget)) {
            texts << png->text() << png->tooltipText();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < list->count(); ++i) {
                texts << list->itemText(i);
            }
        } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (QTableWidgetItem* heading = table->horizontalHeaderItem(column)) {
                    texts << heading->text();
                }
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

// How many of `texts` are in `only`; each one that is in `forbidden` is
// named in `wrong`.
int countLanguage(const QStringList& texts, const std::set<QString>& only,
                  const std::set<QString>& forbidden, QStringList& wrong) {
    int count = 0;
    for (const QString& text : texts) {
        count += only.count(text) > 0 ? 1 : 0;
        if (forbidden.count(text) > 0) {
            wrong << text;
        }
    }
    return count;
}

// Works through the popups and modal dialogs that open, in order, each with
// the next step; a step must not wait for its own dialog to close.
class ScreenScript {
  public:
    using Step = std::function<void(QWidget*)>;

    explicit ScreenScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }
    bool finished() const { return next_ == steps_.size(); }

  private:
    void poll() {
        QWidget* shown = QApplication::activePopupWidget();
        if (shown == nullptr) {
            shown = QApplication::activeModalWidget();
        }
        if (shown == nullptr || finished() || !shown->isVisible() ||
            std::find(seen_.begin(), seen_.end(), shown) != seen_.end()) {
            return;
        }
        seen_.emplace_back(shown);
        steps_[next_++](shown);
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::vector<QPointer<QWidget>> seen_;
    QTimer timer_;
};

// A step that clicks the menu entry reading `text` (a submenu opens).
ScreenScript::Step clickEntry(QString text) {
    return [text](QWidget* shown) {
        auto* menu = qobject_cast<QMenu*>(shown);
        QVERIFY2(menu != nullptr, "a menu opens");
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        QStringList entries;
        for (QAction* action : menu->actions()) {
            entries << action->text();
        }
        QFAIL(qPrintable("no entry \"" + text + "\" among: " + entries.join(" | ")));
    };
}

}  // namespace

class LanguageTest : public QObject, private tavrinex::testing::MainWindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<Tavrinex_DlgComposite> editor_;
    std::unique_ptr<CTavrinex_DlgProfile> manager_;

    QString text(const char* key, int index) { return QString::fromStdString(GetText(key, index)); }

    // The window as the program starts it, in the session's language, with
    // A remapped to the up arrow and the lighting panel open on the custom
    // effect (whose user modes have their default names).
    void start() {
        openWindow();
        editor_ = std::make_unique<Tavrinex_DlgComposite>(*window_, *prompts_);
        manager_ = std::make_unique<CTavrinex_DlgProfile>(*window_, *prompts_);
        window_->setProfileManager(manager_.get());
        startWindow(editor_.get());
        window_->show();
        {
            const model::LockedImage image = model::workingImage();
            model::KeyFunctionRecord& a = image->profileBlock(0)[0x1E];
            a.type = static_cast<std::uint16_t>(model::KeyFunctionType::KeyRemap);
            a.value = 0x148;  // the up arrow
            model::refreshKeyButtons();
        }
        window_->showLightingEffect(20);
        QTRY_VERIFY(window_->control(panel::kUserModeList)->isVisible());
        window_->showAbout();
        QVERIFY(window_->aboutDialog() != nullptr);
    }
    void stop() {
        if (window_) {
            window_->setKeyEditor(nullptr);
            window_->setProfileManager(nullptr);
        }
        editor_.reset();
        manager_.reset();
        closeWindow();
    }

    // What the person sees speaks the language of `index`, and no text of
    // the other language is left on the main window, the about window and
    // the tray (the key editor and the profile manager as well, opened).
    void showsLanguage(int index) {
        const std::set<QString> only = textsOnlyIn(index);
        const std::set<QString> other = textsOnlyIn(1 - index);
        QStringList wrong;
        QStringList seen = visibleTexts(*window_);
        seen << visibleTexts(*window_->aboutDialog());
        window_->trayIcon().prepareMenu();
        for (QAction* action : window_->trayIcon().menu().actions()) {
            seen << action->text();
        }
        seen << window_->trayIcon().tip();
        QVERIFY2(countLanguage(seen, only, other, wrong) >= 30, qPrintable(seen.join(" | ")));
        QVERIFY2(wrong.isEmpty(), qPrintable("still shown: " + wrong.join(" | ")));

        QCOMPARE(window_->windowTitle(), text("MAIN_CAPTION", index));
        QCOMPARE(window_->trayIcon().tip(), text("KEYBOARD_TRAY_DESC", index));
        // The remapped key's tooltip: its name, what it does and the target.
        const QString tip = window_->button(kKeyA)->tooltipText();
        QVERIFY2(tip.contains(text("KEY_PROMPT_SINGLE", index)) &&
                     tip.contains(text("IDS_KEYBOARD_UP", index)),
                 qPrintable(tip));
        // The user modes' default names and the colour pop-up's entries.
        auto* modes = window_->controlAs<QComboBox>(panel::kUserModeList);
        QCOMPARE(modes->itemText(0), QString::fromStdString(GetLightText("UserMode0", index)));
        auto* brush = window_->controlAs<CSkinColorBtn>(panel::kBrushButton);
        brush->showPopup();
        QVERIFY(brush->popup() != nullptr);
        auto* otherEntry = brush->popup()->findChild<QPushButton*>(QStringLiteral("other"));
        QVERIFY(otherEntry != nullptr);
        QCOMPARE(otherEntry->text(), QString::fromStdString(GetLightText("OtherColor", index)));
        brush->popup()->close();

        for (QWidget* editor :
             {static_cast<QWidget*>(editor_.get()), static_cast<QWidget*>(manager_.get())}) {
            if (editor == editor_.get()) {
                KeyEditorRequest request;
                request.slot = 0x1E;
                request.buttonId = kKeyA;
                QVERIFY(editor_->open(request));
            } else {
                manager_->open();
            }
            wrong.clear();
            const QStringList texts = visibleTexts(*editor);
            QVERIFY2(countLanguage(texts, only, other, wrong) >= 5, qPrintable(texts.join(" | ")));
            QVERIFY2(wrong.isEmpty(), qPrintable("still shown: " + wrong.join(" | ")));
        }
        editor_->cancelIfOpen();
        manager_->closeIfOpen();
    }

    // Qt's own texts: the standard buttons of the program's questions, the
    // file dialog and the colour dialog, through the program's prompts.
    void qtSpeaksLanguage(int index) {
        const auto translated = [index](const char* context, const char* english) {
            const QString text = QCoreApplication::translate(context, english);
            // In Portuguese, Qt's translation must be there.
            return index == kEnglish ? QString::fromLatin1(english) : text;
        };
        QtPrompts prompts(window_.get());
        QStringList buttons;
        QString lookIn;
        QString fileButton;
        QString colourTitle;
        ScreenScript script({
            [&](QWidget* shown) {
                auto* box = qobject_cast<QMessageBox*>(shown);
                QVERIFY(box != nullptr);
                for (QAbstractButton* b : box->buttons()) {
                    buttons << b->text();
                }
                QMetaObject::invokeMethod(box->button(QMessageBox::Cancel), &QAbstractButton::click,
                                          Qt::QueuedConnection);
            },
            [&](QWidget* shown) {
                auto* dialog = qobject_cast<QFileDialog*>(shown);
                QVERIFY(dialog != nullptr);
                lookIn = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
                fileButton =
                    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text();
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            },
            [&](QWidget* shown) {
                colourTitle = shown->windowTitle();
                QMetaObject::invokeMethod(qobject_cast<QDialog*>(shown), &QDialog::reject,
                                          Qt::QueuedConnection);
            },
        });
        (void)prompts.showMessage({GetText("EXIT_PENDING_PROMPT", index), "",
                                   platform::MessageButtons::YesNoCancel, 2, false});
        platform::FileRequest save;
        save.save = true;
        save.title = GetText("BACKUP_DIALOG_TITLE", index);
        (void)prompts.chooseFile(save);
        (void)prompts.chooseColour(0x0000FF);
        QVERIFY(script.finished());
        const QStringList expected{translated("QPlatformTheme", "&Yes"),
                                   translated("QPlatformTheme", "&No"),
                                   translated("QPlatformTheme", "Cancel")};
        for (const QString& button : expected) {
            QVERIFY2(buttons.contains(button), qPrintable(buttons.join(" | ")));
        }
        QCOMPARE(lookIn, translated("QFileDialog", "Look in:"));
        QCOMPARE(fileButton, translated("QFileDialog", "&Save"));
        QCOMPARE(colourTitle, translated("QColorDialog", "Select Color"));
        if (index == kPortuguese) {
            QVERIFY2(!buttons.contains(QStringLiteral("&Yes")), qPrintable(buttons.join(" | ")));
            QVERIFY(lookIn != QLatin1String("Look in:"));
            QVERIFY(colourTitle != QLatin1String("Select Color"));
        }
    }

  private slots:
    void initTestCase() {
        keyboard_ = tavrinex::testing::startOnVirtualKeyboard();
        QVERIFY(keyboard_ != nullptr);
    }

    void init() {
        // A person who never chose: the program follows the desktop.
        QCOMPARE(chooseLanguage(std::nullopt), ChoiceResult::Kept);
    }

    void cleanup() {
        stop();
        qunsetenv("LANGUAGE");
    }

    void aPortugueseSessionShowsEveryWindowInPortuguese() {
        qputenv("LANGUAGE", "pt_BR");
        start();
        showsLanguage(kPortuguese);
        qtSpeaksLanguage(kPortuguese);
        // Nothing was chosen: an English session afterwards is English.
        QCOMPARE(chosenLanguage(processLanguageContext()), std::nullopt);
    }

    void theGlobeSwitchesEveryTextAtOnceAndTheChoiceIsKept() {
        qputenv("LANGUAGE", "en");
        start();
        showsLanguage(kEnglish);
        qtSpeaksLanguage(kEnglish);

        ScreenScript script({clickEntry(text("LANGUAGE_NAME_1046", kEnglish))});
        QTest::mouseClick(window_->button(id::kLink), Qt::LeftButton);
        QTRY_VERIFY(script.finished());
        QCOMPARE(chosenLanguage(processLanguageContext()), 0x1046u);
        showsLanguage(kPortuguese);
        qtSpeaksLanguage(kPortuguese);

        // The next start, in the same English session, is Portuguese.
        stop();
        start();
        QCOMPARE(window_->windowTitle(), text("MAIN_CAPTION", kPortuguese));
        showsLanguage(kPortuguese);
    }

    // Every text is looked up in the kept language: a choice that cannot be
    // written is told, and the window stays as it was.
    void aChoiceThatCannotBeKeptIsToldAndChangesNothing() {
        qputenv("LANGUAGE", "en");
        start();
        const std::filesystem::path store = platform::defaultKeyStoreFile();
        {
            // The store is put aside and a folder takes its name, which no file
            // can replace; it comes back however the test ends.
            struct StoreAside {
                std::filesystem::path store;
                std::filesystem::path aside;
                ~StoreAside() {
                    std::filesystem::remove(store);
                    std::filesystem::rename(aside, store);
                }
            } putAside{store, store.string() + ".aside"};
            std::filesystem::rename(store, putAside.aside);
            std::filesystem::create_directory(store);
            prompts_->answerMessage(platform::PromptAnswer::Ok);
            ScreenScript script({clickEntry(text("LANGUAGE_NAME_1046", kEnglish))});
            QTest::mouseClick(window_->button(id::kLink), Qt::LeftButton);
            QTRY_VERIFY(script.finished());
        }
        QCOMPARE(prompts_->messageTexts(),
                 std::vector<std::string>{platform::formatText(
                     GetText("LANGUAGE_SAVE_FAILED", kEnglish), store.string())});
        QCOMPARE(chosenLanguage(processLanguageContext()), std::nullopt);
        QCOMPARE(window_->windowTitle(), text("MAIN_CAPTION", kEnglish));
    }

    void theWindowsMenuGoesBackToTheDesktopsLanguage() {
        QCOMPARE(chooseLanguage(0x1046u), ChoiceResult::Kept);
        qputenv("LANGUAGE", "en_GB:pt_BR");
        start();
        QCOMPARE(window_->windowTitle(), text("MAIN_CAPTION", kPortuguese));

        // Menu → Idioma → Como na área de trabalho (English).
        const QString desktop = QString::fromStdString(platform::formatText(
            GetText("MENU_LANGUAGE_DESKTOP", kPortuguese), GetText("LANGUAGE_NAME_0409", 1)));
        ScreenScript script({clickEntry(text("MENU_LANGUAGE", kPortuguese)), clickEntry(desktop)});
        QTest::mouseClick(window_->button(id::kMenu), Qt::LeftButton);
        QTRY_VERIFY(script.finished());
        QCOMPARE(chosenLanguage(processLanguageContext()), std::nullopt);
        showsLanguage(kEnglish);
        qtSpeaksLanguage(kEnglish);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    QApplication app(argc, argv);
    tavrinex::ui::LanguageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "language_test.moc"
