/*
 * Answers each prompt from the front of a queue of scripted answers, after recording the request
 * so that a test can inspect it later. The three prompt methods take the same path: they return
 * and remove the front answer if it is of the kind asked for, and otherwise report through fail
 * and give a cancelling answer. An answer of another kind stays at the front, so it also blocks
 * the answers behind it until a prompt of its kind comes.
 */
#include "platform/scripted_prompts.h"

namespace tavrinex::platform {

// The text is stored before the handler runs, so failures() already holds it inside the handler,
// and holds it when no handler is set.
void ScriptedPrompts::fail(const std::string& what) {
    failures_.push_back(what);
    if (onFailure_) {
        onFailure_(what);
    }
}

std::vector<std::string> ScriptedPrompts::messageTexts() const {
    std::vector<std::string> texts;
    for (const Shown& prompt : shown_) {
        if (prompt.kind == Shown::Kind::Message) {
            texts.push_back(prompt.message.text);
        }
    }
    return texts;
}

PromptAnswer ScriptedPrompts::showMessage(const MessageRequest& request) {
    shown_.push_back({Shown::Kind::Message, request, {}, 0});
    // A box is cancelled with a button it really has: No for YesNo, Ok for a plain Ok box.
    PromptAnswer cancelled = PromptAnswer::Cancel;  // OkCancel, YesNoCancel
    if (request.buttons == MessageButtons::YesNo) {
        cancelled = PromptAnswer::No;
    } else if (request.buttons == MessageButtons::Ok) {
        cancelled = PromptAnswer::Ok;
    }
    if (script_.empty() || !std::holds_alternative<PromptAnswer>(script_.front())) {
        fail("unscripted message box: \"" + request.text + "\"");
        return cancelled;
    }
    PromptAnswer answer = std::get<PromptAnswer>(script_.front());
    script_.pop_front();
    return answer;
}

std::optional<std::filesystem::path> ScriptedPrompts::chooseFile(const FileRequest& request) {
    shown_.push_back({Shown::Kind::File, {}, request, 0});
    if (script_.empty() || !std::holds_alternative<FileAnswer>(script_.front())) {
        fail(std::string("unscripted ") + (request.save ? "save" : "open") + " dialog for \"" +
             request.initialName + "\"");
        return std::nullopt;
    }
    // An empty optional here is a scripted cancel: it uses up its answer and records no failure.
    std::optional<std::filesystem::path> file = std::get<FileAnswer>(script_.front()).file;
    script_.pop_front();
    return file;
}

std::optional<std::uint32_t> ScriptedPrompts::chooseColour(std::uint32_t initial) {
    shown_.push_back({Shown::Kind::Colour, {}, {}, initial});
    if (script_.empty() || !std::holds_alternative<ColourAnswer>(script_.front())) {
        fail("unscripted colour dialog");
        return std::nullopt;
    }
    std::optional<std::uint32_t> colour = std::get<ColourAnswer>(script_.front()).colour;
    script_.pop_front();
    return colour;
}

}  // namespace tavrinex::platform
