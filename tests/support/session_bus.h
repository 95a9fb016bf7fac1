#pragma once
// A session bus of the test's own (dbus-daemon), so that nothing on the
// machine's bus sees or answers the test.

#include <sys/types.h>

#include <string>

namespace tavrinex::testing {

class SessionBus {
  public:
    // Starts the daemon; address() is empty when it could not start.
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& address() const { return address_; }

  private:
    pid_t daemon_ = 0;
    std::string address_;
};

}  // namespace tavrinex::testing
