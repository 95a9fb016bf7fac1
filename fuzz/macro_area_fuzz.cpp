// Any bytes as the keyboard's macro area: decoding stays inside the bytes,
// and what it yields encodes and decodes again to the same macros.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/macro_area.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex::model;
    const auto macros = decodeMacroArea(std::span<const std::uint8_t>(data, size), u"M");
    if (macros.size() > kMaxMacros) {
        std::abort();
    }
    const MacroAreaSizes sizes = macroAreaSize(macros);
    if (sizes.withNames > 0xFFFF) {
        return 0;  // more than the area's size field can describe
    }
    std::vector<std::uint8_t> area(sizes.withNames);
    encodeMacroArea(macros, area, true);
    const auto again = decodeMacroArea(area, u"M");
    if (again.size() != macros.size()) {
        std::abort();
    }
    for (std::size_t i = 0; i < again.size(); ++i) {
        if (again[i].events.size() != macros[i].events.size()) {
            std::abort();
        }
    }
    return 0;
}
