#pragma once
// The questions and messages the core asks the person, behind an interface.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tavrinex::platform {

// YesNoCancel is the three-way question about pending work: Yes applies it,
// No discards it, Cancel does neither and goes back.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// The answer to a message box, numbered as the Windows dialog results.
enum class PromptAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct MessageRequest {
    std::string text;
    std::string caption;
    MessageButtons buttons = MessageButtons::Ok;
    // 0: the first button is the default, 1: the second (No, Cancel),
    // 2: the third (Cancel of YesNoCancel).
    int defaultButton = 0;
    bool topmost = false;
};

struct FileRequest {
    bool save = false;
    std::string defaultExtension;  // without the dot, e.g. "fwc"
    std::string initialName;       // may hold a folder
    std::string filter;            // "(*.fwc)|*.fwc|(*.*)|*.*||"
    bool overwritePrompt = false;  // save: ask before replacing a file
    bool fileMustExist = false;    // open: refuse a name that does not exist
    std::string title;             // what the dialog is for; empty: the program's name
};

// Everything the system asks of the person at the screen. The program shows
// real dialogs; tests answer from a script.
class Prompts {
  public:
    virtual ~Prompts() = default;

    virtual PromptAnswer showMessage(const MessageRequest& request) = 0;
    // The chosen file, or empty when the person cancelled.
    virtual std::optional<std::filesystem::path> chooseFile(const FileRequest& request) = 0;
    // The chosen colour (red | green << 8 | blue << 16), or empty on cancel.
    virtual std::optional<std::uint32_t> chooseColour(std::uint32_t initial) = 0;
};

}  // namespace tavrinex::platform
