// Any bytes as a skin layout file: positions read within ±kLayoutLimit (so
// the rectangles built from them cannot overflow), widths and heights are
// never negative, and nothing reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_folder.h"
#include "platform/ini_document.h"
#include "ui/controls/layout_file.h"

namespace {

void check(const tavrinex::ui::LayoutValue& value) {
    using tavrinex::ui::kLayoutLimit;
    if (value.x < -kLayoutLimit || value.x > kLayoutLimit || value.y < -kLayoutLimit ||
        value.y > kLayoutLimit || value.width < 0 || value.width > kLayoutLimit ||
        value.height < 0 || value.height > kLayoutLimit) {
        std::abort();
    }
    (void)value.rect();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(ui::parseLayoutValue(text));
    const std::filesystem::path file = fuzzing::writeInput("Main.ini", data, size);
    const ui::LayoutFile layout(file);
    (void)layout.mainPicture();
    (void)layout.maskPicture();
    const platform::IniDocument doc = platform::IniDocument::parse(text);
    int checked = 0;
    for (const auto& [key, value] : doc.entries("BUTTONINFO")) {
        if (++checked > 32) {
            break;
        }
        check(layout.buttonInfo(key));
        (void)layout.buttonInfo2(key);
    }
    (void)layout.arrowFrame(ui::kUpArrowLeft, 1);
    return 0;
}
