/*
 * Answers binary request frames from an in-memory copy of the keyboard's storage. execute() wraps
 * run(), which verifies the frame, dispatches on the command code and reports through Result
 * whether memory changed or is to be stored. Area writes are taken only between begin and end
 * commands, tracked by writeOpen_ and writtenInSequence_; the settings write stands outside that
 * sequence. A refused request changes no memory, and its reply carries the status with a zeroed
 * payload.
 */
#include "hidserv/virtual_firmware.h"

#include <algorithm>
#include <cstring>

namespace tavrinex::hidserv {
namespace {

// The longest LED report kept.
constexpr std::size_t kMaxLedPayload = 64;

}  // namespace

// Sums from byte 3 on, leaving out the report number and the two bytes that hold the sum itself,
// and keeps the low 16 bits.
std::uint16_t frameChecksum(const Frame& frame) {
    std::uint32_t sum = 0;
    for (std::size_t i = 3; i < kFrameSize; ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint16_t>(sum);
}

void sealFrame(Frame& frame) {
    const std::uint16_t sum = frameChecksum(frame);
    // Low byte first: a sum of 0x0123 is stored as 0x23, 0x01. Any later change from byte 3 on
    // needs a new seal.
    frame[1] = static_cast<std::uint8_t>(sum & 0xFF);
    frame[2] = static_cast<std::uint8_t>(sum >> 8);
}

Frame frameFromReport(std::span<const std::uint8_t> report) {
    // A short report is padded with zeros and a long one cut, so the result is a full frame either
    // way.
    Frame frame{};
    std::memcpy(frame.data(), report.data(), std::min(report.size(), kFrameSize));
    return frame;
}

VirtualFirmware::Result VirtualFirmware::execute(const Frame& request) {
    Result result;
    Frame& reply = result.reply;
    reply[0] = kFrameReportId;
    reply[3] = request[3];
    reply[4] = request[4];
    reply[5] = request[5];
    reply[6] = request[6];
    reply[7] = run(request, result);
    if (reply[7] != kStatusAccepted) {
        std::fill(reply.begin() + kFramePayload, reply.end(), 0);
    }
    // Sealed last, because the checksum covers the status and the payload.
    sealFrame(reply);
    return result;
}

std::uint8_t VirtualFirmware::run(const Frame& request, Result& result) {
    Frame& reply = result.reply;
    const std::uint16_t checksum = static_cast<std::uint16_t>(request[1] | request[2] << 8);
    if (request[0] != kFrameReportId || checksum != frameChecksum(request)) {
        return kStatusBadFrame;
    }
    const std::uint8_t code = request[3];
    const std::size_t length = request[4];
    const std::size_t offset = static_cast<std::size_t>(request[5] | request[6] << 8);
    const bool known = (code >= command::kBeginWrite && code <= command::kWriteMacros) ||
                       code == command::kReadKeyTables || code == command::kWriteColours;
    // Rejecting lengths above kMaxChunk here bounds the payload copies below, which take their
    // length from the request.
    if (!known || length > kMaxChunk) {
        return kStatusBadFrame;
    }
    switch (code) {
        case command::kBeginWrite:
            writeOpen_ = true;
            return kStatusAccepted;
        case command::kEndWrite:
            // Storing takes an open sequence with at least one accepted write; begin followed
            // directly by end stores nothing.
            result.store = writeOpen_ && writtenInSequence_;
            writeOpen_ = false;
            writtenInSequence_ = false;
            return kStatusAccepted;
        case command::kReadSettings:
            // Offset and length are not looked at; the whole settings block is returned each time.
            std::copy(memory_.settings.begin(), memory_.settings.end(),
                      reply.begin() + kFramePayload);
            return kStatusAccepted;
        case command::kWriteSettings: {
            const std::uint8_t profile = request[kFramePayload + kSettingsActiveProfile];
            // The block must come whole, but only the active profile is taken from it; the other
            // bytes are ignored.
            if (offset != 0 || length != kSettingsSize || profile >= kProfileCount) {
                return kStatusRefused;
            }
            memory_.settings[kSettingsActiveProfile] = profile;
            result.store = true;
            result.changed = true;
            return kStatusAccepted;
        }
        case command::kReadProfiles: {
            // The program reads whole 56-byte frames; what lies past the
            // last record reads as 0.
            if (offset >= kProfilesSize) {
                return kStatusRefused;
            }
            // Near the end the copy is shortened instead of refused, unlike in readInto(). The
            // reply still names the length asked for.
            const std::size_t available = std::min(length, kProfilesSize - offset);
            std::copy_n(memory_.profiles.begin() + static_cast<std::ptrdiff_t>(offset), available,
                        reply.begin() + kFramePayload);
            return kStatusAccepted;
        }
        case command::kWriteProfiles:
            return writeFrom(Area::Profiles, offset, length, request, result);
        case command::kReadDefaultKeys:
            return readInto(Area::DefaultKeys, offset, length, reply);
        case command::kWriteKeyTables:
            return writeFrom(Area::KeyTables, offset, length, request, result);
        case command::kReadMacros:
            return readInto(Area::Macros, offset, length, reply);
        case command::kWriteMacros:
            return writeFrom(Area::Macros, offset, length, request, result);
        case command::kReadKeyTables:
            return readInto(Area::KeyTables, offset, length, reply);
        case command::kWriteColours:
            return writeFrom(Area::Colours, offset, length, request, result);
        default:
            return kStatusBadFrame;
    }
}

std::uint8_t VirtualFirmware::readInto(Area area, std::size_t offset, std::size_t length,
                                       Frame& reply) const {
    const std::span<const std::uint8_t> bytes = memory_.area(area);
    // Comparing with the space left avoids a sum that could wrap. For an area of 100 bytes, offset
    // 90 takes a length of 10 but not 11.
    if (offset > bytes.size() || length > bytes.size() - offset) {
        return kStatusRefused;
    }
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), length,
                reply.begin() + kFramePayload);
    return kStatusAccepted;
}

std::uint8_t VirtualFirmware::writeFrom(Area area, std::size_t offset, std::size_t length,
                                        const Frame& request, Result& result) {
    const std::span<std::uint8_t> bytes = memory_.area(area);
    if (!writeOpen_ || offset > bytes.size() || length > bytes.size() - offset) {
        return kStatusRefused;
    }
    std::copy_n(request.begin() + kFramePayload, length,
                bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    writtenInSequence_ = true;
    result.changed = true;
    return kStatusAccepted;
}

bool VirtualFirmware::pressLightingKey() {
    std::vector<std::uint8_t> offered;
    // Zero marks an empty slot. With slots 1, 0, 4, 7 the key goes from 1 to 4 to 7 and back to 1;
    // a current effect of 9, which is not offered, also leads to 1.
    for (std::size_t slot = kSettingsEffects; slot < kSettingsSize; ++slot) {
        if (memory_.settings[slot] != 0) {
            offered.push_back(memory_.settings[slot]);
        }
    }
    if (offered.empty()) {
        return false;
    }
    // A stored profile number past the end is limited to the last profile, so the record index
    // stays inside the table.
    const std::size_t profile =
        std::min<std::size_t>(memory_.settings[kSettingsActiveProfile], kProfileCount - 1);
    std::uint8_t& effect = memory_.profiles[profile * kProfileRecordSize];
    const auto current = std::find(offered.begin(), offered.end(), effect);
    if (current == offered.end() || current + 1 == offered.end()) {
        effect = offered.front();
    } else {
        effect = *(current + 1);
    }
    return true;
}

void VirtualFirmware::receiveLedReport(std::span<const std::uint8_t> report) {
    ledPayload_.assign(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                            report.size(), kMaxLedPayload)));
}

// Ends an unfinished write sequence and sets the bank back to 0, while memory and the last LED
// report stay.
void VirtualFirmware::powerCycle() {
    writeOpen_ = false;
    writtenInSequence_ = false;
    bank_ = 0;
}

void VirtualFirmware::reset() {
    memory_ = factoryMemory();
    ledPayload_.clear();
    powerCycle();
}

}  // namespace tavrinex::hidserv
