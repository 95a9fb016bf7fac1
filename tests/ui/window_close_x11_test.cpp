// The main window's close button and Alt+F4 on a real X server: both hide
// the window to the tray, the program and its unapplied changes live on, and
// only Exit from the tray ends it, asking about the changes first. The close
// button is the window manager's close request (WM_DELETE_WINDOW) sent
// through the X server; Alt+F4 is typed with xdotool.
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/language_texts.h"
#include "hidserv/hidserv_virtual.h"
#include "model/config_image.h"
#include "platform/scripted_prompts.h"
#include "support/private_home.h"
#include "ui/main/tavrinex_dlg.h"
#include "virtual_keyboard_access.h"
#include "window_fixture.h"
#include "x_server.h"

namespace {

// Why the test cannot run here; empty when it can.
std::string skipReason;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// What a window manager sends when its close button is clicked.
bool sendCloseRequest(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window.winId());
    event.type = internAtom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = internAtom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    return xcb_flush(connection) > 0;
}

// Alt_L held while F4 is tapped, as X keycodes of Xvfb's default keymap.
bool typeAltF4() {
    return tavrinex::testing::x11::run(
        {"xdotool", "keydown", "64", "key", "--delay", "0", "70", "keyup", "64"});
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

class WindowCloseX11Test : public QObject, private tavrinex::testing::MainWindowFixture {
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
    }

    void cleanup() { closeWindow(); }

    void closeButtonAndAltF4HideAndKeepTheChanges_data() {
        QTest::addColumn<bool>("altF4");
        QTest::newRow("close button") << false;
        QTest::newRow("Alt+F4") << true;
    }
    void closeButtonAndAltF4HideAndKeepTheChanges() {
        QFETCH(bool, altF4);
        {
            const model::LockedImage image = model::workingImage();
            image->profileBlock(0)[0x1E].type = 1;  // A disabled
        }
        window_->setChangesPending(true);
        const std::vector<std::uint8_t> tables = keyboard_->area(HIDSERV_AREA_KEY_TABLES);
        QSignalSpy exit(window_.get(), &CTavrinexDlg::exitRequested);
        window_->openWindow();  // as the tray's Open does
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));

        QVERIFY(altF4 ? typeAltF4() : sendCloseRequest(*window_));
        QTRY_VERIFY(!window_->isVisible());
        QTest::qWait(50);
        QCOMPARE(exit.size(), 0);
        QVERIFY(prompts_->shown().empty());
        QVERIFY(window_->changesPending());
        {
            const model::LockedImage image = model::workingImage();
            QCOMPARE(int{image->profileBlock(0)[0x1E].type}, 1);
        }
        QCOMPARE(keyboard_->area(HIDSERV_AREA_KEY_TABLES), tables);

        // Exit from the tray ends the program: it asks first, and Cancel
        // keeps the program and the changes.
        prompts_->answerMessage(platform::PromptAnswer::Cancel);
        emit window_->trayIcon().commandChosen(CTrayIcon::kCommandExit);
        QCOMPARE(prompts_->shown().size(), std::size_t{1});
        QCOMPARE(prompts_->shown()[0].message.text,
                 GetText("EXIT_PENDING_PROMPT", GetLanguageIndex()));
        QCOMPARE(prompts_->shown()[0].message.buttons, platform::MessageButtons::YesNoCancel);
        QCOMPARE(exit.size(), 0);
        QVERIFY(window_->changesPending());
        QCOMPARE(keyboard_->area(HIDSERV_AREA_KEY_TABLES), tables);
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
        tavrinex::ui::WindowCloseX11Test tests;
        result = QTest::qExec(&tests, argc, argv);
    }
    tavrinex::testing::x11::stop(server.pid);
    return result;
}

#include "window_close_x11_test.moc"
