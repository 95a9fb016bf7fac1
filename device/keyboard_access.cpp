#include "device/keyboard_access.h"

namespace tavrinex::device {

std::optional<KeyboardAccessProblem> keyboardAccessProblem() {
    return std::nullopt;
}

}  // namespace tavrinex::device
