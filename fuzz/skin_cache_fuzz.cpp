// The skin's stored caches as any bytes: the rectangles beside a window's
// mask ("<mask>.rects") and the decoded pixels beside a picture
// ("<picture>.pixels"). A file is taken only when it is whole and written
// for the file beside it: accepted rectangles lie inside the mask in banded
// order and encode back to the same bytes; accepted pixels have the size
// the header names and encode to a file that decodes to the same picture;
// neither is taken for another mask or picture.
//
// Input: the first byte chooses the reader (even: rectangles, odd: pixels),
// the rest is the file. The file's hash field is set to the hash of the file
// beside it, so that most inputs reach the body.
#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/mask_rectangles.h"
#include "ui/controls/skin_pixels.h"

namespace {

using namespace tavrinex;

void putHash(std::vector<std::uint8_t>& file, std::uint64_t hash) {
    if (file.size() >= 20) {
        for (int i = 0; i < 8; ++i) {
            file[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(hash >> (8 * i));
        }
    }
}

void rectangles(std::vector<std::uint8_t> file) {
    static const std::uint8_t kMask[] = {'m', 'a', 's', 'k'};
    const std::uint64_t hash = platform::maskFileHash(kMask);
    putHash(file, hash);
    const std::optional<platform::MaskShape> shape = platform::decodeMaskShape(file, hash);
    if (!shape) {
        return;
    }
    FUZZ_CHECK(platform::encodeMaskShape(*shape, hash) == file);
    FUZZ_CHECK(!platform::decodeMaskShape(file, hash + 1));
    const platform::MaskRect* last = nullptr;
    for (const platform::MaskRect& r : shape->rects) {
        FUZZ_CHECK(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0);
        FUZZ_CHECK(static_cast<std::uint32_t>(r.x + r.width) <= shape->width);
        FUZZ_CHECK(static_cast<std::uint32_t>(r.y + r.height) <= shape->height);
        if (last != nullptr) {
            const bool sameBand = r.y == last->y && r.height == last->height;
            FUZZ_CHECK(sameBand ? r.x > last->x + last->width : r.y >= last->y + last->height);
        }
        last = &r;
    }
}

void pixels(std::vector<std::uint8_t> file) {
    const QByteArray picture("picture");
    const QByteArray other("another picture");
    putHash(file, platform::maskFileHash(
                      std::span(reinterpret_cast<const std::uint8_t*>(picture.constData()),
                                static_cast<std::size_t>(picture.size()))));
    const QByteArray bytes(reinterpret_cast<const char*>(file.data()),
                           static_cast<qsizetype>(file.size()));
    const QImage image = ui::decodeSkinPixels(bytes, picture);
    if (image.isNull()) {
        return;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::memcpy(&width, file.data() + 4, 4);
    std::memcpy(&height, file.data() + 8, 4);
    FUZZ_CHECK(static_cast<std::uint32_t>(image.width()) == width &&
               static_cast<std::uint32_t>(image.height()) == height);
    FUZZ_CHECK(ui::decodeSkinPixels(bytes, other).isNull());
    // Small pictures only: packing a large one again would slow the run.
    if (std::uint64_t(width) * height <= 64 * 64) {
        FUZZ_CHECK(ui::decodeSkinPixels(ui::encodeSkinPixels(image, picture), picture) == image);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<std::uint8_t> file(data + 1, data + size);
    if (data[0] % 2 == 0) {
        rectangles(std::move(file));
    } else {
        pixels(std::move(file));
    }
    return 0;
}
