// lighting, colours.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/key_arguments.h"
#include "device/command_set.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_buttons.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_write.h"
#include "lighting/user_colour_file.h"
#include "lighting/user_modes.h"

namespace tavrinex::cli {
namespace {

using lighting::Colour;
using lighting::lightingState;

// The position is the colour choice's number: "green" is 2 both when it is set and when it is
// shown. The reader masks with 3 and the parser loops to 4, so a change in the number of names has
// to be made in both places too.
constexpr const char* kColourChoices[] = {"red", "yellow", "green", "blue"};

// A change's exit code, or the keyboard's failure when one of the change's
// writes did not go through (the lighting code does not stop at it).
int changeOutcome(int code) {
    // Taken before the code is looked at, so a recorded failure does not linger when the change
    // has already failed by itself. In that case the change's own code wins.
    const device::CommandResult failure = lighting::takeLightingWriteFailure();
    if (code != kExitOk || failure == device::CommandResult::Ok) {
        return code;
    }
    return keyboardFailure("writing the lighting", failure);
}

// Loads the lighting of the chosen (or active) profile; an exit code. The
// settings block read at open gives the offered effects and the active
// profile; of the profile records only the shown one is read, as nothing
// here shows or changes the others.
int loadLighting(const Invocation& invocation, KeyboardSession& session, int profile) {
    if (const int code = openKeyboard(invocation, session, OpenReads::Settings); code != kExitOk) {
        return code;
    }
    // A negative profile means that none was given. With profile 2 on the command line, 2 is shown
    // even while the keyboard runs 0, and a keyboard that names no active profile can still be
    // handled.
    lightingState().shownProfile = profile >= 0 ? profile : session.activeProfile();
    if (lightingState().shownProfile < 0) {
        return keyboardFailure("reading the active profile", -1);
    }
    // Has to follow the choice above, since the profile to load is taken from the shared state and
    // not passed in.
    lighting::LoadShownLighting(session.settings());
    // The user colour files, as the window prepares them at start-up.
    lighting::PrepareUserColourFolder();
    // Only the writes of the change to come decide its outcome (a command
    // run by the program on the bus follows the window's own).
    static_cast<void>(lighting::takeLightingWriteFailure());
    return kExitOk;
}

int showLighting(const Invocation& invocation) {
    // Expects loadLighting to have filled the shared state; apart from the user mode, everything
    // printed comes from there without asking the keyboard again.
    const lighting::LightingState& state = lightingState();
    // The state counts speed the other way round from what is displayed. With a top level of 5, as
    // the usage text gives it, a stored 1 is shown as 4.
    const int speedPosition = lighting::kMaxLevel - state.speed;
    const char* direction = state.direction == lighting::kDirectionFirst ? "first" : "second";
    // The mask keeps the index inside the four names whatever the state holds: a stored 5 becomes
    // 1 and reads "yellow".
    const char* choice = kColourChoices[state.colourChoice & 3];
    const bool perKey = state.effectList.offers(lighting::kPerKeyEffect);
    // The mode is read only where the per-key effect is offered. The −1 otherwise becomes null in
    // the JSON and a missing row in the text.
    const int mode = perKey ? lighting::ReadPresentMode(state.profileIndex()) : -1;
    if (invocation.json) {
        JsonWriter json;
        json.beginObject().key("profile").value(state.profileIndex());
        json.key("effect")
            .value(state.effect)
            .key("effectName")
            .value(lighting::effectName(state.effect));
        json.key("brightness").value(state.brightness).key("speed").value(speedPosition);
        json.key("direction").value(direction).key("multicolour").value(state.multiColour);
        json.key("colour").value(formatColour(state.effectColour));
        json.key("colourChoice").value(choice).key("reportRate").value(state.reportRate);
        // The key is written in both cases, so that a reader of the JSON finds the same set of
        // keys with or without a user mode.
        json.key("userMode");
        if (mode >= 0) {
            json.beginObject().key("index").value(mode).key("name").value(
                lighting::ReadModeName(state.profileIndex(), mode));
            json.endObject();
        } else {
            json.null();
        }
        json.endObject();
        printOut(json.str());
        return kExitOk;
    }
    std::vector<std::vector<std::string>> rows{
        {"profile", std::to_string(state.profileIndex())},
        {"effect", std::to_string(state.effect) + " " + lighting::effectName(state.effect)},
        {"brightness", std::to_string(state.brightness)},
        {"speed", std::to_string(speedPosition)},
        {"direction", direction},
        {"multicolour", state.multiColour ? "on" : "off"},
        {"colour", formatColour(state.effectColour)},
        {"colour choice", choice},
        {"report rate", std::to_string(state.reportRate)},
    };
    if (mode >= 0) {
        rows.push_back({"user mode", std::to_string(mode) + " " +
                                         lighting::ReadModeName(state.profileIndex(), mode)});
    }
    printOut(alignedRows(rows));
    return kExitOk;
}

// The selected user mode of the shown profile, with its tool and colours.
int selectedMode() {
    lighting::LightingState& state = lightingState();
    // The mode has to be known before its settings can be read. paintKeys depends on this step:
    // the tool and base colour it writes back to the file are taken from the state.
    state.selectedUserMode = lighting::ReadPresentMode(state.profileIndex());
    lighting::ReadModeSettings(state.profileIndex(), state.selectedUserMode);
    return state.selectedUserMode;
}

// Keys painted with the brush (tool 0), as on the window: the keyboard is
// written first; only once it has taken them does the user colour file
// follow, the brush colour and the keys in one write. A kill in between
// leaves the file as it was, and a refused write changes no file.
int paintKeys(Colour colour, const std::vector<int>& leds) {
    lighting::LightingState& state = lightingState();
    const int profile = state.profileIndex();
    const int mode = selectedMode();
    std::vector<std::pair<int, lighting::KeyEntry>> entries;
    for (const int led : leds) {
        // The shared table is updated before anything is sent, because SendKeyColourTable takes no
        // arguments and so depends on what the table holds. The entries gathered alongside are for
        // the file.
        state.keyColours.setColour(profile, led, colour);
        entries.emplace_back(led, lighting::KeyEntry{colour, false});
    }
    // One key goes out as a single-key write. Any other number sends the whole table, so filling
    // many keys does not turn into one write per key.
    if (leds.size() == 1) {
        lighting::SendKeyColour(leds.front(), colour);
    } else {
        lighting::SendKeyColourTable();
    }
    // Taken here and not left to changeOutcome, because the result decides whether the file may be
    // touched at all.
    const device::CommandResult failure = lighting::takeLightingWriteFailure();
    if (failure != device::CommandResult::Ok) {
        return keyboardFailure("writing the lighting", failure);
    }
    // Keeps the low 24 bits, the RRGGBB part: 0x12ABCDEF would be stored as 0xABCDEF. Being set
    // after the check above, the brush keeps its old colour when the keyboard refuses.
    state.brushColour = colour & 0xFFFFFF;
    if (!lighting::WriteModeColours(profile, mode, {state.tool, state.baseColour, colour},
                                    entries)) {
        printErr("tavrinexctl: the keyboard took the colours, but " +
                 lighting::userColourFile(profile).string() +
                 " could not be written: the window will not show them\n");
        // A failure code although the keyboard has already taken the colours; they are not rolled
        // back, and the message tells the user so.
        return kExitUsage;
    }
    return kExitOk;
}

}  // namespace

int runLighting(const Invocation& invocation) {
    // A copy, because takeProfileOption takes the profile option out of the list. What remains is
    // the setting's name and its value.
    std::vector<std::string> args = invocation.args;
    int profile = -1;
    if (!takeProfileOption(args, profile)) {
        return kExitUsage;
    }
    if (args.empty()) {
        return usageFailure(
            "lighting takes show, effect, brightness, speed, direction, colour, "
            "multicolour, colour-choice, report-rate or defaults");
    }
    const std::string& what = args[0];
    const bool noValue = what == "show" || what == "defaults";
    // "show" must stand alone, while "brightness 3" makes two. An unknown name with a value passes
    // this test and is turned down at the end of the chain below.
    if (args.size() != (noValue ? 1u : 2u)) {
        return usageFailure("lighting " + what +
                            (noValue ? " takes no value" : " takes one value"));
    }
    const std::string value = noValue ? std::string() : args[1];

    // Every value is checked before the keyboard is opened.
    std::function<int()> change;
    std::optional<long long> number;
    // Deliberately leaves change empty; the last line of the function takes an empty change as the
    // request to show.
    if (what == "show") {
    } else if (what == "defaults") {
        change = []() -> int {
            lighting::RestoreLightingDefaults();
            return kExitOk;
        };
    } else if (what == "effect") {
        if (!(number = parseNumber(value, 1, 20))) {
            return usageFailure("effect takes an effect code 1-20 (see info)");
        }
        // Which effects are offered is known only after the keyboard's list has been loaded, so
        // this second check runs inside the change. Its usage code passes through changeOutcome
        // unaltered.
        change = [code = static_cast<int>(*number)]() -> int {
            const int position = lightingState().effectList.positionOf(code);
            if (position < 0 || !lighting::isHandledEffect(code)) {
                return usageFailure("the keyboard does not offer effect " + std::to_string(code) +
                                    " here (see info)");
            }
            // Takes the position in the offered list, not the effect code: if code 7 stands third,
            // the position is what positionOf returned for it, not 7.
            lighting::SelectEffect(position);
            return kExitOk;
        };
    } else if (what == "brightness" || what == "speed") {
        if (!(number = parseNumber(value, 0, lighting::kMaxLevel))) {
            return usageFailure(what + " takes 0 to 5");
        }
        const int level = static_cast<int>(*number);
        // The two lambdas have different types, so each is wrapped in std::function to give the
        // conditional expression one common type.
        change = what == "brightness" ? std::function<int()>([level]() -> int {
            lighting::SetBrightness(level);
            return kExitOk;
        })
                                      : std::function<int()>([level]() -> int {
                                            lighting::SetSpeed(level);
                                            return kExitOk;
                                        });
    } else if (what == "direction") {
        if (value != "first" && value != "second") {
            return usageFailure("direction takes first or second");
        }
        change = [first = value == "first"]() -> int {
            lighting::SetDirection(first ? lighting::kDirectionFirst : lighting::kDirectionSecond);
            return kExitOk;
        };
    } else if (what == "colour") {
        const auto colour = parseColour(value);
        if (!colour) {
            return usageFailure("colour takes RRGGBB");
        }
        change = [colour = *colour]() -> int {
            lighting::SetEffectColour(colour);
            return kExitOk;
        };
    } else if (what == "multicolour") {
        if (value != "on" && value != "off") {
            return usageFailure("multicolour takes on or off");
        }
        change = [on = value == "on"]() -> int {
            // The lighting code is asked to toggle, not to set, so the wanted value is compared
            // with the one just loaded. Asking for "on" when it is on already does nothing and
            // succeeds.
            if (lightingState().multiColour != on) {
                lighting::ToggleMultiColour();
            }
            return kExitOk;
        };
    } else if (what == "colour-choice") {
        // Stays −1 when no name matches; the comparison is exact, so "Red" is refused.
        int choice = -1;
        for (int i = 0; i < 4; ++i) {
            if (value == kColourChoices[i]) {
                choice = i;
            }
        }
        if (choice < 0) {
            return usageFailure("colour-choice takes red, yellow, green or blue");
        }
        change = [choice]() -> int {
            lighting::SetColourChoice(choice);
            return kExitOk;
        };
    } else if (what == "report-rate") {
        if (!(number = parseNumber(value, 0, lighting::kMaxReportRate))) {
            return usageFailure("report-rate takes 0 to 3");
        }
        change = [index = static_cast<int>(*number)]() -> int {
            lighting::SetReportRate(index);
            return kExitOk;
        };
    } else {
        return usageFailure("unknown lighting setting \"" + what + "\"");
    }

    // Declared only after all parsing, so a mistyped value never takes the lock. It lives to the
    // end of the function, which keeps the library bound while the change or the display runs.
    KeyboardSession session;
    if (const int code = loadLighting(invocation, session, profile); code != kExitOk) {
        return code;
    }
    // Only changes go through changeOutcome; showing returns its own code.
    return change ? changeOutcome(change()) : showLighting(invocation);
}

int runColours(const Invocation& invocation) {
    std::vector<std::string> args = invocation.args;
    int profile = -1;
    if (!takeProfileOption(args, profile)) {
        return kExitUsage;
    }
    const std::string what = args.empty() ? std::string() : args[0];
    std::string error;
    if (what == "mode" && args.size() == 2) {
        // The upper bound is the last index, one below the number of modes; the message states it
        // as 9 and has to follow if the count changes.
        const auto mode = parseNumber(args[1], 0, lighting::kUserModeCount - 1);
        if (!mode) {
            return usageFailure("mode takes 0 to 9");
        }
        KeyboardSession session;
        if (const int code = loadLighting(invocation, session, profile); code != kExitOk) {
            return code;
        }
        lighting::SelectUserMode(static_cast<int>(*mode));
        // The selection returns no code to pass on, so success is assumed and only a recorded
        // write failure can turn it into an error.
        return changeOutcome(kExitOk);
    }
    if (what == "key" && args.size() == 3) {
        // On failure parseLed leaves its explanation in error, which becomes the usage message.
        const auto led = parseLed(args[1], error);
        if (!led) {
            return usageFailure(error);
        }
        const auto colour = parseColour(args[2]);
        if (!colour) {
            return usageFailure("the colour is RRGGBB");
        }
        KeyboardSession session;
        if (const int code = loadLighting(invocation, session, profile); code != kExitOk) {
            return code;
        }
        // A list of one makes paintKeys use the single-key write.
        return paintKeys(*colour, {*led});
    }
    if (what == "fill" && args.size() == 2) {
        const auto colour = parseColour(args[1]);
        if (!colour) {
            return usageFailure("the colour is RRGGBB");
        }
        KeyboardSession session;
        if (const int code = loadLighting(invocation, session, profile); code != kExitOk) {
            return code;
        }
        std::vector<int> leds;
        // Collects the LEDs of the window's buttons, skipping those the colour table has no place
        // for. Buttons that share an LED count once: 5, 5, 7 gives 5, 7, so the file receives one
        // entry for each LED.
        for (const lighting::LightingButton& button : lighting::lightingButtons()) {
            if (lighting::KeyColourTable::holds(button.led) &&
                std::find(leds.begin(), leds.end(), button.led) == leds.end()) {
                leds.push_back(button.led);
            }
        }
        return paintKeys(*colour, leds);
    }
    // Also reached by a known word with the wrong number of arguments, such as "key 12" without a
    // colour. No session has been created by then, so the keyboard is untouched.
    return usageFailure("colours takes mode M, key LED RRGGBB or fill RRGGBB");
}

}  // namespace tavrinex::cli
