#pragma once
// How reading or writing the whole configuration went, and at which step it
// stopped: the device result of that step (Ok when everything succeeded).

#include <string>

#include "device/command_result.h"

namespace tavrinex::model {

enum class ConfigurationStep {
    None,              // every step succeeded
    ActiveProfile,     // the settings block could not be read
    ReadKeyTable,      // `profile`'s key table
    ReadMacroArea,     // the macro area's header or body
    MacroAreaDamaged,  // read, but its header and macros do not fit together
    WriteFile,         // the image file could not be written
    MacroCapacity,     // the macros do not fit into the keyboard's memory
    BeginWrite,
    WriteMacroArea,
    WriteKeyTable,  // `profile`'s key table
    EndWrite,
};

struct [[nodiscard]] ConfigurationOutcome {
    // The failed step's device result; NoDevice (0) for a step that is no
    // device command (a file, a check); Ok on success.
    device::CommandResult result = device::CommandResult::Ok;
    ConfigurationStep step = ConfigurationStep::None;
    int profile = -1;  // for the key-table steps

    bool ok() const {
        return result == device::CommandResult::Ok && step == ConfigurationStep::None;
    }
};

// The step in words, for the command line ("writing the key table of
// profile 2").
std::string describeConfigurationStep(const ConfigurationOutcome& outcome);

// The step in the person's language, for the window's message.
std::string configurationStepText(const ConfigurationOutcome& outcome, int language);

}  // namespace tavrinex::model
