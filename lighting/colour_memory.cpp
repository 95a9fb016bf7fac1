/*
 * Keeps a text file of the key colours last written to each keyboard, and the entry of the
 * keyboard in hand in memory. attach loads that entry and has to come first, since the changing
 * methods do nothing without a keyboard name. remember and noteAnswered alter the entry, and save
 * reads the file again, puts the entry in and replaces the file in one step. The format and parse
 * functions must stay each other's inverse, or saving would lose the other keyboards' entries.
 */
#include "lighting/colour_memory.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include "device/keyboard_access.h"
#include "lighting/lighting_state.h"
#include "platform/atomic_file.h"
#include "platform/atomic_write.h"
#include "platform/diagnostics.h"
#include "platform/paths.h"
#include "platform/text_format.h"

namespace tavrinex::lighting {
namespace {

// The header states its counts on its own. These stop the build if they drift apart, because
// remember checks a profile against kProfileCount and then indexes arrays sized by
// kRememberedProfiles.
static_assert(kRememberedProfiles == static_cast<std::size_t>(kProfileCount));
static_assert(kRememberedLeds == kLedCount);

constexpr std::string_view kHeading =
    "# The key colours this computer last wrote to each keyboard (Tavrinex).\n";
constexpr std::string_view kSectionStart = "[keyboard ";
// As wide as a colour's six hex digits, so LED n always starts at character n * 6. A dash is no
// hex digit, so it cannot be confused with a colour.
constexpr std::string_view kUnwritten = "------";
constexpr char kHexDigits[] = "0123456789abcdef";

std::string hexOf(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        text.push_back(kHexDigits[byte >> 4]);
        text.push_back(kHexDigits[byte & 0x0F]);
    }
    return text;
}

// The bytes of an even run of hex digits; nothing when it is not one.
std::optional<std::string> bytesOfHex(std::string_view text) {
    // Two digits make a byte, and this check also keeps text[i + 1] below in range. Empty text
    // passes and gives an empty string, which the heading check in parseColourMemory refuses
    // separately.
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = platform::hexDigit(text[i]);
        const int low = platform::hexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

// Gives 126 * 6 = 756 characters. The `written` bit decides, not the colour, so an LED written
// black is "000000" while one never written is "------".
std::string formatProfile(const KeyboardColours& keyboard, std::size_t profile) {
    std::string text;
    text.reserve(kRememberedLeds * 6);
    for (std::size_t led = 0; led < kRememberedLeds; ++led) {
        if (keyboard.written[profile].test(led)) {
            text += hexOf(std::span(keyboard.colours[profile]).subspan(led * 3, 3));
        } else {
            text += kUnwritten;
        }
    }
    return text;
}

// A failure halfway leaves the LEDs already read changed in `keyboard`. That does no harm because
// parseColourMemory drops the whole entry when a line fails.
bool parseProfile(std::string_view text, KeyboardColours& keyboard, std::size_t profile) {
    if (text.size() != kRememberedLeds * 6) {
        return false;
    }
    for (std::size_t led = 0; led < kRememberedLeds; ++led) {
        const std::string_view field = text.substr(led * 6, 6);
        if (field == kUnwritten) {
            keyboard.written[profile].reset(led);
            continue;
        }
        const std::optional<std::string> rgb = bytesOfHex(field);
        if (!rgb) {
            return false;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            keyboard.colours[profile][led * 3 + i] = static_cast<std::uint8_t>((*rgb)[i]);
        }
        keyboard.written[profile].set(led);
    }
    return true;
}

// One entry's lines after its heading; false when one of them is damaged.
bool parseEntryLine(std::string_view line, KeyboardColours& keyboard) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "answered") {
        if (value != "0" && value != "1") {
            return false;
        }
        keyboard.answered = value == "1";
        return true;
    }
    for (std::size_t p = 0; p < kRememberedProfiles; ++p) {
        if (key == "profile" + std::to_string(p)) {
            return parseProfile(value, keyboard, p);
        }
    }
    return true;  // a key of a later version: left as it is
}

}  // namespace

// Tests the `written` bits rather than the colours, so a keyboard painted entirely black still
// counts as known.
bool KeyboardColours::known() const {
    return answered ||
           std::any_of(written.begin(), written.end(), [](const auto& leds) { return leds.any(); });
}

std::string formatColourMemory(std::span<const KeyboardColours> keyboards) {
    std::string text(kHeading);
    for (const KeyboardColours& keyboard : keyboards) {
        // The name goes out in hex, so a line break or a bracket in it cannot upset the line
        // format.
        const std::span<const std::uint8_t> name(
            reinterpret_cast<const std::uint8_t*>(keyboard.keyboard.data()),
            keyboard.keyboard.size());
        text.append(kSectionStart).append(hexOf(name)).append("]\n");
        text.append("answered=").append(keyboard.answered ? "1" : "0").append("\n");
        for (std::size_t p = 0; p < kRememberedProfiles; ++p) {
            text.append("profile")
                .append(std::to_string(p))
                .append("=")
                .append(formatProfile(keyboard, p))
                .append("\n");
        }
    }
    return text;
}

std::vector<KeyboardColours> parseColourMemory(std::string_view text) {
    std::vector<KeyboardColours> keyboards;
    std::optional<KeyboardColours> entry;
    bool damaged = false;
    // Closes the entry being read: keeps it if whole, drops it if damaged. It runs at every
    // heading and once more after the loop, as nothing else marks the end of the last entry.
    const auto finish = [&] {
        if (entry && !damaged) {
            keyboards.push_back(std::move(*entry));
        }
        entry.reset();
        damaged = false;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // A last line without a line break still counts; `pos` then passes the end and the loop
        // stops.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            finish();
            std::optional<std::string> name;
            // The prefix ends in a space, so a line that also ends in "]" is longer than the
            // prefix and the length below cannot wrap. "[keyboard 6b31]" has 15 characters,
            // leaving 15 - 10 - 1 = 4 digits, which decode to "k1".
            if (line.starts_with(kSectionStart) && line.back() == ']') {
                name = bytesOfHex(
                    line.substr(kSectionStart.size(), line.size() - kSectionStart.size() - 1));
            }
            entry.emplace();
            // A bad heading still opens an entry, so the lines under it are read into something
            // finish will discard.
            damaged = !name || name->empty();
            if (name) {
                entry->keyboard = *name;
            }
            continue;
        }
        if (entry && !parseEntryLine(line, *entry)) {
            damaged = true;
        }
    }
    finish();
    // One entry per keyboard: the last one counts.
    std::vector<KeyboardColours> unique;
    // Going backwards meets the last entry of each keyboard first, and inserting at the front
    // restores the file's order: A, B, A becomes B, A. save depends on that order when it drops
    // the oldest.
    for (auto it = keyboards.rbegin(); it != keyboards.rend(); ++it) {
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const KeyboardColours& k) { return k.keyboard == it->keyboard; })) {
            unique.insert(unique.begin(), std::move(*it));
        }
    }
    return unique;
}

std::filesystem::path colourMemoryFile() {
    return platform::configHome() / "Vornex_MC7310" / "written-colours";
}

std::string keyboardIdentity(const device::SettingsBlock& settings) {
    std::string identity = device::attachedKeyboardName();
    identity.push_back('|');
    // One byte shorter than the block, because the active profile is cut out and the bytes after
    // it move down by one. With it left in, switching profiles would make the same keyboard look
    // like a new one.
    std::array<std::uint8_t, device::kSettingsBlockSize - 1> steady{};
    std::copy_n(settings.begin(), device::kSettingsActiveProfile, steady.begin());
    std::copy(settings.begin() + device::kSettingsActiveProfile + 1, settings.end(),
              steady.begin() + device::kSettingsActiveProfile);
    identity += hexOf(steady);
    return identity;
}

void ColourMemory::attach(const std::filesystem::path& file, std::string keyboard) {
    file_ = file;
    keyboard_ = std::move(keyboard);
    // Starts from an empty entry, so nothing of the previous keyboard remains when the file has no
    // match.
    entry_ = KeyboardColours{};
    entry_.keyboard = keyboard_;
    const std::optional<std::string> text = platform::readWholeFile(file_);
    for (KeyboardColours& known : parseColourMemory(text.value_or(std::string()))) {
        if (known.keyboard == keyboard_) {
            entry_ = std::move(known);
        }
    }
    // Fixed at this moment: colours written later make the entry known but do not change what
    // knewKeyboard answers.
    knew_ = entry_.known();
}

bool ColourMemory::noteWritten(int profile, int firstLed, std::span<const std::uint8_t> bytes) {
    if (!attached()) {
        return false;
    }
    remember(profile, firstLed, bytes);
    return save();
}

void ColourMemory::remember(int profile, int firstLed, std::span<const std::uint8_t> bytes) {
    if (!attached() || profile < 0 || profile >= kProfileCount || firstLed < 0) {
        return;
    }
    const auto p = static_cast<std::size_t>(profile);
    // Takes whole triples only, so 7 bytes set two LEDs and the last byte is ignored. With
    // firstLed 10, i = 3 is LED 11, stored at bytes 33 to 35; anything beyond the last LED is
    // dropped.
    for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
        const std::size_t led = static_cast<std::size_t>(firstLed) + i / 3;
        if (led >= kRememberedLeds) {
            break;
        }
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), 3,
                    entry_.colours[p].begin() + static_cast<std::ptrdiff_t>(led * 3));
        entry_.written[p].set(led);
    }
}

bool ColourMemory::noteAnswered() {
    if (!attached()) {
        return false;
    }
    entry_.answered = true;
    return save();
}

bool ColourMemory::save() {
    if (!attached()) {
        return false;
    }
    // Read afresh instead of kept from attach, so entries that another process saved in the
    // meantime are carried over.
    const std::optional<std::string> text = platform::readWholeFile(file_);
    std::vector<KeyboardColours> keyboards = parseColourMemory(text.value_or(std::string()));
    std::erase_if(keyboards, [&](const KeyboardColours& k) { return k.keyboard == keyboard_; });
    keyboards.push_back(entry_);  // the one met last goes last
    // With 33 entries the range covers just the first. The entry in hand was added at the end, so
    // it is not the one dropped.
    if (keyboards.size() > kRememberedKeyboards) {
        keyboards.erase(keyboards.begin(),
                        keyboards.end() - static_cast<std::ptrdiff_t>(kRememberedKeyboards));
    }
    platform::AtomicWriteOptions options;
    options.mode = S_IRUSR | S_IWUSR;
    options.createFolders = true;
    const int error =
        platform::replaceFileAtomically(file_, formatColourMemory(keyboards), options);
    // Zero means success; any other value is an errno code, turned into text here. The entry stays
    // in memory after a failure, so a later save can still write it.
    if (error != 0) {
        platform::diagnose("lighting: cannot write " + file_.string() + ": " +
                           std::generic_category().message(error));
        return false;
    }
    return true;
}

}  // namespace tavrinex::lighting
