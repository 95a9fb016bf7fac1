#pragma once
// The tool's help pages, laid out from the command table: the tool's page
// lists every command with what it does and its whole argument line; a
// command's page starts with that line. Lines are wrapped at 80 columns,
// a usage line before its " | " and a text at its spaces, in the shape
// help2man makes the manual page from.

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

namespace tavrinex::cli {

// `text` as lines of at most `width` columns: the first after `lead`
// (already printed, counted, not repeated), the others after `indent`
// spaces. With `alternatives`, lines break only before " | " (the bar opens
// the next line); otherwise at spaces. A piece longer than a line stays
// whole. Every line ends with '\n'.
std::string wrapText(const std::string& lead, const std::string& text, std::size_t indent,
                     bool alternatives, std::size_t width = 80);

class HelpFormatter : public CLI::Formatter {
  public:
    // `rootUsage`: the tool's usage lines, "Usage: …" first.
    explicit HelpFormatter(std::string rootUsage) : rootUsage_(std::move(rootUsage)) {}
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;

  private:
    std::string rootHelp(const CLI::App* app) const;
    std::string commandHelp(const CLI::App* app, const std::string& name) const;
    std::string rootUsage_;
};

}  // namespace tavrinex::cli
