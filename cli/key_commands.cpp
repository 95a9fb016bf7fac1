// keys, key, macros, macro add, macro remove.
#include <algorithm>
#include <cstdio>
#include <mutex>

#include "app/app_shared.h"
#include "app/language_texts.h"
#include "cli/cli_values.h"
#include "cli/command_output.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/key_arguments.h"
#include "cli/macro_arguments.h"
#include "cli/macro_listing.h"
#include "device/command_set.h"
#include "model/config_image.h"
#include "model/key_function_words.h"
#include "model/key_table_codec.h"
#include "model/macro_area.h"
#include "platform/utf.h"

namespace tavrinex::cli {
namespace {

using model::KeyFunctionRecord;
using model::KeyFunctionType;
using model::KeySlot;

// The last valid slot, so loops over the slots compare with <=.
constexpr KeySlot kLastSlot = model::kGKeySlotA + model::kGKeySlots - 1;

bool isGKeySlot(KeySlot slot) {
    return slot >= model::kGKeySlotA && slot <= kLastSlot;
}

// A negative profile means that --profile was not given. The result can still be negative when the
// keyboard's profile cannot be read, which the caller has to test.
int activeProfileOr(int profile) {
    return profile >= 0 ? profile : device::GetCurrentProfile();
}

// A record back to the key's default, keeping the flags no command changes.
void resetRecord(KeyFunctionRecord& record, KeySlot slot) {
    record.type = static_cast<std::uint16_t>(KeyFunctionType::Default);
    record.value = 0;
    // The same extra value that parseFunction gives for "default", so a G key reset here carries
    // its code like one set by command.
    record.extra = isGKeySlot(slot) ? model::gKeyCode(slot - model::kGKeySlotA) : 0;
}

// Puts back together a text that arrived as separate arguments: "name", "A", "down", "120" from
// index 1 gives "A down 120". A start at or past the end gives an empty text.
std::string joined(const std::vector<std::string>& words, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < words.size(); ++i) {
        text += (i > from ? " " : "") + words[i];
    }
    return text;
}

// Opens the keyboard and reads its configuration into the working image.
int openWithConfiguration(const Invocation& invocation, KeyboardSession& session) {
    // The load follows only a successful opening. The session stays with the caller, which needs
    // it again for writing the image back.
    if (const int code = openKeyboard(invocation, session, OpenReads::SettingsAndFactoryTable);
        code != kExitOk) {
        return code;
    }
    return loadWorkingImageFromKeyboard();
}

// Checks all it can before the keyboard is opened, then adds the macro to the working image and
// writes that out. The arguments are taken by value because --repeat is cut out of them.
int macroAdd(std::vector<std::string> args, const Invocation& invocation) {
    long long repeat = 1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--repeat") {
            // --repeat may stand anywhere, even last, where the size test keeps the read of its
            // value inside the vector. The upper limit of 255 lets the count fit the 8-bit
            // repeatCount later.
            const auto value =
                i + 1 < args.size() ? parseNumber(args[i + 1], 1, 255) : std::nullopt;
            if (!value) {
                return usageFailure("--repeat takes 1 to 255");
            }
            repeat = *value;
            // Removes the option and its value together, so that the name is args[0] and the
            // events follow from args[1] wherever the option stood.
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    if (args.size() < 2) {
        return usageFailure("macro add takes a name and the events, e.g. \"A down 120, A up 0\"");
    }
    const std::u16string name = platform::utf8ToUtf16(args[0]);
    // The length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    if (name.empty() || name.size() > model::kMacroNameChars) {
        return usageFailure("a macro name has 1 to 249 characters");
    }
    std::string error;
    const auto events = parseMacroEvents(joined(args, 1), error);
    if (!events) {
        return usageFailure(error);
    }
    KeyboardSession session;
    if (const int code = openWithConfiguration(invocation, session); code != kExitOk) {
        return code;
    }
    {
        // The inner block ends the life of the locked image before writeWorkingImageToKeyboard is
        // called.
        const model::LockedImage image = model::workingImage();
        std::vector<model::MacroRecord>& macros = image->macros;
        if (macros.size() >= model::kMaxMacros) {
            return usageFailure(GetText("MACRO_ERR_MAX", GetLanguageIndex()));
        }
        for (const model::MacroRecord& macro : macros) {
            if (macro.name == name) {
                return usageFailure("a macro named \"" + args[0] + "\" exists");
            }
        }
        model::MacroRecord macro;
        macro.name = name;
        macro.repeatCount = static_cast<std::uint8_t>(repeat);
        macro.events = *events;
        // Takes the lowest free id: with 1, 2 and 4 in use the new macro gets 3. One is always
        // free, since the count was found to be below kMaxMacros above.
        for (std::uint16_t id = 1; id <= model::kMaxMacros; ++id) {
            if (std::none_of(macros.begin(), macros.end(),
                             [&](const model::MacroRecord& m) { return m.macroId == id; })) {
                macro.macroId = id;
                break;
            }
        }
        macros.push_back(macro);
        // Measured with the new macro already in the list, so its own size counts. Failing here
        // returns before anything is written to the keyboard.
        if (model::macroAreaSize(macros).withoutNames > appShared().macroAreaCapacity.load()) {
            return usageFailure(GetText("EXTRA_MACRO_TOO_LONG", GetLanguageIndex()));
        }
    }
    return writeWorkingImageToKeyboard(session, "macro add", args[0]);
}

int macroRemove(const std::vector<std::string>& args, const Invocation& invocation) {
    if (args.size() != 1) {
        return usageFailure("macro remove takes the macro's name or id");
    }
    KeyboardSession session;
    if (const int code = openWithConfiguration(invocation, session); code != kExitOk) {
        return code;
    }
    {
        const model::LockedImage locked = model::workingImage();
        model::ConfigImage& image = *locked;
        const model::MacroRecord* macro = findMacro(args[0], image.macros);
        if (macro == nullptr) {
            return usageFailure("no macro \"" + args[0] + "\"");
        }
        // Copied now because macro points into image.macros, and the id is needed on its own for
        // comparing the records.
        const std::uint16_t id = macro->macroId;
        // Keys that play it fall back to their default.
        for (std::size_t r = 0; r < model::kRecordCount; ++r) {
            KeyFunctionRecord& record = image.records[r];
            if (record.kind() == KeyFunctionType::PlayMacro && record.value == id) {
                resetRecord(record, static_cast<KeySlot>(r % model::kRecordsPerProfile));
            }
        }
        // The distance from the start of the data turns the pointer into an index for erase. It
        // has to be the last use of macro, which the erase invalidates.
        image.macros.erase(image.macros.begin() + (macro - image.macros.data()));
    }
    return writeWorkingImageToKeyboard(session, "macro remove", args[0]);
}

}  // namespace

int runKeys(const Invocation& invocation) {
    std::vector<std::string> args = invocation.args;
    int profile = -1;
    // Works on a copy of the arguments, from which the option is taken out; whatever is left
    // afterwards is refused.
    if (!takeProfileOption(args, profile)) {
        return kExitUsage;
    }
    if (!args.empty()) {
        return usageFailure("keys takes only --profile N");
    }
    // Only what it prints: the shown profile's key table against the
    // factory table, and the names of the macros its keys play.
    KeyboardSession session;
    if (const int code = openKeyboard(invocation, session, OpenReads::SettingsAndFactoryTable);
        code != kExitOk) {
        return code;
    }
    const int active = session.activeProfile();
    if (active < 0) {
        // As a read of the whole configuration, which needs the active
        // profile, has always refused.
        return configurationFailure(
            {device::CommandResult::NoDevice, model::ConfigurationStep::ActiveProfile});
    }
    // The active profile is only the fallback, but it must have been readable even when --profile
    // names another one.
    profile = profile >= 0 ? profile : active;
    device::KeyTable table{};
    if (const device::CommandResult result = device::ReadKeyTableBlock(table, profile);
        result != device::CommandResult::Ok) {
        return configurationFailure({result, model::ConfigurationStep::ReadKeyTable, profile});
    }
    std::vector<KeyFunctionRecord> records(model::kRecordsPerProfile);
    // A view over records, not a copy: decodeKeyTable fills the vector through it, and the vector
    // must outlive it.
    const model::ProfileBlock block(records.data(), model::kRecordsPerProfile);
    model::decodeKeyTable(table, model::defaultKeyTable(), block);
    // Macro ids are positions + 1 in the keyboard's area.
    std::vector<bool> played;
    for (KeySlot slot = 0; slot <= kLastSlot; ++slot) {
        const KeyFunctionRecord& record = block[slot];
        // Id 0 has no position, and without this test value - 1 would wrap round to a huge index.
        if (record.kind() == KeyFunctionType::PlayMacro && record.value >= 1) {
            // Grows to the highest id seen and never shrinks. If the first id met is 3, the vector
            // becomes false, false, true; a later id 1 only sets the first entry.
            played.resize(std::max<std::size_t>(played.size(), record.value), false);
            played[record.value - 1] = true;
        }
    }
    std::vector<model::MacroRecord> macros;
    // When no key plays a macro, the listing is not read at all and the names are looked up in an
    // empty list.
    if (!played.empty()) {
        MacroListing listing = readMacroListing([&played](std::size_t position) {
            // The size test comes first because the listing may ask about positions past the
            // highest one played.
            return position < played.size() && played[position];
        });
        if (!listing.outcome.ok()) {
            return configurationFailure(listing.outcome);
        }
        macros = std::move(listing.macros);
    }
    std::vector<std::vector<std::string>> rows;
    // Both forms are filled in the same loop and only one is printed, so a column added to one
    // usually belongs in the other.
    JsonWriter json;
    json.beginObject().key("profile").value(profile).key("keys").beginArray();
    for (const KeySlot slot : model::changedKeySlots(block)) {
        // Key tables carry no program or text: those come only from files.
        const std::string function = model::toolFunctionWords(block[slot], macros, nullptr);
        const std::string name = model::toolSlotName(slot);
        rows.push_back({name, function});
        json.beginObject().key("key").value(name).key("slot").value(slot);
        json.key("function").value(function).endObject();
    }
    json.endArray().endObject();
    if (invocation.json) {
        printOut(json.str());
    } else {
        printOut(alignedRows(rows));
    }
    return kExitOk;
}

int runKey(const Invocation& invocation) {
    std::vector<std::string> args = invocation.args;
    int profile = -1;
    if (!takeProfileOption(args, profile)) {
        return kExitUsage;
    }
    if (args.size() != 2) {
        return usageFailure("key takes [--profile N] KEY FUNCTION");
    }
    KeyboardSession session;
    if (const int code = openKeyboard(invocation, session, OpenReads::SettingsAndFactoryTable);
        code != kExitOk) {
        return code;
    }
    std::string error;
    // Checked after the opening, which reads the factory table this looks in, but before the whole
    // configuration is loaded, so a wrong key name fails early.
    const auto slot = parseProgrammableKey(args[0], error);
    if (!slot) {
        return usageFailure(error);
    }
    if (const int code = loadWorkingImageFromKeyboard(); code != kExitOk) {
        return code;
    }
    // Resolved before the image is touched, because the profile selects the block to change and
    // appears in the final message.
    profile = activeProfileOr(profile);
    if (profile < 0) {
        return keyboardFailure("reading the active profile", -1);
    }
    {
        const model::LockedImage locked = model::workingImage();
        model::ConfigImage& image = *locked;
        // Parsed only now because "macro:" arguments are looked up among the macros just loaded,
        // and while the image is locked because findMacro returns a pointer into them.
        const auto function = parseFunction(args[1], *slot, image.macros, error);
        if (!function) {
            return usageFailure(error);
        }
        KeyFunctionRecord& record = image.profileBlock(profile)[*slot];
        // Copied field by field instead of assigning the whole record, so that the flags already
        // in it survive.
        record.type = function->type;
        record.extra = function->extra;
        record.value = function->value;
    }
    return writeWorkingImageToKeyboard(
        session, "key", args[0] + " " + args[1] + " on profile " + std::to_string(profile));
}

int runMacros(const Invocation& invocation) {
    if (!invocation.args.empty()) {
        return usageFailure("macros takes no arguments");
    }
    // Only what it prints: each macro's head (repeat count, number of
    // events) and name; no key tables, no events.
    KeyboardSession session;
    // Settings are enough, as no key is decoded against the factory table.
    if (const int code = openKeyboard(invocation, session, OpenReads::Settings); code != kExitOk) {
        return code;
    }
    if (session.activeProfile() < 0) {
        // As a read of the whole configuration, which needs the active
        // profile, has always refused.
        return configurationFailure(
            {device::CommandResult::NoDevice, model::ConfigurationStep::ActiveProfile});
    }
    // Accepts each position, where runKeys asks only for the macros its keys play.
    const MacroListing listing = readMacroListing([](std::size_t) { return true; });
    if (!listing.outcome.ok()) {
        return configurationFailure(listing.outcome);
    }
    // The first row is the heading of the text table; the JSON form carries the same words as
    // member names.
    std::vector<std::vector<std::string>> rows{{"id", "name", "repeat", "events"}};
    JsonWriter json;
    json.beginObject().key("macros").beginArray();
    for (const model::MacroRecord& macro : listing.macros) {
        const std::string name = platform::utf16ToUtf8(macro.name);
        rows.push_back({std::to_string(macro.macroId), name, std::to_string(macro.repeatCount),
                        std::to_string(macro.events.size())});
        json.beginObject().key("id").value(macro.macroId).key("name").value(name);
        // The cast picks one overload: JsonWriter has none for size_t, and the call would be
        // ambiguous.
        json.key("repeat")
            .value(macro.repeatCount)
            .key("events")
            .value(static_cast<int>(macro.events.size()));
        json.endObject();
    }
    json.endArray().endObject();
    printOut(invocation.json ? json.str() : alignedRows(rows));
    return kExitOk;
}

int runMacro(const Invocation& invocation) {
    const std::vector<std::string>& args = invocation.args;
    if (!args.empty() && args[0] == "add") {
        // The word "add" is left out of the copy, so macroAdd finds the name or an option at index
        // 0. The words are compared exactly, case included.
        return macroAdd({args.begin() + 1, args.end()}, invocation);
    }
    if (!args.empty() && args[0] == "remove") {
        return macroRemove({args.begin() + 1, args.end()}, invocation);
    }
    return usageFailure("macro takes add or remove");
}

}  // namespace tavrinex::cli
