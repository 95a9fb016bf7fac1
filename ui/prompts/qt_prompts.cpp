/*
 * Shows message, file and colour prompts as modal Qt dialogs and turns their results back into the
 * platform's own types. Each prompt picks its parent through owner(), blocks until the dialog
 * closes, and reports a cancelled file or colour choice as an empty optional. The file chooser
 * also translates Windows-style filters and completes names that lack an extension, using the two
 * free functions that stand before the class's methods.
 */
#include "ui/prompts/qt_prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <string>
#include <system_error>

#include "lighting/colour.h"

namespace tavrinex::ui {

using platform::FileRequest;
using platform::MessageButtons;
using platform::MessageRequest;
using platform::PromptAnswer;

namespace {

// Goes through Qt's file name encoding rather than assuming UTF-8; toPath is the reverse, so a
// name survives the trip into the dialog and back.
QString fromPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path toPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

std::string_view withoutDot(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') {
        extension.remove_prefix(1);
    }
    return extension;
}

// The dialog result that stands for closing the box without a choice.
PromptAnswer escapeAnswer(MessageButtons buttons) {
    // Must agree with the escape button that showMessage sets: Cancel if offered, else No, else
    // Ok.
    switch (buttons) {
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            return PromptAnswer::Cancel;
        case MessageButtons::YesNo:
            return PromptAnswer::No;
        case MessageButtons::Ok:
            break;
    }
    return PromptAnswer::Ok;
}

// A dialog's title: what it says it is for, else the program's name.
QString titleOr(const std::string& title) {
    return title.empty() ? QStringLiteral("Tavrinex") : QString::fromStdString(title);
}

}  // namespace

QString qtFileFilter(std::string_view windowsFilter) {
    // Empty parts are kept by split, so descriptions stay at even indexes and patterns at odd
    // ones. "Keys|*.fwc|All|*.*||" gives six parts, the last two empty, and ends as "Keys
    // (*.fwc);;All (*)".
    const QStringList parts =
        QString::fromUtf8(windowsFilter.data(), static_cast<qsizetype>(windowsFilter.size()))
            .split(QLatin1Char('|'));
    QStringList filters;
    // Steps by pairs; the bound needs a pattern part to exist, so a trailing description on its
    // own is never read.
    for (qsizetype at = 0; at + 1 < parts.size(); at += 2) {
        const QString description = parts[at].trimmed();
        if (description.isEmpty()) {
            break;  // "||" ends the list
        }
        const QString windowsPatterns = parts[at + 1].trimmed();
        QStringList patterns;
        for (const QString& pattern : windowsPatterns.split(QLatin1Char(';'))) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty()) {
                patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
            }
        }
        // Skips just this pair, whereas an empty description ends the whole list.
        if (patterns.isEmpty()) {
            continue;
        }
        const QString bracketed =
            QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // Built from the pattern text as written, semicolons included, because that is how a
        // description would repeat it. For "Keys (*.a;*.b)|*.a;*.b" the ending "(*.a;*.b)" is cut
        // off and "(*.a *.b)" put in its place, keeping the space before the bracket.
        const QString shown = QLatin1Char('(') + windowsPatterns + QLatin1Char(')');
        if (description.endsWith(shown)) {
            filters << description.left(description.size() - shown.size()) + bracketed;
        } else {
            filters << description + QLatin1Char(' ') + bracketed;
        }
    }
    return filters.join(QStringLiteral(";;"));
}

std::filesystem::path withDefaultExtension(const std::filesystem::path& chosen,
                                           std::string_view extension) {
    extension = withoutDot(extension);
    // "name." counts as having an extension, namely ".", and so stays. A path ending in a
    // separator has no file name to extend. A leading dot does not start an extension, so ".keys"
    // with "fwc" becomes ".keys.fwc".
    if (extension.empty() || !chosen.has_filename() || chosen.has_extension()) {
        return chosen;
    }
    std::filesystem::path result = chosen;
    // Appends text to the last component; the / operator would start a new component instead.
    result += ".";
    result += std::string(extension);
    return result;
}

QWidget* QtPrompts::owner() const {
    // The window the person works in asked: a modal editor over the main
    // window, or the window that has the focus.
    for (QWidget* candidate : {QApplication::activeModalWidget(), QApplication::activeWindow()}) {
        // The modal widget is tried first, since it blocks input to the windows beneath it. Hidden
        // candidates are passed over so that a dialog is not attached to something off screen.
        if (candidate != nullptr && candidate->isVisible()) {
            return candidate;
        }
    }
    // The guarded pointer reads as null once the parent widget is destroyed, and the dialog then
    // opens without a parent.
    return parent_.data();
}

PromptAnswer QtPrompts::showMessage(const MessageRequest& request) {
    QMessageBox box(owner());
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(titleOr(request.caption));
    // Texts come from language files: shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(request.text));
    if (request.topmost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }

    // The buttons in the order the request counts them; NoButton marks a place this set does not
    // have.
    QMessageBox::StandardButton first = QMessageBox::Ok;
    QMessageBox::StandardButton second = QMessageBox::NoButton;
    QMessageBox::StandardButton third = QMessageBox::NoButton;
    switch (request.buttons) {
        case MessageButtons::Ok:
            break;
        case MessageButtons::OkCancel:
            second = QMessageBox::Cancel;
            break;
        case MessageButtons::YesNo:
            first = QMessageBox::Yes;
            second = QMessageBox::No;
            break;
        case MessageButtons::YesNoCancel:
            first = QMessageBox::Yes;
            second = QMessageBox::No;
            third = QMessageBox::Cancel;
            break;
    }
    // NoButton is zero, so absent places add nothing to the combined flags.
    box.setStandardButtons(first | second | third);
    QMessageBox::StandardButton defaultButton = first;
    // The index counts from zero. One that the set does not have falls back to the first button: 2
    // with OkCancel selects Ok.
    if (request.defaultButton == 1 && second != QMessageBox::NoButton) {
        defaultButton = second;
    } else if (request.defaultButton == 2 && third != QMessageBox::NoButton) {
        defaultButton = third;
    }
    box.setDefaultButton(defaultButton);
    // Closing the box without a choice: Cancel where there is one, else the
    // last button (No), else OK.
    if (third != QMessageBox::NoButton) {
        box.setEscapeButton(third);
    } else {
        box.setEscapeButton(second != QMessageBox::NoButton ? second : first);
    }

    box.exec();
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        // Reached when no standard button was recorded as clicked.
        default:
            return escapeAnswer(request.buttons);
    }
}

std::optional<std::filesystem::path> QtPrompts::chooseFile(const FileRequest& request) {
    QFileDialog dialog(owner());
    dialog.setWindowTitle(titleOr(request.title));
    // Qt's own dialog, so that the default extension is added before the
    // overwrite question is asked about the name.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile accepts a name that does not exist yet, which saving needs; opening uses it too
    // unless the file must exist.
    dialog.setFileMode(!request.save && request.fileMustExist ? QFileDialog::ExistingFile
                                                              : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    const QString filter = qtFileFilter(request.filter);
    if (!filter.isEmpty()) {
        dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    }
    const std::string_view extension = withoutDot(request.defaultExtension);
    if (!extension.empty()) {
        dialog.setDefaultSuffix(
            QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size())));
    }

    // The initial name may be a folder, a file in a folder, or a pattern
    // such as "<folder>/*.fwc" (which opens the folder).
    const std::filesystem::path initial(request.initialName);
    std::error_code error;
    // The error_code overload returns false for a missing or unreadable path instead of throwing,
    // so such a name is then treated as a file name.
    if (!initial.empty() && std::filesystem::is_directory(initial, error)) {
        dialog.setDirectory(fromPath(initial));
    } else if (!initial.empty()) {
        if (initial.has_parent_path()) {
            dialog.setDirectory(fromPath(initial.parent_path()));
        }
        const QString name = fromPath(initial.filename());
        if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
            dialog.selectFile(name);
        }
    }

    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) {
        return std::nullopt;
    }
    // A name that already received its suffix in the dialog has an extension and passes through
    // unchanged.
    return withDefaultExtension(toPath(chosen.front()), extension);
}

std::optional<std::uint32_t> QtPrompts::chooseColour(std::uint32_t initial) {
    const QColor start(lighting::redOf(initial), lighting::greenOf(initial),
                       lighting::blueOf(initial));
    const QColor picked = QColorDialog::getColor(start, owner());
    // Cancelling the dialog yields an invalid colour, which keeps it distinct from picking black.
    if (!picked.isValid()) {
        return std::nullopt;
    }
    // The channels lie in 0 to 255, so the casts lose nothing; alpha is not carried over.
    return lighting::makeColour(static_cast<std::uint8_t>(picked.red()),
                                static_cast<std::uint8_t>(picked.green()),
                                static_cast<std::uint8_t>(picked.blue()));
}

}  // namespace tavrinex::ui
