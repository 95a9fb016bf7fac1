// Any bytes as lines of the virtual keyboard's control socket: every line
// gets one answer line ("ok…" or "error…") without a line break inside,
// and nothing reads or writes out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_folder.h"
#include "hidserv/virtual_control_protocol.h"
#include "hidserv/virtual_keyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex::hidserv;
    static VirtualKeyboard keyboard(
        {tavrinex::fuzzing::fuzzFolder() / "keyboard.state", /*latencyUs=*/0});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string answer = answerControlLine(keyboard, text.substr(0, end));
        if (!(answer.starts_with("ok") || answer.starts_with("error")) ||
            answer.find('\n') != std::string::npos) {
            std::abort();
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return 0;
}
