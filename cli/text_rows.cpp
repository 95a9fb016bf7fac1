#include <algorithm>

#include "cli/commands.h"
#include "cli/terminal_text.h"

namespace tavrinex::cli {
namespace {

// Width on the terminal: one column per character.
std::size_t width(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        count += (c & 0xC0) != 0x80;
    }
    return count;
}

}  // namespace

std::string alignedRows(const std::vector<std::vector<std::string>>& raw) {
    // Names and texts come from the keyboard and from files: a control
    // character in them is shown, never sent to the terminal.
    std::vector<std::vector<std::string>> rows;
    rows.reserve(raw.size());
    for (const auto& row : raw) {
        std::vector<std::string>& safe = rows.emplace_back();
        for (const std::string& cell : row) {
            safe.push_back(terminalSafe(cell));
        }
    }
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], width(row[i]));
        }
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                line.append(widths[i] - width(row[i]) + 2, ' ');
            }
        }
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace tavrinex::cli
