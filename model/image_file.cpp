/*
 * Moves the configuration between memory and its file form. Loading is lenient: loadImageBytes
 * takes the whole macros and the strings that the bytes hold and reports whether something was cut
 * off. The strict check before a restore is left to readImageFile, whose findings are told to the
 * person here. Saving serializes the working image and ends in writeFile, which picks the file's
 * privacy. The working image is shared, so a LockedImage has to live as long as the reference
 * taken from it is used.
 */
#include "model/image_file.h"

#include <algorithm>
#include <system_error>

#include "app/app_paths.h"
#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/image_file_check.h"
#include "model/little_endian.h"
#include "model/model_ui.h"
#include "platform/atomic_file.h"
#include "platform/text_format.h"

namespace tavrinex::model {

namespace {

// Whether `file` lies in the program's own data folder (the scratch file,
// backups the profile manager keeps there).
bool inOwnFolder(const std::filesystem::path& file) {
    // weakly_canonical also resolves a path whose last parts do not exist yet, so a new file can
    // be placed. The second call overwrites `error`, so the first result has to be tested before
    // it.
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::weakly_canonical(file, error).parent_path();
    return !error && folder == std::filesystem::weakly_canonical(perUserFolder(), error) && !error;
}

// Image files are written where the user chose: only a regular file or a
// new name is replaced. They hold the macros, which can hold typed text: in
// the program's own folder only the user may read them; elsewhere the
// user's umask decides, as for any file they save.
platform::FileCheck writeFile(const std::filesystem::path& file,
                              const std::vector<std::uint8_t>& bytes) {
    return platform::replaceRegularFile(
        file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        inOwnFolder(file) ? platform::FilePrivacy::OwnerOnly : platform::FilePrivacy::AsTheUmask);
}

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool imageHeaderIsValid(std::span<const std::uint8_t, kFileHeaderSize> header) {
    // Byte 31 is the low byte of the sum of bytes 0 to 30: if all 31 were 255, the sum would be
    // 7905 (0x1EE1) and the checksum 0xE1.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 31; ++i) {
        sum += header[i];
    }
    // Held in 64 bits so that a string size near the 32-bit limit cannot wrap the sum that is
    // compared with fileSize.
    const std::uint64_t macroCount = getU16(header, 14);
    const std::uint64_t stringBytes = getU32(header, 16);
    const std::uint64_t fileSize = getU32(header, 8);
    return getU16(header, 0) == kImageMagic && getU16(header, 2) == kFileHeaderSize &&
           getU16(header, 4) == 3 && getU16(header, 6) == 1 && fileSize >= kHeaderBlockSize &&
           getU16(header, 12) == kRecordCount && macroCount <= kMaxMacros && header[30] <= 1 &&
           fileSize == kHeaderBlockSize + macroCount * kMacroRecordSize + stringBytes &&
           static_cast<std::uint8_t>(sum) == header[31];
}

std::filesystem::path scratchFilePath() {
    return perUserFolder() / "$Profile0";
}

int BuildEmptyImage(const std::filesystem::path* file) {
    if (file == nullptr) {
        buildEmptyHeaderBlock(*workingImage());
        return 1;
    }
    ConfigImage image;
    buildEmptyHeaderBlock(image);
    return writeFile(*file, serializeHeaderBlock(image, 0, 0)).ok() ? 1 : 0;
}

void DiscardWorkingImage() {
    const LockedImage locked = workingImage();
    ConfigImage& image = *locked;
    for (auto& entry : image.strings) {
        entry.reset();
    }
    image.stringBytes = 0;
    image.macros.clear();
    // The next save sees this mark and builds an empty header block before it serializes.
    image.hasHeader = false;
    image.head.fill(0);
    image.records.fill(KeyFunctionRecord{});
}

int loadImageBytes(std::span<const std::uint8_t> bytes, ConfigImage& image) {
    if (bytes.size() < kHeaderBlockSize) {
        // Never leave the image without a header block.
        buildEmptyHeaderBlock(image);
        return 0;
    }
    parseHeaderBlock(bytes.first<kHeaderBlockSize>(), image);

    // The subtraction cannot go below zero after the length check above. If the header declares 5
    // macros and the bytes end halfway through the fourth, 3 are loaded and the result is 0.
    const std::size_t declaredMacros = getU16(bytes, 14);
    const std::size_t presentMacros = (bytes.size() - kHeaderBlockSize) / kMacroRecordSize;
    const std::size_t macroCount = std::min({declaredMacros, presentMacros, kMaxMacros});
    image.macros.clear();
    image.macros.reserve(macroCount);
    for (std::size_t i = 0; i < macroCount; ++i) {
        image.macros.push_back(parseMacroRecord(
            bytes.subspan(kHeaderBlockSize + i * kMacroRecordSize).first<kMacroRecordSize>()));
    }
    // The string area follows all the macros the header declares.
    const std::size_t areaStart = kHeaderBlockSize + declaredMacros * kMacroRecordSize;
    // The area's start counts declared macros, not loaded ones, so bytes cut off among the macros
    // leave the area empty and no string is taken. If only the area is cut, the strings before the
    // cut survive.
    const std::size_t declaredArea = getU32(bytes, 16);
    std::span<const std::uint8_t> area;
    if (areaStart < bytes.size()) {
        area = bytes.subspan(areaStart, std::min(declaredArea, bytes.size() - areaStart));
    }
    image.stringBytes = 0;
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        image.strings[i].reset();
        const KeyFunctionType type = image.records[i].kind();
        if (type != KeyFunctionType::LaunchProgram && type != KeyFunctionType::TextBlock) {
            continue;
        }
        // The lowest bit is dropped because strings consist of two-byte units: 7 reads from offset
        // 6.
        const std::size_t offset = image.records[i].value & ~1u;
        if (offset >= area.size()) {
            continue;  // outside the area: the record keeps no string
        }
        std::u16string text;
        // Both bytes of a unit must lie in the area: of 5 bytes, the units at 0 and 2 are read and
        // the last byte is not.
        for (std::size_t at = offset; at + 1 < area.size(); at += 2) {
            const char16_t unit = getU16(area, at);
            if (unit == 0) {
                break;
            }
            text += unit;
        }
        setRecordString(image, i, std::move(text));
    }
    const bool complete = declaredMacros <= presentMacros && declaredMacros <= kMaxMacros &&
                          areaStart + declaredArea <= bytes.size();
    return complete ? 1 : 0;
}

int LoadImageFile(const std::filesystem::path& file) {
    const LockedImage image = workingImage();
    // Never more than the largest image: what lies beyond is not read.
    const platform::BoundedRead content = platform::readFileUpTo(file, kMaxImageFileSize);
    // A failed read is passed on as no bytes at all, which takes the too-short branch of
    // loadImageBytes. That branch builds only the header block, so macros and strings must have
    // been discarded beforehand.
    return loadImageBytes(content.ok() ? asBytes(content.bytes) : std::span<const std::uint8_t>(),
                          *image);
}

platform::FileCheck saveImageFileChecked(const std::filesystem::path& file, bool takeLock) {
    // takeLock is false for a caller that already holds the working lock. `locked` lives until the
    // function returns, so it also spans the writing of the file.
    const LockedImage locked = takeLock ? workingImage() : workingImageHeldByCaller();
    ConfigImage& image = *locked;
    if (!image.hasHeader) {
        buildEmptyHeaderBlock(image);
    }
    return writeFile(file, serializeImageFile(image));
}

std::vector<std::uint8_t> workingImageBytes() {
    const LockedImage locked = workingImageHeldByCaller();
    ConfigImage& image = *locked;
    if (!image.hasHeader) {
        buildEmptyHeaderBlock(image);
    }
    // The bytes are a copy, so writeImageBytes can write them after the lock is released.
    return serializeImageFile(image);
}

platform::FileCheck writeImageBytes(const std::filesystem::path& file,
                                    const std::vector<std::uint8_t>& bytes) {
    return writeFile(file, bytes);
}

int SaveImageFile(const std::filesystem::path& file, bool takeLock) {
    return saveImageFileChecked(file, takeLock).ok() ? 1 : 0;
}

int SaveScratchFile(bool takeLock) {
    const std::filesystem::path file = scratchFilePath();
    std::error_code error;
    // A missing file and a failed query both end here: this save refreshes the scratch file but
    // does not create it.
    if (!std::filesystem::exists(file, error)) {
        return 0;
    }
    return SaveImageFile(file, takeLock);
}

ImageFileRead readImageFileTelling(const std::filesystem::path& file) {
    ImageFileRead read = readImageFile(file);
    const char* text = nullptr;
    switch (read.problem) {
        case ImageFileProblem::BadHeader:
        case ImageFileProblem::TooLong:
        case ImageFileProblem::BadBody:
            text = "PROFILE_FORMAT_ERROR";
            break;
        case ImageFileProblem::Truncated:
            text = "PROFILE_FILE_TRUNCATED";
            break;
        // The remaining problems show no message; the caller learns of them from the returned
        // read.
        default:
            break;
    }
    if (text != nullptr) {
        showTextMessage(platform::formatText(GetText(text, GetLanguageIndex()), file.string()));
    }
    return read;
}

int ValidateImageFile(const std::filesystem::path& file) {
    const ImageFileRead read = readImageFileTelling(file);
    if (read.ok()) {
        return 1;
    }
    return read.problem == ImageFileProblem::CannotOpen ? -2 : 0;
}

}  // namespace tavrinex::model
