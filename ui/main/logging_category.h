#pragma once
// The window program's end of the diagnostic channel: the logging category
// "tavrinex.device".

#include <QLoggingCategory>

namespace tavrinex::ui {

Q_DECLARE_LOGGING_CATEGORY(deviceCategory)

// With `enabled` (--verbose, or HIDSERV_DEBUG), turns the category's debug
// messages on and sends the core's diagnostics there; otherwise leaves the
// channel off.
void installDeviceLogging(bool enabled);

}  // namespace tavrinex::ui
