#pragma once
// The one diagnostic channel: lines about what went wrong, to a sink the
// program installs (stderr for the tool, a logging category for the window).

#include <functional>
#include <string_view>

namespace tavrinex::platform {

using DiagnosticSink = std::function<void(std::string_view line)>;

// Installs the sink (an empty one switches the channel off, the default).
// Safe from any thread; a line being written finishes first.
void setDiagnosticSink(DiagnosticSink sink);
bool diagnosticsEnabled();
// Hands one line (without a newline) to the sink; nothing when it is off.
void diagnose(std::string_view line);

// Whether the person asked for diagnostics: `--verbose`, or HIDSERV_DEBUG
// set to a number above 0.
bool diagnosticsRequested(bool verbose);

}  // namespace tavrinex::platform
