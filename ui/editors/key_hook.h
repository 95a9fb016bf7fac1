#pragma once
// Key presses as the key tables know them, and an application-wide filter
// that sees every key event of the program before any window does — what
// the key editor captures keys and records macros with.

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>

#include "model/key_tables.h"

class QKeyEvent;

namespace tavrinex::ui {

struct KeyStroke {
    model::KeyCode code = 0;  // 0: a key the tables do not know
    std::uint8_t vk = 0;      // Windows virtual key
    bool press = true;        // false: release
    bool autoRepeat = false;  // a press while the key is already down
};

// X11 keeps Num Lock in modifier bit 4 of a key event's state.
inline constexpr std::uint32_t kNumLockModifier = 0x10;

// The stroke of a Qt key event: its native scan code is the Linux input
// code + 8 (X11 and Wayland), translated into the Windows key message the
// key tables read. Nothing for an event without a native scan code.
std::optional<KeyStroke> keyStrokeFromEvent(const QKeyEvent& event);

// While installed, hands every key press and release of the application
// to its handler, which returns true to swallow the event.
class KeyHook : public QObject {
    Q_OBJECT

  public:
    using Handler = std::function<bool(const KeyStroke&)>;

    explicit KeyHook(Handler handler, QObject* parent = nullptr);
    ~KeyHook() override;

    // Installing twice installs once.
    void install();
    void remove();
    bool installed() const { return installed_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    Handler handler_;
    bool installed_ = false;
};

}  // namespace tavrinex::ui
