#pragma once
// The prompts as Qt dialogs: message boxes, file and colour choosers.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <string_view>

#include "platform/prompts.h"

namespace tavrinex::ui {

// A filter in the Windows form "description|pattern|description|pattern||"
// (patterns separated by ';') in Qt's form "description (pattern pattern)"
// joined by ";;". A description that already ends with its patterns in
// brackets keeps them there in the new form; "*.*" means every file and
// becomes "*". A description without a pattern is dropped.
QString qtFileFilter(std::string_view windowsFilter);

// The chosen name with ".<extension>" added when it has no extension of its
// own ("name" → "name.fwc"; "name.txt" and "name." stay). The extension may
// be given with or without its dot; an empty one adds nothing.
std::filesystem::path withDefaultExtension(const std::filesystem::path& chosen,
                                           std::string_view extension);

// The prompts as Qt dialogs, modal over the window the person works in
// (else over `parent`, else over the application); each has a title.
class QtPrompts : public platform::Prompts {
  public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    platform::PromptAnswer showMessage(const platform::MessageRequest& request) override;
    std::optional<std::filesystem::path> chooseFile(const platform::FileRequest& request) override;
    std::optional<std::uint32_t> chooseColour(std::uint32_t initial) override;

  private:
    // The window a dialog is centred on and modal over.
    QWidget* owner() const;

    QPointer<QWidget> parent_;
};

}  // namespace tavrinex::ui
