/*
 * Puts the step of a ConfigurationOutcome into words. One function has fixed English for reading
 * and writing steps alike, the other looks up translated text for the steps of sending a write;
 * neither mentions the device result.
 */
#include "model/configuration_outcome.h"

#include "app/language_texts.h"

namespace tavrinex::model {

std::string describeConfigurationStep(const ConfigurationOutcome& outcome) {
    // The index counts from zero, so the third profile appears as "profile 2". The default of -1
    // does not show, because only the two key-table steps use this text.
    const std::string profile = std::to_string(outcome.profile);
    switch (outcome.step) {
        case ConfigurationStep::None:
            return "nothing";
        case ConfigurationStep::ActiveProfile:
            return "reading the active profile";
        case ConfigurationStep::ReadKeyTable:
            return "reading the key table of profile " + profile;
        case ConfigurationStep::ReadMacroArea:
            return "reading the macro area";
        case ConfigurationStep::MacroAreaDamaged:
            return "checking the macro area (its header and macros do not fit together: an "
                   "earlier write was interrupted)";
        case ConfigurationStep::WriteFile:
            return "writing the file";
        case ConfigurationStep::MacroCapacity:
            return "fitting the macros into the keyboard's memory";
        case ConfigurationStep::BeginWrite:
            return "starting the write";
        case ConfigurationStep::WriteMacroArea:
            return "writing the macro area";
        case ConfigurationStep::WriteKeyTable:
            return "writing the key table of profile " + profile;
        case ConfigurationStep::EndWrite:
            return "finishing the write";
    }
    // Reached only by a value outside the enumeration; without a default label, compilers can warn
    // when a new step has no case.
    return "an unknown step";
}

std::string configurationStepText(const ConfigurationOutcome& outcome, int language) {
    switch (outcome.step) {
        case ConfigurationStep::BeginWrite:
            return GetText("CONFIG_STEP_BEGIN", language);
        case ConfigurationStep::WriteMacroArea:
            return GetText("CONFIG_STEP_MACROS", language);
        case ConfigurationStep::WriteKeyTable:
            return GetText("CONFIG_STEP_KEYS", language);
        // EndWrite shares this text with the reading, file and capacity steps, so the result fits
        // only an outcome from sending a write.
        default:
            return GetText("CONFIG_STEP_END", language);
    }
}

}  // namespace tavrinex::model
