#include "hidserv/c_text.h"

#include <algorithm>
#include <cstring>

namespace tavrinex::hidserv {

std::size_t copyCText(std::string_view text, char* buffer, std::uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return copied;
}

}  // namespace tavrinex::hidserv
