#include "hidserv/c_text.h"

#include <algorithm>

namespace tavrinex::hidserv {

std::size_t copyCText(std::string_view text, char* buffer, std::uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
    // An empty view may point nowhere; memcpy must not be handed that.
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = '\0';
    return copied;
}

}  // namespace tavrinex::hidserv
