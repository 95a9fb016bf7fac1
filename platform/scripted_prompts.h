#pragma once
// Prompts answered from a script, for tests and headless runs.

#include <deque>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/prompts.h"

namespace tavrinex::platform {

// Prompts that answer from a script given in advance and record everything
// they were asked. A prompt that nobody scripted, or one of another kind than
// the next scripted answer, is reported through the failure handler and
// answered as if the person had cancelled.
class ScriptedPrompts : public Prompts {
  public:
    struct Shown {
        enum class Kind { Message, File, Colour } kind;
        MessageRequest message;    // Message only
        FileRequest file;          // File only
        std::uint32_t colour = 0;  // Colour: the initial colour
    };

    void answerMessage(PromptAnswer answer) { script_.emplace_back(answer); }
    void answerFile(std::optional<std::filesystem::path> file) {
        script_.emplace_back(FileAnswer{std::move(file)});
    }
    void answerColour(std::optional<std::uint32_t> colour) {
        script_.emplace_back(ColourAnswer{colour});
    }

    // Called with a description of every prompt the script did not expect.
    void setFailureHandler(std::function<void(const std::string&)> handler) {
        onFailure_ = std::move(handler);
    }

    const std::vector<Shown>& shown() const { return shown_; }
    // Texts of the message boxes shown, in order.
    std::vector<std::string> messageTexts() const;
    bool scriptFinished() const { return script_.empty(); }
    const std::vector<std::string>& failures() const { return failures_; }

    PromptAnswer showMessage(const MessageRequest& request) override;
    std::optional<std::filesystem::path> chooseFile(const FileRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;

  private:
    struct FileAnswer {
        std::optional<std::filesystem::path> file;
    };
    struct ColourAnswer {
        std::optional<std::uint32_t> colour;
    };
    using Answer = std::variant<PromptAnswer, FileAnswer, ColourAnswer>;

    void fail(const std::string& what);

    std::deque<Answer> script_;
    std::vector<Shown> shown_;
    std::vector<std::string> failures_;
    std::function<void(const std::string&)> onFailure_;
};

}  // namespace tavrinex::platform
