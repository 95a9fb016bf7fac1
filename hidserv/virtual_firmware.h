#pragma once
// The virtual keyboard's firmware: runs the keyboard's commands on its
// onboard memory and answers each with a reply frame. Pure: no threads, no
// files, no clock; the backend around it adds transfer, faults and storage.
//
// Frames are 64 bytes: byte 0 report id 4, bytes 1–2 the u16 sum of bytes
// 3..63 (little-endian), byte 3 command, byte 4 length (at most 56), bytes
// 5–6 the u16 offset into the command's area, byte 7 status, bytes 8–63
// payload. A shorter report counts as if padded with zeros; bytes past 64
// are ignored.
//
// Every request gets a reply: report id 4, the request's command, length
// and offset bytes, a status and, for an accepted read, the data. Status:
//   0x00  accepted;
//   0xFF  not a frame the firmware understands: report id other than 4,
//         checksum that does not match, unknown command, length above 56;
//   0xFE  well formed but not allowed: data outside the addressed area, a
//         write of profile settings (6), key tables (8), macro area (10) or
//         key colours (17) while no BeginDeviceWrite is open, a settings
//         write whose active profile is above 2 or that is not the whole
//         44-byte block at offset 0.
// A refused command changes nothing.
//
// Commands: 1 BeginDeviceWrite opens a write sequence (again while open:
// accepted, still open); 2 EndDeviceWrite closes it (accepted also when
// none is open). 3 returns the 44-byte settings block whatever the length.
// 4 takes only byte 10, the active profile, from the block; the rest of the
// block (firmware version, macro capacity, effect list) is the firmware's
// own. 5 reads profile settings at offsets below 126; bytes past the area
// read as 0. 7 and 15 read the default key table and the key tables, 9 the
// macro area (capacity × 128 bytes); 6, 8, 10, 17 write profile settings,
// key tables, macro area and key colours (3 × 512 bytes). Reads may be sent
// inside or outside a write sequence.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "hidserv/virtual_memory.h"

namespace tavrinex::hidserv {

inline constexpr std::size_t kFrameSize = 64;
inline constexpr std::size_t kFramePayload = 8;
inline constexpr std::size_t kMaxChunk = kFrameSize - kFramePayload;
static_assert(kMaxChunk == 56);
inline constexpr std::uint8_t kFrameReportId = 4;

inline constexpr std::uint8_t kStatusAccepted = 0x00;
inline constexpr std::uint8_t kStatusBadFrame = 0xFF;
inline constexpr std::uint8_t kStatusRefused = 0xFE;

// Consumer codes the keyboard reports on its own.
inline constexpr std::uint16_t kConsumerBankKey = 0x02FF;
inline constexpr std::uint16_t kConsumerLightingChanged = 0x0401;

using Frame = std::array<std::uint8_t, kFrameSize>;

// The u16 sum of bytes 3..63.
std::uint16_t frameChecksum(const Frame& frame);
// Sets bytes 1–2 to the checksum.
void sealFrame(Frame& frame);
// The report as a 64-byte frame: zero-padded or cut.
Frame frameFromReport(std::span<const std::uint8_t> report);

namespace command {
inline constexpr std::uint8_t kBeginWrite = 1;
inline constexpr std::uint8_t kEndWrite = 2;
inline constexpr std::uint8_t kReadSettings = 3;
inline constexpr std::uint8_t kWriteSettings = 4;
inline constexpr std::uint8_t kReadProfiles = 5;
inline constexpr std::uint8_t kWriteProfiles = 6;
inline constexpr std::uint8_t kReadDefaultKeys = 7;
inline constexpr std::uint8_t kWriteKeyTables = 8;
inline constexpr std::uint8_t kReadMacros = 9;
inline constexpr std::uint8_t kWriteMacros = 10;
inline constexpr std::uint8_t kReadKeyTables = 15;
inline constexpr std::uint8_t kWriteColours = 17;
}  // namespace command

class VirtualFirmware {
  public:
    struct Result {
        Frame reply{};
        // The command changed what the keyboard keeps and this is the moment
        // to store it: an EndDeviceWrite after accepted writes, or an
        // accepted settings write.
        bool store = false;
        // The command changed onboard memory.
        bool changed = false;
    };

    VirtualFirmware() : memory_(factoryMemory()) {}

    Result execute(const Frame& request);

    // The bank key: flips the G-key bank (0 = A, 1 = B).
    void pressBankKey() { bank_ ^= 1; }
    int bank() const { return bank_; }
    // The lighting key: the active profile's effect moves to the next code
    // the settings block offers (after the last, the first; from a code not
    // offered, the first). False when nothing is offered.
    bool pressLightingKey();

    // A write to the LED collection (the G-key bank state).
    void receiveLedReport(std::span<const std::uint8_t> report);
    const std::vector<std::uint8_t>& ledPayload() const { return ledPayload_; }

    bool writeSequenceOpen() const { return writeOpen_; }
    const VirtualMemory& memory() const { return memory_; }
    // Direct access for the keyboard's controls (and storage).
    VirtualMemory& memory() { return memory_; }
    // Replaces the onboard memory (a stored state read back).
    void load(const VirtualMemory& memory) { memory_ = memory; }

    // Power cycle: bank A, no write sequence; memory stays.
    void powerCycle();
    // Factory memory and no LED payload, as after power cycle.
    void reset();

  private:
    std::uint8_t run(const Frame& request, Result& result);
    std::uint8_t readInto(Area area, std::size_t offset, std::size_t length, Frame& reply) const;
    std::uint8_t writeFrom(Area area, std::size_t offset, std::size_t length, const Frame& request,
                           Result& result);

    VirtualMemory memory_;
    bool writeOpen_ = false;
    bool writtenInSequence_ = false;
    int bank_ = 0;
    std::vector<std::uint8_t> ledPayload_;
};

}  // namespace tavrinex::hidserv
