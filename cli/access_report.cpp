/*
 * Turns a failed attempt to open the keyboard into a message on stderr and, on request, a JSON
 * error document on stdout. permissionRefused() splits the problem in two: a refusal gets the
 * commands that install and apply the udev rule, and the rest is reported as a node that is not a
 * regular file. Both paths share one helper for the reason text and end in kExitNoAccess, so a
 * script tells them apart by the document's "problem" value, not by the exit code.
 */
#include "cli/access_report.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/json_writer.h"
#include "cli/terminal_text.h"

namespace tavrinex::cli {
namespace {

// The commands that grant access: the rule gives the user at the seat the
// keyboard's nodes, and the trigger applies it to the nodes there now.
constexpr char kInstallRule[] =
    "sudo install -m 644 resources/70-tavrinex.rules /etc/udev/rules.d/";
// Joined by && so that a failed reload stops the line: the trigger would otherwise run against the
// rules udev had before.
constexpr char kApplyRule[] = "sudo udevadm control --reload && sudo udevadm trigger";

// Errors without a phrase of their own keep their number: 2 becomes "error 2".
std::string reasonOf(int error) {
    switch (error) {
        case EACCES:
            return "permission denied";
        case EPERM:
            return "operation not permitted";
        case EINVAL:
            return "not a regular file";
        default:
            return "error " + std::to_string(error);
    }
}

}  // namespace

int reportNoAccess(const device::KeyboardAccessProblem& problem, bool json) {
    const std::string reason = reasonOf(problem.error);
    if (!problem.permissionRefused()) {
        // No rule would help: what is in the way must go.
        printErr("tavrinexctl: the keyboard cannot be opened: " + terminalSafe(problem.node) +
                 " is not a regular file, so it cannot hold the virtual keyboard's memory; "
                 "remove it or name another file in HIDSERV_VIRTUAL_STATE\n");
        if (json) {
            JsonWriter document;
            document.beginObject().key("error").beginObject();
            document.key("exitCode").value(static_cast<int>(kExitNoAccess));
            document.key("problem").value("unusable");
            // Unlike the message on stderr, the document carries the node without terminalSafe, so
            // a script reads the name as the problem holds it.
            document.key("node").value(problem.node);
            document.key("errno").value(problem.error);
            document.key("reason").value(reason);
            document.endObject().endObject();
            printOut(document.str());
        }
        return kExitNoAccess;
    }
    printErr("tavrinexctl: the keyboard is plugged in, but this user may not open " +
             terminalSafe(problem.node) + " (" + reason +
             "): the udev rule that grants access is not installed. Install it (from "
             "Tavrinex's sources, or install the Tavrinex package, which brings it) and apply "
             "it:\n    " +
             kInstallRule + "\n    " + kApplyRule +
             "\nthen run the command again; the keyboard need not be plugged in again and "
             "nothing needs a restart\n");
    if (json) {
        JsonWriter document;
        document.beginObject().key("error").beginObject();
        document.key("exitCode").value(static_cast<int>(kExitNoAccess));
        document.key("problem").value("no-permission");
        document.key("node").value(problem.node);
        document.key("errno").value(problem.error);
        document.key("reason").value(reason);
        // One string per command, in the order to run them: the rule must be in place before udev
        // reloads. The "unusable" document has no such key.
        document.key("fix").beginArray().value(kInstallRule).value(kApplyRule).endArray();
        document.endObject().endObject();
        printOut(document.str());
    }
    return kExitNoAccess;
}

}  // namespace tavrinex::cli
