#include "cli/macro_listing.h"

#include <algorithm>
#include <array>
#include <span>

#include "app/app_shared.h"
#include "device/command_set.h"
#include "model/little_endian.h"
#include "model/macro_area.h"
#include "model/macro_area_check.h"

namespace tavrinex::cli {
namespace {

constexpr std::size_t kReportBytes = 56;

// The macro area with only the parts read so far filled in (the rest
// zero), read on demand in whole reports.
class PartialArea {
  public:
    explicit PartialArea(std::size_t size) : bytes_(size), read_(size, false) {}

    std::span<const std::uint8_t> bytes() const { return bytes_; }

    // Takes bytes already read from offset 0.
    void adopt(std::span<const std::uint8_t> head) {
        const std::size_t count = std::min(head.size(), bytes_.size());
        std::copy_n(head.begin(), count, bytes_.begin());
        std::fill_n(read_.begin(), count, true);
    }

    // Makes [from, to) read: from the first byte not yet read, one report
    // of up to 56 bytes after the other (bytes past `to` come along free).
    device::CommandResult ensure(std::size_t from, std::size_t to) {
        to = std::min(to, bytes_.size());
        for (std::size_t at = from; at < to;) {
            if (read_[at]) {
                ++at;
                continue;
            }
            const std::size_t length = std::min(kReportBytes, bytes_.size() - at);
            if (const device::CommandResult result =
                    device::ReadMacroAreaAt(std::span(bytes_).subspan(at, length), at);
                result != device::CommandResult::Ok) {
                return result;
            }
            std::fill_n(read_.begin() + static_cast<std::ptrdiff_t>(at), length, true);
            at += length;
        }
        return device::CommandResult::Ok;
    }

  private:
    std::vector<std::uint8_t> bytes_;
    std::vector<bool> read_;
};

MacroListing readFailure(device::CommandResult result) {
    return {{result, model::ConfigurationStep::ReadMacroArea}, {}};
}

MacroListing damaged() {
    return {{device::CommandResult::NoDevice, model::ConfigurationStep::MacroAreaDamaged}, {}};
}

}  // namespace

MacroListing readMacroListing(const std::function<bool(std::size_t)>& wanted) {
    using model::getU16;
    const std::size_t capacity = appShared().macroAreaCapacity.load();
    // The first report: the header, and as much of the offset table as the
    // keyboard's area surely holds.
    std::array<std::uint8_t, kReportBytes> first{};
    const std::size_t firstLength = capacity > model::kMacroAreaHeaderSize
                                        ? std::min(kReportBytes, capacity)
                                        : model::kMacroAreaHeaderSize;
    if (const device::CommandResult result =
            device::ReadMacroArea(std::span(first).first(firstLength));
        result != device::CommandResult::Ok) {
        return readFailure(result);
    }
    if (getU16(first, 0) != model::kMacroAreaMagic) {
        return {};  // a keyboard that never held macros
    }
    // The area's own size field says how far it goes; the keyboard's
    // capacity bounds it when known.
    std::size_t size = std::max<std::size_t>(getU16(first, 2), model::kMacroAreaHeaderSize);
    if (capacity > 0) {
        size = std::min(size, std::max(capacity, model::kMacroAreaHeaderSize));
    }
    PartialArea area(size);
    area.adopt(std::span(first).first(firstLength));

    // The check a full read makes, reading each part just before the walk
    // looks at it, and the names asked for once their macro is placed.
    device::CommandResult failure = device::CommandResult::Ok;
    const auto read = [&area, &failure](std::size_t from, std::size_t to) {
        failure = area.ensure(from, to);
        return failure == device::CommandResult::Ok;
    };
    const model::MacroAreaWalk walk = model::walkMacroArea(
        area.bytes(), read, [&](std::size_t index, const model::MacroPlace& place) {
            return place.nameUnits == 0 || !wanted(index) || read(place.nameAt(), place.end());
        });
    if (walk == model::MacroAreaWalk::Stopped) {
        return readFailure(failure);
    }
    if (walk == model::MacroAreaWalk::Damaged) {
        return damaged();
    }
    MacroListing listing;
    listing.macros = model::decodeMacroArea(area.bytes());
    for (std::size_t i = 0; i < listing.macros.size(); ++i) {
        std::u16string& name = listing.macros[i].name;
        if (!wanted(i)) {
            name.clear();
        }
        // As the configuration image keeps a name: up to its first NUL.
        name.resize(std::min(name.size(), name.find(u'\0')));
    }
    return listing;
}

}  // namespace tavrinex::cli
