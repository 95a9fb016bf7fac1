/*
 * Holds two process-wide configuration images, each behind its own recursive lock, and converts an
 * image to its byte form: header block, macro records, then string data. serializeImageFile packs
 * the strings first, because packing writes their offsets into the records that the header block
 * then carries. stringBytes is a running total kept by setRecordString and clearRecordString; it
 * sizes the packed strings, so a string changed by another route must adjust it too.
 */
#include "model/config_image.h"

#include <algorithm>

#include "model/little_endian.h"

namespace tavrinex::model {

namespace {

constexpr std::array<std::uint8_t, 32> kDeviceIdentity{
    0x4B, 0x48, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    0x45, 0x0C, 0x04, 0x50, 0x4F, 0x1C, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// A string on a record of another kind stays in the image and in stringBytes, but packStrings does
// not write it.
bool carriesString(const KeyFunctionRecord& record) {
    return record.kind() == KeyFunctionType::LaunchProgram ||
           record.kind() == KeyFunctionType::TextBlock;
}

// Recursive, so a thread that already holds the image can take it again without blocking itself.
std::recursive_mutex& workingImageLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& snapshotImageLock() {
    static std::recursive_mutex lock;
    return lock;
}

ConfigImage& workingImageObject() {
    static ConfigImage* image = new ConfigImage();  // lives until the process ends
    return *image;
}

ConfigImage& snapshotImageObject() {
    static ConfigImage* image = new ConfigImage();
    return *image;
}

}  // namespace

LockedImage workingImage() {
    return {workingImageLock(), workingImageObject()};
}

// Takes no lock: the caller must already hold the one of the working image.
LockedImage workingImageHeldByCaller() {
    return {workingImageLock(), workingImageObject(), std::defer_lock};
}

LockedImage snapshotImage() {
    return {snapshotImageLock(), snapshotImageObject()};
}

void setRecordString(ConfigImage& image, std::size_t record, std::u16string text) {
    if (record >= kRecordCount) {
        return;
    }
    // The old text is deducted first, or a replacement would be counted twice. Sizes are in bytes
    // with the terminator: "abc" counts (3 + 1) * 2 = 8.
    if (const auto& old = image.strings[record]) {
        image.stringBytes -= static_cast<std::uint32_t>((old->size() + 1) * 2);
    }
    image.stringBytes += static_cast<std::uint32_t>((text.size() + 1) * 2);
    image.strings[record] = std::move(text);
}

void clearRecordString(ConfigImage& image, std::size_t record) {
    if (record >= kRecordCount || !image.strings[record]) {
        return;
    }
    image.stringBytes -= static_cast<std::uint32_t>((image.strings[record]->size() + 1) * 2);
    image.strings[record].reset();
}

void updateFileHeader(std::span<std::uint8_t, kFileHeaderSize> header, std::size_t macroCount,
                      std::uint32_t stringBytes) {
    std::fill(header.begin(), header.end(), 0);
    putU16(header, 0, kImageMagic);
    putU16(header, 2, kFileHeaderSize);
    putU16(header, 4, 3);
    putU16(header, 6, 1);
    putU32(
        header, 8,
        static_cast<std::uint32_t>(kHeaderBlockSize + macroCount * kMacroRecordSize + stringBytes));
    putU16(header, 12, kRecordCount);
    putU16(header, 14, static_cast<std::uint16_t>(macroCount));
    putU32(header, 16, stringBytes);
    header[30] = 0;
    std::uint32_t sum = 0;
    // The checksum covers bytes 0 to 30 and keeps the low eight bits, so a sum of 0x0234 stores
    // 0x34. It must come after the other fields are set.
    for (std::size_t i = 0; i < 31; ++i) {
        sum += header[i];
    }
    header[31] = static_cast<std::uint8_t>(sum);
}

// Resets the header and the records only; macros and strings stay as they were.
void buildEmptyHeaderBlock(ConfigImage& image) {
    image.head.fill(0);
    updateFileHeader(std::span<std::uint8_t, kFileHeaderSize>(image.head.data(), kFileHeaderSize),
                     0, 0);
    std::copy(kDeviceIdentity.begin(), kDeviceIdentity.end(), image.head.begin() + kFileHeaderSize);
    image.records.fill(KeyFunctionRecord{});
    for (std::size_t n = 0; n < kGKeySlots; ++n) {
        image.records[kGKeySlotA + n].extra = gKeyCode(n);
    }
    image.hasHeader = true;
}

std::vector<std::uint8_t> serializeHeaderBlock(const ConfigImage& image, std::size_t macroCount,
                                               std::uint32_t stringBytes) {
    std::vector<std::uint8_t> bytes(kHeaderBlockSize, 0);
    std::copy(image.head.begin(), image.head.end(), bytes.begin());
    // Written after the copy, which would otherwise bring back the image's old counts; the image
    // itself is not changed.
    updateFileHeader(std::span<std::uint8_t, kFileHeaderSize>(bytes.data(), kFileHeaderSize),
                     macroCount, stringBytes);
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        const KeyFunctionRecord& record = image.records[i];
        const std::size_t at = kRecordsOffset + i * kKeyFunctionRecordSize;
        putU16(bytes, at, record.type);
        putU16(bytes, at + 2, record.extra);
        putU32(bytes, at + 4, record.value);
        putU32(bytes, at + 8, record.colourSelect);
        putU32(bytes, at + 12, record.reserved);
    }
    return bytes;
}

void parseHeaderBlock(std::span<const std::uint8_t, kHeaderBlockSize> bytes, ConfigImage& image) {
    std::copy_n(bytes.begin(), kRecordsOffset, image.head.begin());
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        const std::size_t at = kRecordsOffset + i * kKeyFunctionRecordSize;
        image.records[i] = {getU16(bytes, at), getU16(bytes, at + 2), getU32(bytes, at + 4),
                            getU32(bytes, at + 8), getU32(bytes, at + 12)};
    }
    image.hasHeader = true;
}

std::vector<std::uint8_t> packStrings(ConfigImage& image) {
    std::vector<std::uint8_t> blob(image.stringBytes, 0);
    std::size_t offset = 0;
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        const std::optional<std::u16string>& text = image.strings[i];
        // Skipped strings leave no gap; the bytes they were counted for stay as zeros at the end
        // of the blob, whose size remains stringBytes.
        if (!text || !carriesString(image.records[i])) {
            continue;
        }
        // Offsets follow from the lengths: "ab" takes 6 bytes at 0, so the next string starts at
        // 6. The terminator is already there, as the blob starts out zeroed.
        const std::size_t length = (text->size() + 1) * 2;
        if (offset + length > blob.size()) {
            continue;
        }
        for (std::size_t k = 0; k < text->size(); ++k) {
            putU16(blob, offset + 2 * k, (*text)[k]);
        }
        image.records[i].value = static_cast<std::uint32_t>(offset);
        offset += length;
    }
    return blob;
}

// The image is not const because packing updates record values and the new file header is copied
// back into it.
std::vector<std::uint8_t> serializeImageFile(ConfigImage& image) {
    std::vector<std::uint8_t> blob = packStrings(image);
    std::vector<std::uint8_t> bytes =
        serializeHeaderBlock(image, image.macros.size(), static_cast<std::uint32_t>(blob.size()));
    // Keep the image's own header in step with what was written.
    std::copy_n(bytes.begin(), kFileHeaderSize, image.head.begin());
    bytes.reserve(bytes.size() + image.macros.size() * kMacroRecordSize + blob.size());
    for (const MacroRecord& macro : image.macros) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kMacroRecordSize);
        // The span is taken after the resize, which creates the bytes it covers.
        serializeMacroRecord(
            macro, std::span<std::uint8_t, kMacroRecordSize>(bytes.data() + at, kMacroRecordSize));
    }
    bytes.insert(bytes.end(), blob.begin(), blob.end());
    return bytes;
}

}  // namespace tavrinex::model
