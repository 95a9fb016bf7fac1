#pragma once
// Key presses as the key tables know them, and an application-wide filter
// that sees every key event of the program before any window does — what
// the key editor captures keys and records macros with.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

#include "model/key_tables.h"

class QKeyEvent;
class QWidget;

namespace tavrinex::ui {

struct KeyStroke {
    model::KeyCode code = 0;  // 0: a key the tables do not know
    std::uint8_t vk = 0;      // Windows virtual key
    bool press = true;        // false: release
    bool autoRepeat = false;  // a press while the key is already down
    std::uint64_t time = 0;   // the window system's time of the event, ms; 0: unknown
};

// X11 keeps Num Lock in modifier bit 4 of a key event's state.
inline constexpr std::uint32_t kNumLockModifier = 0x10;

// The stroke of a Qt key event: its native scan code is the Linux input
// code + 8 (X11 and Wayland), translated into the Windows key message the
// key tables read. Nothing for an event without a native scan code.
std::optional<KeyStroke> keyStrokeFromEvent(const QKeyEvent& event);

// While installed, hands the key presses and releases of the application
// to its handler, which returns true to swallow the event. With a receiver
// it hands on only the events aimed at that widget (or at a widget of its
// window): the keys of a message box, a menu or a drop-down list over it
// stay theirs. A context menu the keyboard asks of the receiver is
// swallowed as well, since its Menu key is the hook's.
class KeyHook : public QObject {
    Q_OBJECT

  public:
    using Handler = std::function<bool(const KeyStroke&)>;
    enum class Scope { Widget, Window };

    explicit KeyHook(Handler handler, QObject* parent = nullptr);
    ~KeyHook() override;

    // Installing twice installs once.
    void install();
    void remove();
    bool installed() const { return installed_; }
    // Only key events aimed at `receiver` (Widget) or at a widget of its
    // window (Window); none set: every widget's.
    void setReceiver(QWidget* receiver, Scope scope);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool aimedAtReceiver(const QObject* watched) const;

    Handler handler_;
    bool installed_ = false;
    bool hasReceiver_ = false;
    QPointer<QWidget> receiver_;
    Scope scope_ = Scope::Widget;
};

}  // namespace tavrinex::ui
