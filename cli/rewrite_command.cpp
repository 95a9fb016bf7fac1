// rewrite: the write a journal holds as unfinished, sent again.
#include "app/write_journal.h"
#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/deadline.h"
#include "cli/terminal_text.h"
#include "model/config_image.h"
#include "model/configuration_io.h"

namespace tavrinex::cli {

int runRewrite(const Invocation& invocation) {
    if (!invocation.args.empty()) {
        return usageFailure("rewrite takes no arguments");
    }
    KeyboardSession session;
    if (const int code = openKeyboard(invocation, session, OpenReads::SettingsAndFactoryTable);
        code != kExitOk) {
        return code;
    }
    const model::LockedImage held = model::workingImage();
    const model::PreparedRewrite rewrite = model::PrepareRewrite(session.journal());
    switch (rewrite.state) {
        case model::RewriteState::NothingUnfinished:
            printErr(
                "tavrinexctl: every write to the keyboard has ended; nothing to write again\n");
            return kExitOk;
        case model::RewriteState::CopyUnusable:
            return usageFailure("the copy of the unfinished write (" +
                                app::describeJournalEntry(rewrite.entry) + ") in " +
                                session.journal().copyFile().string() +
                                " is gone or damaged; restore a backup with \"tavrinexctl "
                                "restore FILE\"");
        case model::RewriteState::Ready:
            break;
    }
    return sendPreparedWrite(rewrite.write);
}

}  // namespace tavrinex::cli
