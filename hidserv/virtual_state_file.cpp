/*
 * Turns the keyboard's memory into one self-checking byte image and back, and moves that image to
 * and from disk. encodeState writes a header with the area sizes and a hash, then the areas;
 * decodeState checks all of it before it copies any area. loadState turns a failed read into a
 * problem text, and storeState replaces the file whole. Both hand back a FileIdentity, by which
 * the caller can later tell whether the file has changed.
 */
#include "hidserv/virtual_state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hidserv/virtual_atomic_write.h"

namespace tavrinex::hidserv {
namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'V', 'K', 'S'};
// Fixes the order of both the size fields and the area bytes. Settings must stay first, because
// decodeState needs its macro unit count to check the sizes.
constexpr Area kOrder[kAreaCount] = {Area::Settings,  Area::Profiles, Area::DefaultKeys,
                                     Area::KeyTables, Area::Macros,   Area::Colours};

// Little-endian whatever the host's byte order: 0x1234 is stored as 34 12.
void putU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint16_t getU16(std::span<const std::uint8_t> in, std::size_t at) {
    return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
}

std::uint32_t getU32(std::span<const std::uint8_t> in, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Widened before the shift, since a byte promoted to int and shifted by 24 could reach the
        // sign bit.
        value |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    }
    return value;
}

// 32-bit FNV-1a: xor first, then multiply, with the unsigned product wrapping by design.
std::uint32_t fnv1a(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 16777619u;
    }
    return hash;
}

// The size an area must have in a file whose settings block is `settings`.
std::size_t expectedSize(Area area, std::span<const std::uint8_t> settings) {
    // Only the unit byte influences a size, so a blank memory with that byte set can answer for
    // every area: 255 units give 32640 macro bytes, and 0 gives none.
    VirtualMemory shape;
    shape.settings[kSettingsMacroUnits] = settings[kSettingsMacroUnits];
    return shape.area(area).size();
}

}  // namespace

// Header layout: magic at 0, version at 4, header size at 6, six area sizes from 8 to 31, total
// size at 32, hash at 36.
std::vector<std::uint8_t> encodeState(const VirtualMemory& memory) {
    std::size_t total = kStateHeaderSize;
    for (const Area area : kOrder) {
        total += memory.area(area).size();
    }
    std::vector<std::uint8_t> out(total, 0);
    std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
    putU16(out, 4, kStateVersion);
    putU16(out, 6, kStateHeaderSize);
    std::size_t at = kStateHeaderSize;
    for (std::uint32_t i = 0; i < kAreaCount; ++i) {
        const std::span<const std::uint8_t> bytes = memory.area(kOrder[i]);
        putU32(out, 8 + 4 * i, static_cast<std::uint32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        at += bytes.size();
    }
    putU32(out, 32, static_cast<std::uint32_t>(total));
    // Must follow the copies above, as it hashes the area bytes already in place; the header is
    // not covered.
    putU32(out, 36, fnv1a(std::span(out).subspan(kStateHeaderSize)));
    return out;
}

// Each test relies on the ones before it, so their order matters. On failure `why` holds the
// reason.
std::optional<VirtualMemory> decodeState(std::span<const std::uint8_t> bytes, std::string& why) {
    if (bytes.size() < kStateHeaderSize) {
        why = "shorter than its header";
        return std::nullopt;
    }
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        why = "not a virtual keyboard state file";
        return std::nullopt;
    }
    if (getU16(bytes, 4) != kStateVersion || getU16(bytes, 6) != kStateHeaderSize) {
        why = "unknown format version";
        return std::nullopt;
    }
    // Catches a file that was cut short or had bytes added.
    if (getU32(bytes, 32) != bytes.size() || bytes.size() > kStateMaxSize) {
        why = "size does not match its header";
        return std::nullopt;
    }
    // The settings block comes first and fixes the macro area's size.
    if (getU32(bytes, 8) != kSettingsSize || bytes.size() < kStateHeaderSize + kSettingsSize) {
        why = "settings block of the wrong size";
        return std::nullopt;
    }
    const std::span<const std::uint8_t> settings = bytes.subspan(kStateHeaderSize, kSettingsSize);
    std::size_t at = kStateHeaderSize;
    for (std::uint32_t i = 0; i < kAreaCount; ++i) {
        const std::size_t size = getU32(bytes, 8 + 4 * i);
        // The second test keeps `at` within the input, so the subtraction cannot wrap on the next
        // round.
        if (size != expectedSize(kOrder[i], settings) || size > bytes.size() - at) {
            why = "area \"" + std::string(areaName(kOrder[i])) + "\" of the wrong size";
            return std::nullopt;
        }
        at += size;
    }
    if (at != bytes.size()) {
        why = "size does not match its areas";
        return std::nullopt;
    }
    // The header lies outside the hash; its fields have been checked one by one above.
    if (getU32(bytes, 36) != fnv1a(bytes.subspan(kStateHeaderSize))) {
        why = "damaged (hash does not match)";
        return std::nullopt;
    }
    VirtualMemory memory;
    // The settings block first: it sets the macro area's size.
    at = kStateHeaderSize;
    for (const Area area : kOrder) {
        if (area == Area::Macros) {
            // area() takes the macro span's length from this byte, so it must be set before the
            // span is taken. With 2 units, 256 bytes are copied and the rest of the macro storage
            // stays zero.
            memory.settings[kSettingsMacroUnits] = settings[kSettingsMacroUnits];
        }
        const std::span<std::uint8_t> target = memory.area(area);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), target.size(), target.begin());
        at += target.size();
    }
    return memory;
}

// Two missing files are equal whatever their other fields hold. A replaced file normally shows in
// its inode, one edited in place in its size or time.
bool FileIdentity::operator==(const FileIdentity& other) const {
    if (exists != other.exists) {
        return false;
    }
    return !exists ||
           (device == other.device && inode == other.inode && size == other.size &&
            modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
}

FileIdentity identifyFile(const std::filesystem::path& file) {
    struct stat info {};
    FileIdentity identity;
    // Any failure of stat, not just a missing file, counts as not existing.
    if (::stat(file.c_str(), &info) != 0) {
        return identity;
    }
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modified = info.st_mtim;
    return identity;
}

// Three outcomes: memory set when the file is good, a problem text when it is not, and neither
// when there is no file.
LoadedState loadState(const std::filesystem::path& file) {
    LoadedState loaded;
    // Opened without blocking: a FIFO would otherwise hold the caller until
    // something writes to it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) {
            // Saved first, because the stat inside identifyFile can overwrite errno.
            const int error = errno;
            loaded.identity = identifyFile(file);
            loaded.problem = std::strerror(error);
            // A socket cannot be opened at all.
            loaded.notRegular = error == ENXIO;
        }
        return loaded;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        loaded.identity = identifyFile(file);
        loaded.problem = std::strerror(error);
        return loaded;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        loaded.identity = identifyFile(file);
        loaded.problem = "not a regular file";
        loaded.notRegular = true;
        return loaded;
    }
    // Taken from the open descriptor, so it describes the file actually read even if the path is
    // replaced meanwhile.
    loaded.identity.exists = true;
    loaded.identity.device = info.st_dev;
    loaded.identity.inode = info.st_ino;
    loaded.identity.size = info.st_size;
    loaded.identity.modified = info.st_mtim;
    // Bounds the size before it is used for the allocation.
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kStateMaxSize) {
        ::close(fd);
        loaded.problem = "too large to be a virtual keyboard state file";
        return loaded;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    // read may return less than asked, so the loop goes on until the buffer is full; end of file
    // or an error other than EINTR ends it.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Cut to what was really read, so that decodeState judges the true length and not a
    // zero-filled tail.
    bytes.resize(got);
    loaded.memory = decodeState(bytes, loaded.problem);
    return loaded;
}

bool storeState(const std::filesystem::path& file, const VirtualMemory& memory,
                FileIdentity& identity) {
    // On failure the identity is left alone, so the caller still compares against the version it
    // knew.
    if (!writeFileAtomic(file, encodeState(memory), 0600)) {
        return false;
    }
    identity = identifyFile(file);
    return true;
}

}  // namespace tavrinex::hidserv
