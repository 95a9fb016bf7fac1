#pragma once
// The virtual keyboard's onboard memory on disk, so that it outlives the
// process as the real keyboard's memory outlives a plug-in.
//
// Format (all numbers little-endian):
//   +0   4 bytes  magic "TVKS"
//   +4   u16      format version, 1
//   +6   u16      header size, 40
//   +8   u32      settings block size       (44)
//   +12  u32      profile settings size     (126)
//   +16  u32      default key table size    (378)
//   +20  u32      key tables size           (1134)
//   +24  u32      macro area size           (settings byte 11 × 128, ≤ 32640)
//   +28  u32      key colours size          (1536)
//   +32  u32      total file size           (40 + the six sizes)
//   +36  u32      FNV-1a hash of every byte from +40 to the end
//   +40  the six areas in that order, without gaps.
// A file that breaks any of these rules is not used.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hidserv/virtual_memory.h"

namespace tavrinex::hidserv {

inline constexpr std::size_t kStateHeaderSize = 40;
inline constexpr std::uint16_t kStateVersion = 1;
// No valid file is larger; anything bigger is refused before it is read.
inline constexpr std::size_t kStateMaxSize = kStateHeaderSize + kSettingsSize + kProfilesSize +
                                             kKeyTableSize + kKeyTablesSize + kMacroStorageSize +
                                             kColoursSize;
static_assert(kStateMaxSize == 35898);

std::vector<std::uint8_t> encodeState(const VirtualMemory& memory);
// The memory held in `bytes`, or nothing with the reason in `why`.
std::optional<VirtualMemory> decodeState(std::span<const std::uint8_t> bytes, std::string& why);

// What tells one version of a file from another.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};

    bool operator==(const FileIdentity& other) const;
};

FileIdentity identifyFile(const std::filesystem::path& file);

struct LoadedState {
    FileIdentity identity;                // of the file that was read (exists false: none)
    std::optional<VirtualMemory> memory;  // nothing: no file, or not usable
    std::string problem;                  // why an existing file was not used
    // Something other than a regular file (a FIFO, a device, a folder): it
    // is neither read nor replaced, and the keyboard cannot be used on it.
    bool notRegular = false;
};

// Never waits: a FIFO or a device is opened without blocking and refused.
LoadedState loadState(const std::filesystem::path& file);
// Writes the memory atomically; on success `identity` is the new file's.
bool storeState(const std::filesystem::path& file, const VirtualMemory& memory,
                FileIdentity& identity);

}  // namespace tavrinex::hidserv
