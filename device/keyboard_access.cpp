#include "device/keyboard_access.h"

#include <climits>

#include "device/hidserv_binding.h"
#include "hidserv/hidserv_api.h"

namespace tavrinex::device {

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
