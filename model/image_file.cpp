#include "model/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "app/app_paths.h"
#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/little_endian.h"
#include "model/model_ui.h"
#include "platform/atomic_file.h"
#include "platform/text_format.h"

namespace tavrinex::model {

namespace {

// Whether `file` lies in the program's own data folder (the scratch file,
// backups the profile manager keeps there).
bool inOwnFolder(const std::filesystem::path& file) {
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
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 31; ++i) {
        sum += header[i];
    }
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
        const std::size_t offset = image.records[i].value & ~1u;
        if (offset >= area.size()) {
            continue;  // outside the area: the record keeps no string
        }
        std::u16string text;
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
    const std::optional<std::string> content = platform::readWholeFile(file);
    return loadImageBytes(content ? asBytes(*content) : std::span<const std::uint8_t>(), *image);
}

platform::FileCheck saveImageFileChecked(const std::filesystem::path& file, bool takeLock) {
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
    if (!std::filesystem::exists(file, error)) {
        return 0;
    }
    return SaveImageFile(file, takeLock);
}

int ValidateImageFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return 0;
    }
    // Without blocking: a FIFO would otherwise wait here for a writer. It is
    // refused below with everything else that is not a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return -2;
    }
    std::array<std::uint8_t, kFileHeaderSize> header{};
    std::size_t got = 0;
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const std::uint64_t size = regular ? static_cast<std::uint64_t>(info.st_size) : 0;
    if (regular && size >= kHeaderBlockSize && size < (std::uint64_t{1} << 32)) {
        while (got < header.size()) {
            const ssize_t n = ::read(fd, header.data() + got, header.size() - got);
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (!regular || size < kHeaderBlockSize || size >= (std::uint64_t{1} << 32)) {
        return 0;
    }
    if (got == header.size() && imageHeaderIsValid(header)) {
        return 1;
    }
    showTextMessage(
        platform::formatText(GetText("PROFILE_FORMAT_ERROR", GetLanguageIndex()), file.string()));
    return 0;
}

}  // namespace tavrinex::model
