/*
 * Asks the bound HID service library, through optional exports looked up by name at each call,
 * which keyboard is attached and why one cannot be opened, and words the latter for the window.
 * Nothing is cached, and a missing export or binding gives an empty result.
 */
#include "device/keyboard_access.h"

#include <cerrno>
#include <array>
#include <climits>
#include <cstdint>

#include "app/language_texts.h"
#include "device/hidserv_binding.h"
#include "hidserv/hidserv_api.h"
#include "platform/text_format.h"

namespace tavrinex::device {

bool KeyboardAccessProblem::permissionRefused() const {
    return error == EACCES || error == EPERM;
}

std::string keyboardAbsenceText(const std::optional<KeyboardAccessProblem>& problem, int language) {
    if (!problem) {
        return GetText("MAIN_NO_DEVICE_PROMPT", language);
    }
    // EACCES (13) picks the no-access text, while EINVAL (22) or another error picks the unusable
    // one.
    return platform::formatText(
        GetText(problem->permissionRefused() ? "KEYBOARD_NO_ACCESS" : "KEYBOARD_UNUSABLE",
                language),
        problem->node);
}

std::string attachedKeyboardName() {
    using Name = int (*)(char*, std::uint32_t);
    // The looked-up pointer carries no type, so Name must match the export's real signature.
    const auto name = reinterpret_cast<Name>(hidServSymbol("HidServ_KeyboardName"));
    if (name == nullptr) {
        return {};
    }
    std::array<char, 512> text{};
    if (name(text.data(), static_cast<std::uint32_t>(text.size())) <= 0) {
        return {};
    }
    // Ends a name that fills all 512 bytes, keeping at most 511 characters.
    text.back() = '\0';
    return text.data();
}

// Separates the two cases keyboardAccessProblem() returns as nullopt: no export, and error 0.
bool libraryTellsAccessProblems() {
    return hidServSymbol("HidServ_AccessProblem") != nullptr;
}

std::optional<KeyboardAccessProblem> keyboardAccessProblem() {
    // Looked up at each call: a library without the function (an older
    // one) cannot tell, which is no reason to refuse the library.
    const auto ask = reinterpret_cast<decltype(&::HidServ_AccessProblem)>(
        hidServSymbol("HidServ_AccessProblem"));
    if (ask == nullptr) {
        return std::nullopt;
    }
    char node[PATH_MAX] = {};
    const int error = ask(node, sizeof node);
    if (error == 0) {
        return std::nullopt;
    }
    return KeyboardAccessProblem{node, error};
}

}  // namespace tavrinex::device
