#pragma once
// A plain window for the tray presence to open, that notes the messages and
// the About and Exit requests it gets instead of showing dialogs.

#include <QWidget>

#include <string>
#include <vector>

#include "platform/prompts.h"
#include "ui/main/tray_presence_host.h"

namespace tavrinex::testing {

class TrayWindowHost : public ui::TrayPresenceHost, public platform::Prompts {
  public:
    QWidget& shownWindow() override { return window; }
    platform::Prompts& prompts() override { return *this; }
    void showAbout() override { ++abouts; }
    void exitApplication() override { ++exits; }
    void trayCreated() override {}

    platform::PromptAnswer showMessage(const platform::MessageRequest& request) override {
        messages.push_back(request.text);
        return platform::PromptAnswer::Ok;
    }
    std::optional<std::filesystem::path> chooseFile(const platform::FileRequest&) override {
        return std::nullopt;
    }
    std::optional<std::uint32_t> chooseColour(std::uint32_t) override { return std::nullopt; }

    QWidget window;
    std::vector<std::string> messages;
    int abouts = 0;
    int exits = 0;
};

}  // namespace tavrinex::testing
