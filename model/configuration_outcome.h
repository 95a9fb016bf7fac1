#pragma once
// How reading or writing the whole configuration went, and at which step it
// stopped: the device result of that step (1 when everything succeeded).

#include <string>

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
    int result = 1;  // the failed step's device or file result; 1 success
    ConfigurationStep step = ConfigurationStep::None;
    int profile = -1;  // for the key-table steps

    bool ok() const { return result == 1 && step == ConfigurationStep::None; }
};

// The step in words, for the command line ("writing the key table of
// profile 2").
std::string describeConfigurationStep(const ConfigurationOutcome& outcome);

// The step in the person's language, for the window's message.
std::string configurationStepText(const ConfigurationOutcome& outcome, int language);

}  // namespace tavrinex::model
