// The tray icon's states and menu (the offscreen platform has no tray: the
// program goes on without one).
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "support/private_home.h"
#include "ui/main/tray_icon.h"

namespace tavrinex::ui {

// Drives CTrayIcon directly, with no tray host: each test makes its own icon, so no state passes
// between them. The checks read back what the object remembers (current icon, connection icon,
// menu actions, emitted commands), not what a screen shows.
class TrayIconTest : public QObject {
    Q_OBJECT

  private slots:
    void withoutATrayTheProgramGoesOn() {
        CTrayIcon tray;
        QVERIFY(!tray.create("tip", 128));
        QVERIFY(!tray.added());
        tray.setTrayIcon(0, 141);  // no effect on a tray, but remembered
        QCOMPARE(tray.connectionIcon(), 141);
    }

    void theStateIconComesAndGoesBackToTheConnectionIcon() {
        struct Step {
            int kind;
            int icon;
            int current;
            int connection;
        };
        // Kind 0 with a nonzero icon sets both values; kind 1 changes only the current icon, to
        // 142. Kind 0 with icon 0 brings the connection icon back: after 141 and then the state,
        // it gives 141 again.
        const Step steps[] = {
            {0, 141, 141, 141},                      // keyboard attached
            {1, 0, 142, 141},                        // state 0x1811
            {0, 0, 141, 141},                        // state 0x1810: back
            {1, 0, 142, 141},   {0, 128, 128, 128},  // removed while in the state
            {0, 0, 128, 128},
        };
        // One icon runs through all the steps, so their order matters: the last row expects 128
        // only because the row before it replaced 141.
        CTrayIcon tray;
        tray.create("tip", 128);
        for (const Step& step : steps) {
            tray.setTrayIcon(step.kind, step.icon);
            QCOMPARE(tray.currentIcon(), step.current);
            QCOMPARE(tray.connectionIcon(), step.connection);
        }
    }

    void theMenuIsRenamedBeforeEachDisplayAndReportsItsCommands() {
        CTrayIcon tray;
        int prepared = 0;
        tray.setMenuPreparation([&](QMenu& menu) {
            ++prepared;
            const QStringList texts{"Abrir", "Sobre", "Sair"};
            // The texts are matched to the actions by position, so the three actions must exist
            // before the callback runs.
            for (int i = 0; i < 3; ++i) {
                menu.actions()[i]->setText(texts[i]);
            }
        });
        // Called directly, since no tray is there to open the menu.
        tray.prepareMenu();
        QCOMPARE(prepared, 1);
        const QList<QAction*> actions = tray.menu().actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QString("Abrir"));
        QVERIFY(actions[0]->font().bold());
        QVERIFY(!actions[1]->font().bold());

        // The spy must be connected before the triggers; it records each emission at once, so no
        // waiting is needed.
        QSignalSpy chosen(&tray, &CTrayIcon::commandChosen);
        for (QAction* action : actions) {
            action->trigger();
        }
        QCOMPARE(chosen.size(), 3);
        QCOMPARE(chosen[0][0].toInt(), CTrayIcon::kCommandOpen);
        QCOMPARE(chosen[1][0].toInt(), CTrayIcon::kCommandAbout);
        QCOMPARE(chosen[2][0].toInt(), CTrayIcon::kCommandExit);
    }
};

}  // namespace tavrinex::ui

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    // Must exist before a test creates its QMenu, and outlives the test object declared after it.
    QApplication app(argc, argv);
    tavrinex::ui::TrayIconTest tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tray_icon_test.moc"
