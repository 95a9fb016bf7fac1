#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

}  // namespace tavrinex::device
