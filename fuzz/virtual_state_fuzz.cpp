// Any bytes as the virtual keyboard's state file: decoding never reads out
// of bounds, and memory that decodes encodes to a file that decodes to the
// same memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hidserv/virtual_state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex::hidserv;
    std::string why;
    const auto memory = decodeState({data, size}, why);
    if (!memory) {
        if (why.empty()) {
            std::abort();  // a refused file always says why
        }
        return 0;
    }
    const std::vector<std::uint8_t> again = encodeState(*memory);
    const auto decoded = decodeState(again, why);
    if (!decoded || !(*decoded == *memory)) {
        std::abort();
    }
    return 0;
}
