#pragma once
// The configuration image: the key functions of all three profiles, the
// macro list and the strings some key functions carry. Two live in the
// process: the working image every editor changes, and the snapshot packed
// from it for each write to the keyboard.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/key_function.h"
#include "model/macro.h"

namespace tavrinex::model {

inline constexpr std::size_t kHeaderBlockSize = 32832;
inline constexpr std::size_t kFileHeaderSize = 32;
inline constexpr std::size_t kRecordsOffset = 64;
inline constexpr std::uint16_t kImageMagic = 0x4446;  // "F", "D"
static_assert(kRecordsOffset + kRecordCount * kKeyFunctionRecordSize == kHeaderBlockSize);

struct ConfigImage {
    // False after DiscardWorkingImage until a header block is built or loaded.
    bool hasHeader = false;
    // Bytes 0–63 of the header block: file header and device identity.
    std::array<std::uint8_t, kRecordsOffset> head{};
    std::array<KeyFunctionRecord, kRecordCount> records{};
    std::vector<MacroRecord> macros;
    // Working image: the string of record i (launch program, text block)
    // as UTF-16 without terminator; empty entries hold nothing.
    std::array<std::optional<std::u16string>, kRecordCount> strings;
    // Working image: the sum of all string lengths (characters + 1) × 2.
    // Snapshot image: the size of the packed blob.
    std::uint32_t stringBytes = 0;
    // Snapshot image: the packed strings.
    std::vector<std::uint8_t> blob;
    // Set while the macro recorder records into this image's editor.
    bool recording = false;

    ProfileBlock profileBlock(int profile) {
        return ProfileBlock(records.data() + profile * kRecordsPerProfile, kRecordsPerProfile);
    }
    ConstProfileBlock profileBlock(int profile) const {
        return ConstProfileBlock(records.data() + profile * kRecordsPerProfile, kRecordsPerProfile);
    }
};

// One of the two images together with its lock: the lock is held for as
// long as the object lives, so the image cannot be reached without it. The
// locks are re-entrant (a function may take the image its caller holds); a
// thread that needs both takes the working image first.
class LockedImage {
  public:
    LockedImage(std::recursive_mutex& lock, ConfigImage& image) : lock_(lock), image_(&image) {}
    // For the functions whose caller says it already holds the lock.
    LockedImage(std::recursive_mutex& lock, ConfigImage& image, std::defer_lock_t)
        : lock_(lock, std::defer_lock), image_(&image) {}

    ConfigImage& operator*() const { return *image_; }
    ConfigImage* operator->() const { return image_; }

  private:
    std::unique_lock<std::recursive_mutex> lock_;
    ConfigImage* image_;
};

// The working image every editor changes, locked.
[[nodiscard]] LockedImage workingImage();
// The working image for a caller that already holds its lock (the
// `takeLock = false` of the file functions); takes no lock itself.
[[nodiscard]] LockedImage workingImageHeldByCaller();
// The snapshot packed for each write, locked.
[[nodiscard]] LockedImage snapshotImage();

// Sets a record's string (its byte length is kept in stringBytes).
void setRecordString(ConfigImage& image, std::size_t record, std::u16string text);
// Releases a record's string, if it has one.
void clearRecordString(ConfigImage& image, std::size_t record);

// The empty header block: file header, device identity, zero records with
// the G-key codes in the G-key slots of profile 0.
void buildEmptyHeaderBlock(ConfigImage& image);

// Rewrites bytes 0–31 from the macro count and string bytes: magic, sizes,
// flag 0, checksum last.
void updateFileHeader(std::span<std::uint8_t, kFileHeaderSize> header, std::size_t macroCount,
                      std::uint32_t stringBytes);

// The 32832 bytes of the header block, with the file header updated.
std::vector<std::uint8_t> serializeHeaderBlock(const ConfigImage& image, std::size_t macroCount,
                                               std::uint32_t stringBytes);
// Header bytes (head) and records from a 32832-byte block.
void parseHeaderBlock(std::span<const std::uint8_t, kHeaderBlockSize> bytes, ConfigImage& image);

// Packs the strings of the launch-program and text-block records into a
// blob of image.stringBytes bytes at even offsets, setting each packed
// record's value to its string's offset. Entries of other records, empty
// ones and any that would overrun the blob are left out.
std::vector<std::uint8_t> packStrings(ConfigImage& image);

// The whole image file: header block, macro records, string blob.
std::vector<std::uint8_t> serializeImageFile(ConfigImage& image);

}  // namespace tavrinex::model
