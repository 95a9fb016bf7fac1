/*
 * Reads and writes the desktop entry that decides whether the program starts at login. A query
 * takes the first entry it finds, the user's before the system ones, and looks for the two keys
 * that switch it off. A change never touches the system folders: it writes a whole new user entry
 * that takes precedence over them. Both work on the folder list passed in, which autostartFolders
 * builds from the environment.
 */
#include "platform/autostart.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/private_files.h"

namespace tavrinex::platform {
namespace {

// A file that cannot be opened gives an empty text rather than an error.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of `key` in the entry's [Desktop Entry] group, trimmed.
std::string entryValue(const std::string& entry, const std::string& key) {
    // The first match inside the group wins, and the same key in another group is passed over.
    // Spaces around the equals sign are dropped, so "Hidden = true" gives "true"; spaces at the
    // end of the value stay. A missing key gives an empty string.
    std::istringstream lines(entry);
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line.front() == '[') {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, equals);
        while (!name.empty() && name.back() == ' ') {
            name.pop_back();
        }
        if (name == key) {
            std::string value = line.substr(equals + 1);
            value.erase(0, value.find_first_not_of(' '));
            return value;
        }
    }
    return {};
}

// Only these exact values switch the entry off; an entry with neither key counts as on.
bool switchedOn(const std::string& entry) {
    return entryValue(entry, "Hidden") != "true" &&
           entryValue(entry, "X-GNOME-Autostart-enabled") != "false";
}

// An argument of Exec: quoted when it holds anything but plain characters.
std::string execArgument(const std::string& word) {
    if (word.find_first_of(" \t\n\"'\\><~|&;$*?#()`%") == std::string::npos) {
        return word;
    }
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        // A single percent sign starts a field code in Exec, so it is doubled: /opt/50% x becomes
        // "/opt/50%% x", with the quotes.
        quoted += c == '%' ? std::string("%%") : std::string(1, c);
    }
    return quoted + "\"";
}

// A string value of a desktop entry, with the escapes the format knows.
std::string entryString(const std::string& text) {
    std::string value;
    for (char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    return value;
}

}  // namespace

AutostartFolders autostartFolders() {
    AutostartFolders folders;
    folders.user = configHome() / "autostart";
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    // A variable that is set but empty counts as unset.
    std::string list = dirs != nullptr && *dirs != '\0' ? dirs : "/etc/xdg";
    std::size_t start = 0;
    while (start <= list.size()) {
        // Without a further colon the end is the list's length, and the next start lies past it,
        // which ends the loop. For "/a:/b" the parts are 0 to 2 and 3 to 5.
        const std::size_t end = std::min(list.find(':', start), list.size());
        const std::string dir = list.substr(start, end - start);
        // Empty and relative parts are skipped; the others keep their order, which is the order
        // autostartEnabled searches in.
        if (!dir.empty() && dir.front() == '/') {
            folders.system.push_back(std::filesystem::path(dir) / "autostart");
        }
        start = end + 1;
    }
    return folders;
}

bool autostartEnabled(const AutostartFolders& folders) {
    std::error_code error;
    const std::filesystem::path user = folders.user / kAutostartEntryName;
    if (std::filesystem::is_regular_file(user, error)) {
        // The user's entry settles the answer even when it says off; the system folders are then
        // not looked at.
        return switchedOn(readFile(user));
    }
    for (const std::filesystem::path& folder : folders.system) {
        const std::filesystem::path entry = folder / kAutostartEntryName;
        if (std::filesystem::is_regular_file(entry, error)) {
            return switchedOn(readFile(entry));
        }
    }
    return false;
}

bool setAutostart(const AutostartFolders& folders, bool on, const std::filesystem::path& program) {
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tavrinex\n"
        // A program that has been removed is not started at every login.
        "TryExec=" +
        entryString(program.string()) +
        "\n"
        "Exec=" +
        execArgument(program.string()) +
        " /Start\n"
        "Icon=org.tavrinex.Tavrinex\n"
        "Terminal=false\n"
        "NoDisplay=true\n";
    // Off is written down instead of deleting the user's entry, because without one a system entry
    // would decide again. Since the file is replaced whole, no Hidden line from an earlier call
    // survives switching on.
    entry += on ? "X-GNOME-Autostart-enabled=true\n" : "Hidden=true\n";
    (void)createPrivateFolders(folders.user);  // a failure shows in the write
    return writeFileAtomically(folders.user / kAutostartEntryName, entry);
}

}  // namespace tavrinex::platform
