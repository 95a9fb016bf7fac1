/*
 * Packs a list of macros into one compact byte area and reads such an area back. The area holds a
 * header, then a table with one 16-bit offset per macro, then the macro bodies, each a 4-byte
 * head, 4-byte events and optionally the name. A caller takes the size from macroAreaSize,
 * choosing the total that matches the `names` flag, and passes a buffer of that size to
 * encodeMacroArea. Decoding bounds each count and offset by the bytes really present before it
 * reads through them.
 */
#include "model/macro_area.h"

#include <algorithm>

#include "app/language_texts.h"
#include "model/little_endian.h"
#include "platform/utf.h"

namespace tavrinex::model {

namespace {

constexpr std::size_t kMacroHeadSize = 4;
constexpr std::size_t kEventBytes = 4;

// Modifiers and mouse functions are tried first, because usageFromKeyCode puts each device code
// outside its special ranges on page 7, and that page gives the plain key form here.
DeviceAction actionForKey(KeyCode key) {
    if (const std::optional<DeviceAction> action = modifierOrMouseAction(key)) {
        return *action;
    }
    const KeyUsage usage = usageFromKeyCode(key);
    switch (usage.page) {
        case 7:
            return {2, 0x02, static_cast<std::uint8_t>(usage.usage)};
        case 1:
            return {4, static_cast<std::uint8_t>(usage.usage & 0xFF),
                    static_cast<std::uint8_t>(usage.usage >> 8)};
        default:
            // Mouse functions the keyboard has no action for, and keys
            // without a device code.
            return {0, 0, 0};
    }
}

// This and eventCount are shared by the size calculation and the encoder, so both clamp alike and
// the computed size fits what is written.
std::size_t nameLength(const MacroRecord& macro) {
    return std::min(macro.name.size(), kMacroNameChars);
}

std::size_t eventCount(const MacroRecord& macro) {
    return std::min(macro.events.size(), kMaxMacroEvents);
}

// Positions count from 0 but names from 1, so position 0 gives the prefix followed by 1, in step
// with the id that decoding assigns.
std::u16string defaultName(const std::u16string& prefix, std::size_t position) {
    std::u16string name = prefix;
    for (char c : std::to_string(position + 1)) {
        name += static_cast<char16_t>(c);
    }
    return cutMacroName(name);
}

}  // namespace

MacroAreaSizes macroAreaSize(std::span<const MacroRecord> macros) {
    MacroAreaSizes sizes;
    sizes.withoutNames = kMacroAreaHeaderSize + 2 * macros.size();
    sizes.withNames = sizes.withoutNames;
    for (const MacroRecord& macro : macros) {
        // A macro with 3 events and a 5-unit name takes 4 + 12 = 16 bytes, or 26 with its name,
        // besides its 2-byte offset entry.
        const std::size_t body = kMacroHeadSize + kEventBytes * eventCount(macro);
        sizes.withoutNames += body;
        sizes.withNames += body + 2 * nameLength(macro);
    }
    return sizes;
}

std::array<std::uint8_t, 4> encodeMacroEvent(const MacroEvent& event) {
    const DeviceAction action = actionForKey(event.key);
    // Pauses are kept in steps of 10 ms in 12 bits: 25 ms becomes 2 steps, and anything above
    // 40950 ms is held at 4095 steps.
    const std::uint32_t units = std::min<std::uint32_t>(event.pauseMs / 10, 0x0FFF);
    // Bits 0–11 hold the pause, bits 12–14 the action kind and bit 15 the press flag. A press of a
    // kind 2 action with a 120 ms pause gives 0x000C + 0x2000 + 0x8000 = 0xA00C.
    const std::uint16_t word = static_cast<std::uint16_t>(
        units | (action.kind & 0x7) << 12 |
        (event.action == static_cast<std::uint16_t>(MacroAction::Press) ? 0x8000 : 0));
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8), action.sub,
            action.code};
}

void encodeMacroArea(std::span<const MacroRecord> macros, std::span<std::uint8_t> area,
                     bool names) {
    std::fill(area.begin(), area.end(), 0);
    // An area too small for the header and the offset table is left all zero.
    if (area.size() < kMacroAreaHeaderSize + 2 * macros.size()) {
        return;
    }
    putU16(area, 0, kMacroAreaMagic);
    putU16(area, 2, static_cast<std::uint16_t>(area.size()));
    putU16(area, 4, static_cast<std::uint16_t>(macros.size()));
    putU16(area, 6, names ? 1 : 0);
    std::size_t offset = kMacroAreaHeaderSize + 2 * macros.size();
    for (std::size_t i = 0; i < macros.size(); ++i) {
        const MacroRecord& macro = macros[i];
        const std::size_t events = eventCount(macro);
        // Without names the count is 0, which keeps the body size, the head byte and the name loop
        // below in agreement.
        const std::size_t nameUnits = names ? nameLength(macro) : 0;
        const std::size_t size = kMacroHeadSize + kEventBytes * events + 2 * nameUnits;
        if (offset + size > area.size()) {
            return;  // the caller sized the area wrongly; never write past it
        }
        // Offsets count from the start of the area, not from the end of the table.
        putU16(area, kMacroAreaHeaderSize + 2 * i, static_cast<std::uint16_t>(offset));
        putU16(area, offset, static_cast<std::uint16_t>(events));
        area[offset + 2] = macro.repeatCount;
        // The length fits one byte because nameLength stops at 249.
        area[offset + 3] = static_cast<std::uint8_t>(nameUnits);
        std::size_t at = offset + kMacroHeadSize;
        for (std::size_t j = 0; j < events; ++j, at += kEventBytes) {
            const auto bytes = encodeMacroEvent(macro.events[j]);
            std::copy(bytes.begin(), bytes.end(), area.begin() + static_cast<std::ptrdiff_t>(at));
        }
        // `at` already stands just past the last event, where the name belongs.
        for (std::size_t k = 0; k < nameUnits; ++k, at += 2) {
            putU16(area, at, macro.name[k]);
        }
        offset += size;
    }
}

// Not an exact inverse of encoding: ids are renumbered from 1 in table order, isNew is cleared and
// pauses come back as multiples of 10 ms.
std::vector<MacroRecord> decodeMacroArea(std::span<const std::uint8_t> area,
                                         const std::u16string& namePrefix) {
    std::vector<MacroRecord> macros;
    // The size is tested first, so the magic is read only when a whole header is there.
    if (area.size() < kMacroAreaHeaderSize || getU16(area, 0) != kMacroAreaMagic) {
        return macros;
    }
    const std::size_t declared = getU16(area, 4);
    const std::size_t fitting = (area.size() - kMacroAreaHeaderSize) / 2;
    // The declared count is also held to the number of offset entries that fit behind the header.
    const std::size_t count = std::min({declared, fitting, kMaxMacros});
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t offset = getU16(area, kMacroAreaHeaderSize + 2 * i);
        // An offset whose head would run past the end stops decoding; the macros read so far are
        // kept.
        if (offset + kMacroHeadSize > area.size()) {
            break;
        }
        MacroRecord macro;
        macro.repeatCount = area[offset + 2];
        macro.isNew = 0;
        macro.macroId = static_cast<std::uint16_t>(i + 1);
        const std::size_t declaredEvents = getU16(area, offset);
        // Can't wrap below zero, because the check above made sure the head fits.
        const std::size_t room = (area.size() - offset - kMacroHeadSize) / kEventBytes;
        const std::size_t events = std::min({declaredEvents, room, kMaxMacroEvents});
        macro.events.reserve(events);
        std::size_t at = offset + kMacroHeadSize;
        for (std::size_t j = 0; j < events; ++j, at += kEventBytes) {
            // Undoes the packing of encodeMacroEvent: 0xA00C reads as a press, kind 2, 12 * 10 =
            // 120 ms.
            const std::uint16_t word = getU16(area, at);
            const DeviceAction action{static_cast<std::uint8_t>((word >> 12) & 0x7), area[at + 2],
                                      area[at + 3]};
            macro.events.push_back(
                {static_cast<std::uint32_t>(word & 0x0FFF) * 10, keyCodeFromAction(action),
                 static_cast<std::uint16_t>((word & 0x8000) ? MacroAction::Press
                                                            : MacroAction::Release)});
        }
        // The name follows all the events the area declares for the macro.
        const std::size_t nameUnits = area[offset + 3];
        // Uses the declared count, not the clamped one: with 2100 events declared, 2000 are kept
        // but the name still starts 8400 bytes after the head.
        const std::size_t nameAt = offset + kMacroHeadSize + kEventBytes * declaredEvents;
        // A macro stored without a name, or whose name would pass the end of the area, gets a
        // numbered default name.
        if (nameUnits > 0 && nameAt + 2 * nameUnits <= area.size()) {
            // The length byte can say up to 255, so the name is cut to the 249 units a record
            // holds.
            for (std::size_t k = 0; k < std::min(nameUnits, kMacroNameChars); ++k) {
                macro.name += static_cast<char16_t>(getU16(area, nameAt + 2 * k));
            }
        } else {
            macro.name = defaultName(namePrefix, i);
        }
        macros.push_back(std::move(macro));
    }
    return macros;
}

// Takes the prefix for default names from the current language's texts.
std::vector<MacroRecord> decodeMacroArea(std::span<const std::uint8_t> area) {
    return decodeMacroArea(area,
                           platform::utf8ToUtf16(GetText("MACRO_NEW_PREFIX", GetLanguageIndex())));
}

}  // namespace tavrinex::model
