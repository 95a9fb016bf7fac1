// Any bytes as a profile file: the header check and the load must never read
// past the bytes, and a loaded image must be consistent and save again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/config_image.h"
#include "model/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinex::model;
    const std::span<const std::uint8_t> bytes(data, size);
    if (size >= kFileHeaderSize) {
        imageHeaderIsValid(bytes.first<kFileHeaderSize>());
    }
    static ConfigImage* image = new ConfigImage();
    loadImageBytes(bytes, *image);
    if (!image->hasHeader || image->macros.size() > kMaxMacros) {
        std::abort();
    }
    std::uint32_t total = 0;
    for (const auto& text : image->strings) {
        total += text ? static_cast<std::uint32_t>((text->size() + 1) * 2) : 0;
    }
    if (total != image->stringBytes) {
        std::abort();
    }
    const auto saved = serializeImageFile(*image);
    if (!imageHeaderIsValid(std::span<const std::uint8_t>(saved).first<kFileHeaderSize>())) {
        std::abort();
    }
    return 0;
}
