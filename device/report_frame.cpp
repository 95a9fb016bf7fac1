/*
 * Builds and reads command frames without keeping state. Building fills the fields and payload
 * before summing them; parsing checks sizes before it exposes a payload view, and returns the
 * checksum as received, without comparing it.
 */
#include "device/report_frame.h"

#include <algorithm>

namespace tavrinex::device {

std::uint16_t ReportChecksum(std::span<const std::uint8_t, kReportSize> frame) {
    std::uint32_t sum = 0;
    // Skipping the checksum's own bytes lets it be stored afterwards without changing the sum; 61
    // bytes of 255 give 15555, so the cast loses nothing.
    for (std::size_t i = 3; i < kReportSize; ++i) {
        sum += frame[i];
    }
    return static_cast<std::uint16_t>(sum);
}

ReportFrame buildRequestFrame(std::uint8_t command, std::uint8_t length, std::uint16_t offset,
                              std::span<const std::uint8_t> payload) {
    ReportFrame frame{};
    frame[0] = kCommandReportId;
    frame[3] = command;
    // Not derived from the payload: a request can name 56 bytes while carrying none.
    frame[4] = length;
    frame[5] = static_cast<std::uint8_t>(offset & 0xFF);
    frame[6] = static_cast<std::uint8_t>(offset >> 8);
    std::copy_n(payload.begin(), std::min(payload.size(), kPayloadSize),
                frame.begin() + kPayloadOffset);
    const std::uint16_t checksum = ReportChecksum(frame);
    frame[1] = static_cast<std::uint8_t>(checksum & 0xFF);
    frame[2] = static_cast<std::uint8_t>(checksum >> 8);
    return frame;
}

std::optional<ParsedFrame> parseReportFrame(std::span<const std::uint8_t> report) {
    if (report.size() < kPayloadOffset) {
        return std::nullopt;
    }
    ParsedFrame frame;
    frame.reportId = report[0];
    frame.checksum = static_cast<std::uint16_t>(report[1] | report[2] << 8);
    frame.command = report[3];
    frame.length = report[4];
    frame.offset = static_cast<std::uint16_t>(report[5] | report[6] << 8);
    frame.status = report[7];
    // The size check above keeps this subtraction from wrapping; a 65-byte report still offers
    // only 56.
    const std::size_t available = std::min(report.size(), kReportSize) - kPayloadOffset;
    if (frame.length > available) {
        return std::nullopt;
    }
    frame.payload = report.subspan(kPayloadOffset, frame.length);
    return frame;
}

}  // namespace tavrinex::device
