#pragma once
// The 64-bit FNV-1a hash of a file's bytes: ties a file derived at build
// time to the exact bytes it was derived from.

#include <cstdint>
#include <span>

namespace tavrinex::platform {

inline std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 0x100000001B3ull;
    }
    return hash;
}

}  // namespace tavrinex::platform
