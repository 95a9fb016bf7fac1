#pragma once
// The 64-byte report frames the keyboard speaks: building and reading them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrinex::device {

// One command report: 64 bytes, little-endian fields.
//   0 report id (4) · 1–2 checksum · 3 command · 4 length · 5–6 offset ·
//   7 status · 8–63 payload
inline constexpr std::size_t kReportSize = 64;
inline constexpr std::size_t kPayloadOffset = 8;
inline constexpr std::size_t kPayloadSize = kReportSize - kPayloadOffset;
inline constexpr std::uint8_t kCommandReportId = 4;
inline constexpr std::uint8_t kStatusError = 0xFF;
inline constexpr std::uint8_t kStatusRefused = 0xFE;
static_assert(kPayloadSize == 56);

using ReportFrame = std::array<std::uint8_t, kReportSize>;

// The sum of bytes 3–63 as unsigned values, cut to 16 bits.
std::uint16_t ReportChecksum(std::span<const std::uint8_t, kReportSize> frame);

// A request frame: report id 4, the command, length and offset, status 0,
// `payload` in bytes 8.. (at most 56 bytes; the rest 0), checksum last.
ReportFrame buildRequestFrame(std::uint8_t command, std::uint8_t length, std::uint16_t offset,
                              std::span<const std::uint8_t> payload = {});

// The fields of a command report, as parseReportFrame reads them. `payload`
// points into the report that was parsed.
struct ParsedFrame {
    std::uint8_t reportId = 0;
    std::uint16_t checksum = 0;
    std::uint8_t command = 0;
    std::uint8_t length = 0;
    std::uint16_t offset = 0;
    std::uint8_t status = 0;
    std::span<const std::uint8_t> payload;  // `length` bytes from byte 8
};

// Reads a request or reply: empty when the report is shorter than its
// header (8 bytes) or its length byte names more payload than the report
// holds (at most 56 bytes).
std::optional<ParsedFrame> parseReportFrame(std::span<const std::uint8_t> report);

}  // namespace tavrinex::device
