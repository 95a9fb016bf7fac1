#pragma once
// Starting other programs without a shell: the desktop's opener for
// documents and web addresses, and programs by path with an argument
// vector. Nothing is waited for; children are reaped when they end.

#include <filesystem>
#include <string>
#include <vector>

namespace tavrinex::platform {

// Opens a file or a web address with the desktop's default application
// (xdg-open). False when the opener could not be started.
bool openWithDesktop(const std::string& target);

// Starts `program` with `arguments` in `workingFolder` (empty: this
// process's). `program` without a slash is looked up in PATH. False when it
// could not be started.
bool startProgram(const std::string& program, const std::vector<std::string>& arguments,
                  const std::filesystem::path& workingFolder = {});

// The first of `candidates` found in PATH (e.g. the on-screen keyboards a
// desktop may have); empty when none is.
std::string findProgram(const std::vector<std::string>& candidates);

}  // namespace tavrinex::platform
