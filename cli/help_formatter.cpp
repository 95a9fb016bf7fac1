/*
 * Turns the command table and CLI11's own description, option groups and footer into help pages.
 * make_help chooses the page: a Sub listing goes to the CLI11 formatter, the app without a parent
 * gets the tool's page, and another app gets a command page. Both page builders send table text
 * through wrapText, which takes break points from pieces and joins them again up to the width.
 */
#include "cli/help_formatter.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace tavrinex::cli {
namespace {

// Where the text of each command starts in the tool's list of commands.
constexpr std::size_t kCommandColumn = 14;

// The pieces a line may break between. In a text a bar stays with the word
// after it, so that no line ends on it.
std::vector<std::string> pieces(const std::string& text, bool alternatives) {
    // With alternatives, "a | b c" gives "a" and "b c", the bars being dropped for wrapText to put
    // back. Without, "a | b c" gives "a", "| b" and "c".
    std::vector<std::string> out;
    const std::string_view separator = alternatives ? " | " : " ";
    std::size_t start = 0;
    bool bar = false;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // On the last round end is npos, so the count is huge and substr cuts it to what remains.
        std::string piece = text.substr(start, end - start);
        if (bar) {
            out.back() += " " + piece;
        } else {
            out.push_back(std::move(piece));
        }
        bar = !alternatives && out.back() == "|";
        if (end == std::string::npos) {
            return out;
        }
        start = end + separator.size();
    }
}

}  // namespace

std::string wrapText(const std::string& lead, const std::string& text, std::size_t indent,
                     bool alternatives, std::size_t width) {
    const std::string joint = alternatives ? " | " : " ";
    const std::string opening = alternatives ? "| " : "";
    std::string out;
    std::string line = lead;
    bool empty = true;  // nothing of `text` on this line yet
    for (const std::string& piece : pieces(text, alternatives)) {
        // The test needs a piece already on the line, so an overlong first piece is kept whole
        // instead of leaving a bare lead. A line of exactly width still fits.
        if (!empty && line.size() + joint.size() + piece.size() > width) {
            out += line + "\n";
            line = std::string(indent, ' ') + opening + piece;
        } else {
            line += (empty ? std::string() : joint) + piece;
        }
        empty = false;
    }
    return out + line + "\n";
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name,
                                     CLI::AppFormatMode mode) const {
    if (mode == CLI::AppFormatMode::Sub) {
        return CLI::Formatter::make_help(app, std::move(name), mode);
    }
    // Only the top-level app has no parent.
    return app->get_parent() == nullptr ? rootHelp(app) : commandHelp(app, name);
}

std::string HelpFormatter::rootHelp(const CLI::App* app) const {
    std::string out = rootUsage_ + make_description(app) +
                      make_groups(app, CLI::AppFormatMode::Normal) + "\nCommands:\n";
    for (const Command& command : commands()) {
        std::string lead = "  " + std::string(command.name);
        // resize cuts as well as pads: after the two leading spaces a name has 12 columns, 11 if a
        // gap is to stay before the text.
        lead.resize(kCommandColumn, ' ');
        const std::string help = command.help;
        if (*command.usage == '\0') {
            out += wrapText(lead, help, kCommandColumn, false);
            continue;
        }
        out += wrapText(lead, help + ":", kCommandColumn, false);
        out += wrapText(std::string(kCommandColumn, ' '),
                        std::string(command.name) + " " + command.usage, kCommandColumn, true);
    }
    return out + "\n" + make_footer(app);
}

std::string HelpFormatter::commandHelp(const CLI::App* app, const std::string& name) const {
    const Command* command = findCommand(app->get_name());
    const std::string lead = "Usage: " + name;
    // The indent equals the printed lead with its space, so the alternatives line up: "Usage: tool
    // key" has 15 characters and the next lines start after 16.
    std::string out = command == nullptr || *command->usage == '\0'
                          ? lead + "\n"
                          : wrapText(lead + " ", command->usage, lead.size() + 1, true);
    if (command != nullptr) {
        std::string help = command->help;
        // The cast matters because toupper is undefined for negative char values. An empty help is
        // harmless here: help[0] is then the terminator, which stays zero.
        help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
        out += wrapText("", help + ".", 0, false);
    }
    return out + make_groups(app, CLI::AppFormatMode::Normal) + "\n" + make_footer(app);
}

}  // namespace tavrinex::cli
