/*
 * Keeps each profile's user modes as text in an INI file and turns that text back into colours,
 * flags and numbers. Reads fetch a text with a default and, mode names aside, pass it through
 * parseNumbers, which replaces bad numbers one by one. Nothing is cached: each call builds the
 * file's path from the profile index and goes to the file again. Values that belong together are
 * gathered into one list first, so that a single iniWriteStrings call stores them. Only
 * ReadModeSettings and WriteModeSettings touch the shared lighting state; the rest work on their
 * arguments.
 */
#include "lighting/user_colour_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/app_paths.h"
#include "lighting/lighting_state.h"
#include "platform/atomic_file.h"
#include "platform/private_files.h"
#include "platform/private_profile.h"
#include "platform/stale_files.h"

namespace tavrinex::lighting {
namespace {

// The limit handed to each INI read here. The longest key entry written here, "255,255,255,1", has
// 13 characters, so of the stored values only a mode name can come near it.
constexpr std::size_t kValueChars = 256;
constexpr char kPresentSection[] = "PRESENTMODE";
constexpr char kNameSection[] = "MODENAME";

// Mode 3 gives "Mode3". The section holds both the settings, under word keys, and the key entries,
// under bare LED numbers, so the two kinds of key cannot collide.
std::string modeSection(int mode) {
    return "Mode" + std::to_string(mode);
}

// The index is appended to the prefix as text rather than as a path component: a prefix ending in
// "UserDengColor_" with index 2 names the file "UserDengColor_2.userd" in the same folder.
std::filesystem::path filePath(const std::filesystem::path& prefix, int index) {
    std::string name = prefix.string();
    name.append(std::to_string(index)).append(".userd");
    return name;
}

// The numbers of a comma-separated value, each checked on its own: a number
// that is missing, does not parse or lies outside [low, high] keeps the
// default in its place.
template <std::size_t N>
std::array<int, N> parseNumbers(std::string_view text, std::array<int, N> numbers,
                                std::array<std::pair<int, int>, N> ranges) {
    std::size_t pos = 0;
    // With defaults {1, 2, 3} and the range 0 to 255, "12,,300" gives {12, 2, 3}. Fields past the
    // Nth are ignored, and places the text does not reach keep their defaults.
    for (std::size_t i = 0; i < N && pos <= text.size(); ++i) {
        // Without a further comma find returns npos, which the minimum turns into the end of the
        // text, so the last field needs no comma after it.
        const std::size_t end = std::min(text.find(',', pos), text.size());
        std::string_view field = text.substr(pos, end - pos);
        while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) {
            field.remove_prefix(1);
        }
        while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) {
            field.remove_suffix(1);
        }
        bool negative = false;
        // One sign at most is taken. A sign on its own leaves an empty field, which then counts as
        // having no digits.
        if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
            negative = field.front() == '-';
            field.remove_prefix(1);
        }
        long long value = 0;
        bool digits = !field.empty();
        for (char c : field) {
            if (c < '0' || c > '9') {
                digits = false;
                break;
            }
            // The cap keeps a long run of digits from overflowing. 2^40 lies outside the range of
            // a 32-bit int, so a capped number still fails the range check below instead of
            // wrapping into it.
            value = std::min(value * 10 + (c - '0'), 1LL << 40);
        }
        if (negative) {
            value = -value;
        }
        // The range is checked on the wide value, before the cast to int could change it.
        if (digits && value >= ranges[i].first && value <= ranges[i].second) {
            numbers[i] = static_cast<int>(value);
        }
        // After the last field this is one past the text's size, which ends the loop.
        pos = end + 1;
    }
    return numbers;
}

// Each part falls back to 0 by itself, so "300,20,30" reads as 0,20,30 and not as black.
Colour parseColour(std::string_view text) {
    constexpr std::pair<int, int> kByte{0, 255};
    const std::array<int, 3> rgb = parseNumbers<3>(text, {0, 0, 0}, {kByte, kByte, kByte});
    return makeColour(static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                      static_cast<std::uint8_t>(rgb[2]));
}

std::string formatColour(Colour colour) {
    std::string text = std::to_string(redOf(colour));
    text.append(",").append(std::to_string(greenOf(colour)));
    text.append(",").append(std::to_string(blueOf(colour)));
    return text;
}

// Falls back to 0 both for a missing key and for a number outside the range, so low and high must
// enclose 0 for the result to stay within them.
int readNumber(int profile, std::string_view section, std::string_view key, int low, int high) {
    const std::string text =
        platform::iniReadString(userColourFile(profile), section, key, "0", kValueChars);
    return parseNumbers<1>(text, {0}, {std::pair{low, high}})[0];
}

// Without content an empty file is still written. It then counts as present for
// PrepareUserColourFolder, and reads from it give their defaults.
void copyTemplateTo(const std::optional<std::string>& content, int profile) {
    platform::writeFileAtomically(userColourFile(profile), content.value_or(std::string()));
}

}  // namespace

std::filesystem::path userColourFile(int profile) {
    return filePath(perUserFolder() / "UserDengColor_", profile);
}

// The template's index 3 follows the last profile index, 2, so its name differs from that of each
// working file. A prefix set in the application paths takes precedence over the Skins folder.
std::filesystem::path userColourTemplate() {
    std::filesystem::path prefix = appPaths().userColourPrefix;
    if (prefix.empty()) {
        prefix = appPaths().executableFolder / "Skins" / "UserDengColor_";
    }
    return filePath(prefix, 3);
}

void PrepareUserColourFolder() {
    const std::filesystem::path folder = perUserFolder();
    (void)platform::createPrivateFolders(folder);  // a failure shows in the writes
    std::error_code error;
    // A run killed part-way leaves at most some files missing (each copy is
    // atomic) and a temporary; the next run finishes what it began.
    platform::removeStaleTemporaries(folder);
    // The outer optional tells whether the template was tried, the inner one whether it could be
    // read. The template is thus read at most once, not at all when no file is missing, and a
    // failed read is not repeated for the next profile.
    std::optional<std::optional<std::string>> content;
    for (int p = 0; p < kProfileCount; ++p) {
        // symlink_status does not follow links, so a link whose target is gone counts as present
        // and is not replaced. The overload with an error code reports trouble through the type
        // instead of throwing.
        const std::filesystem::file_status status =
            std::filesystem::symlink_status(userColourFile(p), error);
        if (status.type() != std::filesystem::file_type::not_found) {
            continue;  // present, or cannot be told: left as it is
        }
        if (!content) {
            content = platform::readWholeFile(userColourTemplate());
        }
        copyTemplateTo(*content, p);
    }
}

void CopyUserColourTemplate(int profile) {
    copyTemplateTo(platform::readWholeFile(userColourTemplate()), profile);
}

// A stored mode outside 0 to 9 reads as mode 0, so the result can be used as a mode index without
// another check.
int ReadPresentMode(int profile) {
    return readNumber(profile, kPresentSection, "mode", 0, kUserModeCount - 1);
}

void WritePresentMode(int profile, int mode) {
    platform::iniWriteString(userColourFile(profile), kPresentSection, "mode",
                             std::to_string(mode));
}

// The name is returned as stored, without parsing; a mode that has none reads as "0".
std::string ReadModeName(int profile, int mode) {
    return platform::iniReadString(userColourFile(profile), kNameSection, std::to_string(mode), "0",
                                   kValueChars);
}

void WriteModeName(int profile, int mode, std::string_view name) {
    platform::iniWriteString(userColourFile(profile), kNameSection, std::to_string(mode), name);
}

// "jcolor" is the base colour and "color" the brush colour; settingsValues writes the same keys,
// and the two must be changed together.
ModeSettings readModeSettings(int profile, int mode) {
    const std::filesystem::path file = userColourFile(profile);
    const std::string section = modeSection(mode);
    ModeSettings settings;
    settings.tool = readNumber(profile, section, "tool", 0, 1);
    settings.baseColour =
        parseColour(platform::iniReadString(file, section, "jcolor", "0,0,0", kValueChars));
    settings.brushColour =
        parseColour(platform::iniReadString(file, section, "color", "0,0,0", kValueChars));
    return settings;
}

namespace {

std::vector<std::pair<std::string, std::string>> settingsValues(const ModeSettings& settings) {
    return {
        {"tool", std::to_string(settings.tool)},
        {"jcolor", formatColour(settings.baseColour)},
        {"color", formatColour(settings.brushColour)},
    };
}

// Appends to the list, so that WriteModeColours can put the settings and the keys into one write.
void addKeyValues(std::vector<std::pair<std::string, std::string>>& values,
                  std::span<const std::pair<int, KeyEntry>> entries) {
    for (const auto& [led, entry] : entries) {
        values.emplace_back(std::to_string(led), formatKeyEntry(entry.colour, entry.baseColoured));
    }
}

}  // namespace

void writeModeSettings(int profile, int mode, const ModeSettings& settings) {
    platform::iniWriteStrings(userColourFile(profile), modeSection(mode), settingsValues(settings));
}

bool WriteModeColours(int profile, int mode, const ModeSettings& settings,
                      std::span<const std::pair<int, KeyEntry>> entries) {
    std::vector<std::pair<std::string, std::string>> values = settingsValues(settings);
    addKeyValues(values, entries);
    return platform::iniWriteStrings(userColourFile(profile), modeSection(mode), values);
}

// Copies the three settings into the lighting state and leaves its key colours and selected mode
// alone.
void ReadModeSettings(int profile, int mode) {
    const ModeSettings settings = readModeSettings(profile, mode);
    LightingState& state = lightingState();
    state.tool = settings.tool;
    state.baseColour = settings.baseColour;
    state.brushColour = settings.brushColour;
}

void WriteModeSettings(int profile, int mode) {
    const LightingState& state = lightingState();
    writeModeSettings(profile, mode, {state.tool, state.baseColour, state.brushColour});
}

// The text default and the number defaults agree, so a missing key and an unreadable one both give
// red with the flag set. "10,20,30" also reads with the flag set; only a fourth number of 0 clears
// it.
KeyEntry ReadKeyEntry(int profile, int mode, int led) {
    const std::string text = platform::iniReadString(userColourFile(profile), modeSection(mode),
                                                     std::to_string(led), "255,0,0,1", kValueChars);
    constexpr std::pair<int, int> kByte{0, 255};
    // Any nonzero number sets the flag. One beyond this range falls back to 1, which means the
    // same.
    constexpr std::pair<int, int> kAny{-(1 << 30), 1 << 30};
    const std::array<int, 4> numbers =
        parseNumbers<4>(text, {255, 0, 0, 1}, {kByte, kByte, kByte, kAny});
    return {makeColour(static_cast<std::uint8_t>(numbers[0]), static_cast<std::uint8_t>(numbers[1]),
                       static_cast<std::uint8_t>(numbers[2])),
            numbers[3] != 0};
}

std::string formatKeyEntry(Colour colour, bool baseColoured) {
    return formatColour(colour).append(baseColoured ? ",1" : ",0");
}

void WriteKeyEntry(int profile, int mode, int led, Colour colour, bool baseColoured) {
    platform::iniWriteString(userColourFile(profile), modeSection(mode), std::to_string(led),
                             formatKeyEntry(colour, baseColoured));
}

// An empty list returns before the file is touched.
void WriteKeyEntries(int profile, int mode, std::span<const std::pair<int, KeyEntry>> entries) {
    if (entries.empty()) {
        return;
    }
    std::vector<std::pair<std::string, std::string>> values;
    values.reserve(entries.size());
    addKeyValues(values, entries);
    platform::iniWriteStrings(userColourFile(profile), modeSection(mode), values);
}

}  // namespace tavrinex::lighting
