// info, profile, backup, restore.
#include <cstdio>
#include <mutex>

#include "app/app_shared.h"
#include "cli/bus_names.h"
#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/deadline.h"
#include "cli/json_writer.h"
#include "cli/session_notes.h"
#include "device/command_set.h"
#include "lighting/lighting_device.h"
#include "model/config_image.h"
#include "model/configuration_io.h"
#include "model/image_file.h"
#include "model/image_file_check.h"
#include "platform/file_target.h"

namespace tavrinex::cli {

// A resident run uses the keyboard its program already holds; any other run opens one for itself.
// The check of what was found comes only after a successful open, and its result is then the one
// the command goes by.
int openKeyboard(const Invocation& invocation, KeyboardSession& session, OpenReads reads) {
    const int code = invocation.resident
                         ? session.openResident(invocation.json, reads)
                         : session.open(invocation.virtualKeyboard, invocation.json, reads);
    if (code != kExitOk) {
        return code;
    }
    return checkOpenedKeyboard(invocation, session);
}

// Takes the first "--profile" wherever it stands: {"--profile", "1", "A", "disable"} leaves {"A",
// "disable"} and sets `profile` to 1. A second one stays in `args` for the caller to deal with.
// After a bad value `args` is unchanged and `profile` is −1.
bool takeProfileOption(std::vector<std::string>& args, int& profile) {
    profile = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--profile") {
            continue;
        }
        // With the option as the last word there is no value to read, and it gets the same message
        // as a bad one.
        const auto value = i + 1 < args.size() ? parseNumber(args[i + 1], 0, 2) : std::nullopt;
        if (!value) {
            usageFailure("--profile takes 0, 1 or 2");
            return false;
        }
        profile = static_cast<int>(*value);
        // The option and its value go together, so that the caller's positional arguments close
        // up. The loop must not go on with its old index after this.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

// Arguments are refused before the keyboard is opened, so a mistyped command costs no exchange
// with it.
int runInfo(const Invocation& invocation) {
    if (!invocation.args.empty()) {
        return usageFailure("info takes no arguments");
    }
    // Everything it prints is in the settings block.
    KeyboardSession session;
    if (const int code = openKeyboard(invocation, session, OpenReads::Settings); code != kExitOk) {
        return code;
    }
    const device::SettingsBlock& settings = session.settings();
    // The version is stored low byte first: 0x34 followed by 0x12 gives 0x1234, shown as "V1234".
    const unsigned firmware = settings[device::kSettingsFirmwareVersion] |
                              settings[device::kSettingsFirmwareVersion + 1] << 8;
    char version[16];
    std::snprintf(version, sizeof version, "V%04X", firmware);
    const int active = session.activeProfile();
    const unsigned capacity = appShared().macroAreaCapacity.load();
    std::vector<int> effects;
    // The effect codes run from this offset to the end of the block. A zero is an empty place, not
    // the end of the list, so the loop skips it and goes on.
    for (std::size_t i = device::kSettingsEffects; i < settings.size(); ++i) {
        if (settings[i] != 0) {
            effects.push_back(settings[i]);
        }
    }
    // The document gives the firmware twice: as the text people see ("V1234") and as a plain
    // number (4660 for the same version).
    if (invocation.json) {
        JsonWriter json;
        json.beginObject()
            .key("keyboards")
            .value(session.keyboardCount())
            .key("firmware")
            .value(version)
            .key("firmwareCode")
            .value(firmware)
            .key("activeProfile")
            .value(active)
            .key("macroCapacityBytes")
            .value(capacity)
            .key("effects")
            .beginArray();
        for (int code : effects) {
            json.beginObject().key("code").value(code).key("name").value(
                lighting::effectName(code));
            json.endObject();
        }
        json.endArray().endObject();
        printOut(json.str());
        return kExitOk;
    }
    std::string offered;
    for (int code : effects) {
        // The code stands beside the name because "lighting effect" takes the code.
        offered +=
            (offered.empty() ? "" : ", ") + std::to_string(code) + " " + lighting::effectName(code);
    }
    printOut(alignedRows({{"keyboards", std::to_string(session.keyboardCount())},
                          {"firmware", version},
                          {"active profile", std::to_string(active)},
                          {"macro capacity", std::to_string(capacity) + " bytes"},
                          {"effects", offered}}));
    return kExitOk;
}

// Prints the active profile without an argument and switches to the given one otherwise. A switch
// that succeeds prints nothing, with or without JSON.
int runProfile(const Invocation& invocation) {
    if (invocation.args.size() > 1) {
        return usageFailure("profile takes at most one profile number");
    }
    std::optional<long long> wanted;
    if (!invocation.args.empty()) {
        // Checked before the open, so a number outside 0 to 2 never reaches the settings block.
        wanted = parseNumber(invocation.args[0], 0, 2);
        if (!wanted) {
            return usageFailure("the profile is 0, 1 or 2");
        }
    }
    KeyboardSession session;
    if (const int code = openKeyboard(invocation, session, OpenReads::Settings); code != kExitOk) {
        return code;
    }
    if (wanted) {
        // The block read at open is the one changed and written back.
        device::SetCurrentProfileFrom(session.settings(), static_cast<int>(*wanted));
        // The outcome is read from the shared state: currentProfile equals the wanted number after
        // a successful switch, and any other value is handed to keyboardFailure as the result to
        // report.
        if (appShared().currentProfile.load() != *wanted) {
            return keyboardFailure("switching the profile", appShared().currentProfile.load());
        }
        return kExitOk;
    }
    const int active = session.activeProfile();
    if (invocation.json) {
        JsonWriter json;
        json.beginObject().key("activeProfile").value(active).endObject();
        printOut(json.str());
    } else {
        printOut(std::to_string(active) + "\n");
    }
    return kExitOk;
}

// Everything that can be refused without the keyboard is refused first; then the keyboard is read
// into the shared working image, and the file is written from that image.
int runBackup(const Invocation& invocation) {
    if (invocation.args.size() != 1) {
        return usageFailure("backup takes the name of the file to write");
    }
    const std::filesystem::path file = invocation.args[0];
    // A resident run resolves paths in the program's working folder, not the caller's, so a
    // relative name could land in the wrong place.
    if (invocation.resident && !file.is_absolute()) {
        return usageFailure(kBusRelativePathText);
    }
    // Only a regular file or a new name is written: a FIFO, a device node,
    // a folder or a symbolic link would be replaced by the new file.
    if (const platform::FileCheck target = platform::checkReplaceableFile(file); !target.ok()) {
        return usageFailure(platform::describeFileProblem(target, file, true) +
                            "; backup writes a regular file or a new name");
    }
    KeyboardSession session;
    if (const int code = openKeyboard(invocation, session, OpenReads::SettingsAndFactoryTable);
        code != kExitOk) {
        return code;
    }
    // The save below takes its content from the working image, so a failed read must return here:
    // the file that was there stays untouched, and no partial backup replaces it.
    if (const int code = loadWorkingImageFromKeyboard(); code != kExitOk) {
        return code;
    }
    // The keyboard has answered everything; the file is written whole.
    disarmDeadline();
    // The save brings a check of its own, and its result counts: reading the keyboard takes time,
    // and the target may have changed since the first check.
    if (const platform::FileCheck saved = model::saveImageFileChecked(file, true); !saved.ok()) {
        return usageFailure(platform::describeFileProblem(saved, file, true));
    }
    return kExitOk;
}

// Goes from file to memory to keyboard: the bytes are read and checked, loaded into the shared
// working image, and written from there. A bad file ends the command with a usage error before the
// keyboard is opened.
int runRestore(const Invocation& invocation) {
    if (invocation.args.size() != 1) {
        return usageFailure("restore takes the name of a profile file");
    }
    const std::filesystem::path file = invocation.args[0];
    if (invocation.resident && !file.is_absolute()) {
        return usageFailure(kBusRelativePathText);
    }
    // The file is checked before the keyboard is touched: it must be a
    // regular file (opened without waiting, so a FIFO cannot hold the tool).
    if (const platform::FileCheck source = platform::checkReadableFile(file); !source.ok()) {
        return usageFailure(platform::describeFileProblem(source, file, false));
    }
    // Read and checked whole before the keyboard is touched: a damaged,
    // cut or overlong file is bad input, and what was checked is what is
    // loaded.
    model::ImageFileRead read = model::readImageFile(file);
    if (!read.ok()) {
        return usageFailure(model::describeImageFileProblem(read, file));
    }
    KeyboardSession session;
    if (const int code = openKeyboard(invocation, session, OpenReads::SettingsAndFactoryTable);
        code != kExitOk) {
        return code;
    }
    {
        // One hold on the working image covers both the discard and the load, and ends with this
        // block, before the write to the keyboard starts.
        const model::LockedImage held = model::workingImage();
        model::DiscardWorkingImage();
        // Only 1 means loaded. The old working image is already gone by then, so the command must
        // stop here rather than write what is left to the keyboard.
        if (model::loadImageBytes(read.bytes, *held) != 1) {
            return usageFailure(file.string() + " could not be loaded");
        }
    }
    return writeWorkingImageToKeyboard(session, "restore", file.string());
}

}  // namespace tavrinex::cli
