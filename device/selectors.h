#pragma once
// The selector bytes of the keyboard's commands.

#include "hidserv/hidserv_api.h"

namespace tavrinex::device {

inline constexpr std::uint16_t kVendorId = 0x0C45;
inline constexpr std::uint16_t kProductId = 0x5004;

// The keyboard's three collections: commands and their replies (and the
// device count), consumer-control reports, and the G-key bank state.
inline constexpr HidServSelector kControlSelector{
    HIDSERV_MATCH_ALL, kVendorId, kProductId, 0xFF1C, 0x0092, 0};
inline constexpr HidServSelector kConsumerSelector{
    HIDSERV_MATCH_ALL, kVendorId, kProductId, 0x000C, 0x0001, 0};
inline constexpr HidServSelector kLedSelector{
    HIDSERV_MATCH_ALL, kVendorId, kProductId, 0x0008, 0x0089, 0};

}  // namespace tavrinex::device
