/*
 * Judges whether a file can be taken as a configuration image and says in words what is wrong when
 * it cannot. readImageFile works from the outside in: the kind and size of the file, its header,
 * the declared size against the real one, then the whole content through imageBodyProblem, which
 * goes through the records and then the macros. The first problem found ends the check, because
 * later stages rely on what earlier ones established. The body helpers return an empty string when
 * nothing is wrong, and the caller gets the bytes only if every stage passed.
 */
#include "model/image_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "model/image_file.h"
#include "model/key_function.h"
#include "model/little_endian.h"
#include "platform/file_descriptor.h"
#include "platform/regular_file.h"

namespace tavrinex::model {

namespace {

constexpr std::size_t kUnusedBlock = 3;  // the fourth block: no profile uses it
constexpr std::size_t kNameUnits = 250;  // name field, terminator included
// Byte offsets within a macro record. The 250 name units fill bytes 0 to 499, so the next field
// starts at 500; bytes 501, 504-505 and 510-511 lie between the fields and must be zero (see
// macroProblem).
constexpr std::size_t kRepeatOffset = 500;
constexpr std::size_t kIsNewOffset = 502;
constexpr std::size_t kIdOffset = 506;
constexpr std::size_t kEventCountOffset = 508;
constexpr std::size_t kEventsOffset = 512;
// What a keyboard's one-byte macro position reads back as (position + 1).
constexpr std::uint32_t kMaxMacroReference = 256;
// A keyboard's special function byte; 0–10 are the named ones.
constexpr std::uint32_t kMaxFunctionIndex = 255;
constexpr std::uint32_t kMediaFunctions = 18;
constexpr KeyCode kGKeyActionBase = 0x1FF;

std::string hex(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Digits come out lowest first, so each goes in front: 511 gives F, F, 1 and so 0x1FF. The
    // loop runs once even for 0, which gives 0x0.
    do {
        text.insert(text.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

bool isGKeyCode(std::uint16_t extra) {
    for (std::size_t n = 0; n < kGKeySlots; ++n) {
        if (extra == gKeyCode(n)) {
            return true;
        }
    }
    return false;
}

// Reads exactly `length` bytes from `offset`; false when the file ends first.
bool readAt(int fd, std::uint8_t* into, std::size_t length, off_t offset) {
    while (length > 0) {
        // pread may deliver fewer bytes than asked, so the loop goes on from where it stopped; an
        // interrupting signal only repeats the call. Errors other than that end in false just as
        // the end of the file does.
        const ssize_t n = ::pread(fd, into, length, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        into += n;
        length -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

std::string recordName(std::size_t i) {
    return "record " + std::to_string(i) + " (profile " + std::to_string(i / kRecordsPerProfile) +
           ", slot " + hex(i % kRecordsPerProfile) + ")";
}

// The string a launch-program or text-block record points at must lie in
// the area and end there.
std::string stringProblem(std::span<const std::uint8_t> area, std::uint32_t value) {
    // Rounds the offset as loadImageBytes does, so a string accepted here loads whole. In an
    // 8-byte area, value 7 becomes offset 6 and the last unit must be zero, while 8 lies outside;
    // an empty area refuses every offset.
    const std::size_t offset = value & ~1u;
    if (offset >= area.size()) {
        return "its string offset " + std::to_string(value) + " lies outside the " +
               std::to_string(area.size()) + "-byte string area";
    }
    for (std::size_t at = offset; at + 1 < area.size(); at += 2) {
        if (getU16(area, at) == 0) {
            return {};
        }
    }
    return "its string at offset " + std::to_string(value) + " has no terminator in the area";
}

std::string recordProblem(std::span<const std::uint8_t> bytes, std::size_t i,
                          std::span<const std::uint8_t> area) {
    const std::size_t at = kRecordsOffset + i * kKeyFunctionRecordSize;
    const std::uint16_t type = getU16(bytes, at);
    const std::uint16_t extra = getU16(bytes, at + 2);
    const std::uint32_t value = getU32(bytes, at + 4);
    const std::uint32_t colourSelect = getU32(bytes, at + 8);
    const std::uint32_t reserved = getU32(bytes, at + 12);
    // Judged before the type checks, since in this block even a field that would be valid in a
    // profile is wrong.
    if (i / kRecordsPerProfile == kUnusedBlock) {
        if (type != 0 || extra != 0 || value != 0 || colourSelect != 0 || reserved != 0) {
            return "is in the unused fourth block but not zero";
        }
        return {};
    }
    // Must precede the cast in the switch below, whose cases stop at FunctionKey.
    if (type > static_cast<std::uint16_t>(KeyFunctionType::FunctionKey)) {
        return "type " + std::to_string(type) + " is not a key function";
    }
    // A value up to 255 passes whatever the type; a larger one must equal one of the codes from
    // gKeyCode.
    if (extra > 255 && !isGKeyCode(extra)) {
        return "field 2 holds " + hex(extra) + ", neither a repeat count nor a G-key code";
    }
    if (colourSelect > 1) {
        return "its colour flag is " + std::to_string(colourSelect) + ", not 0 or 1";
    }
    if (reserved != 0) {
        return "its reserved field is not zero";
    }
    switch (static_cast<KeyFunctionType>(type)) {
        case KeyFunctionType::KeyRemap:
            // The upper half is tested apart: 0x10000 narrowed to 16 bits would read as 0, which
            // stands for no key, and pass.
            if (value > 0xFFFF || !isKnownKeyCodeOrNone(static_cast<KeyCode>(value))) {
                return "key code " + hex(value) + " is not a key";
            }
            break;
        case KeyFunctionType::LaunchProgram:
        case KeyFunctionType::TextBlock:
            return stringProblem(area, value);
        case KeyFunctionType::PlayMacro:
            // 0 to 256 pass however many macros this file holds: the limit is the keyboard's
            // reference range, not the macro list.
            if (value > kMaxMacroReference) {
                return "macro " + std::to_string(value) + " cannot exist";
            }
            break;
        case KeyFunctionType::Media:
            if (value >= kMediaFunctions) {
                return "media function " + std::to_string(value) + " does not exist";
            }
            break;
        case KeyFunctionType::FunctionKey:
            if (value > kMaxFunctionIndex) {
                return "special function " + std::to_string(value) + " does not exist";
            }
            break;
        case KeyFunctionType::Default:
        case KeyFunctionType::Disabled:
        case KeyFunctionType::StopMacro:
            break;  // the value means nothing here and is never sent
    }
    return {};
}

std::string macroProblem(std::span<const std::uint8_t, kMacroRecordSize> macro,
                         std::array<bool, kMaxMacros + 1>& idsSeen) {
    bool terminated = false;
    // The scan stops at the first zero unit, and what follows it in the name field is not looked
    // at. A name of 249 units still passes; 250 units without a zero do not.
    for (std::size_t unit = 0; unit < kNameUnits && !terminated; ++unit) {
        terminated = getU16(macro, 2 * unit) == 0;
    }
    if (!terminated) {
        return "its name has no terminator";
    }
    if (macro[kRepeatOffset + 1] != 0 || getU16(macro, kIdOffset - 2) != 0 ||
        getU16(macro, kEventsOffset - 2) != 0) {
        return "a reserved field is not zero";
    }
    if (const std::uint16_t isNew = getU16(macro, kIsNewOffset); isNew > 1) {
        return "its new-macro mark is " + std::to_string(isNew) + ", not 0 or 1";
    }
    const std::uint16_t id = getU16(macro, kIdOffset);
    // This limit must come before idsSeen is indexed: the array has one place for each id from 0
    // to kMaxMacros.
    if (id > kMaxMacros) {
        return "its id " + std::to_string(id) + " is above " + std::to_string(kMaxMacros);
    }
    // Id 0 may occur any number of times, other ids once: 3, 0, 0 passes, and a fourth macro with
    // id 3 is refused.
    if (id != 0 && idsSeen[id]) {
        return "its id " + std::to_string(id) + " is taken by an earlier macro";
    }
    idsSeen[id] = true;
    const std::uint16_t events = getU16(macro, kEventCountOffset);
    // Bounds the loop below, which reads as many events as the macro counts; what lies behind the
    // last counted event is not examined.
    if (events > kMaxMacroEvents) {
        return "it counts " + std::to_string(events) + " events, more than " +
               std::to_string(kMaxMacroEvents);
    }
    for (std::size_t e = 0; e < events; ++e) {
        const std::size_t at = kEventsOffset + e * kMacroEventSize;
        const std::uint16_t key = getU16(macro, at + 4);
        const std::uint16_t action = getU16(macro, at + 6);
        if (!isKnownKeyCodeOrNone(key)) {
            return "event " + std::to_string(e + 1) + ": key code " + hex(key) + " is not a key";
        }
        if (action > 1) {
            return "event " + std::to_string(e + 1) + ": action " + std::to_string(action) +
                   " is neither press nor release";
        }
    }
    return {};
}

}  // namespace

bool isKnownKeyCodeOrNone(KeyCode code) {
    // 0x1FF + n: what a keyboard's G-key entry n reads as (G1–G18 at 1–18).
    if (code == 0 || (code >= kGKeyActionBase && code <= kGKeyActionBase + 0xFF)) {
        return true;
    }
    // A code counts as a key only if it survives the way to a slot and back and that slot has a
    // name. The bound has to be tested first, as the table is indexed with the slot.
    const KeySlot slot = slotFromKeyCode(code);
    return slot < keyInfoTable().size() && keyCodeFromSlot(slot) == code &&
           !keyInfoTable()[slot].englishName.empty();
}

std::string imageBodyProblem(std::span<const std::uint8_t> bytes) {
    // The header must already have passed imageHeaderIsValid and `bytes` must have the declared
    // length; otherwise areaStart could lie past the end, where subspan is undefined.
    const std::size_t macros = getU16(bytes, 14);
    const std::size_t areaStart = kHeaderBlockSize + macros * kMacroRecordSize;
    const std::span<const std::uint8_t> area = bytes.subspan(areaStart);

    // These bytes lie between the string size and the flag in byte 30. imageHeaderIsValid only
    // adds them into the checksum, so non-zero values can get this far.
    for (std::size_t at = 20; at < 30; ++at) {
        if (bytes[at] != 0) {
            return "header byte " + std::to_string(at) + " is reserved but not zero";
        }
    }
    ConfigImage empty;
    buildEmptyHeaderBlock(empty);
    if (!std::equal(empty.head.begin() + kFileHeaderSize, empty.head.end(),
                    bytes.begin() + kFileHeaderSize)) {
        return "the device identity (bytes 32-63) is not this keyboard's";
    }
    for (std::size_t i = 0; i < kRecordCount; ++i) {
        if (std::string problem = recordProblem(bytes, i, area); !problem.empty()) {
            return recordName(i) + " at byte " +
                   std::to_string(kRecordsOffset + i * kKeyFunctionRecordSize) + ": " + problem;
        }
    }
    // Kept across all the macros of the file, so that a repeated id is found at the second macro
    // that has it.
    std::array<bool, kMaxMacros + 1> idsSeen{};
    for (std::size_t m = 0; m < macros; ++m) {
        const std::size_t at = kHeaderBlockSize + m * kMacroRecordSize;
        if (std::string problem =
                macroProblem(bytes.subspan(at).first<kMacroRecordSize>(), idsSeen);
            !problem.empty()) {
            return "macro " + std::to_string(m + 1) + " at byte " + std::to_string(at) + ": " +
                   problem;
        }
    }
    return {};
}

ImageFileRead readImageFile(const std::filesystem::path& file) {
    ImageFileRead read;
    platform::FileDescriptor fd(platform::openRegularFile(file));
    if (fd.get() < 0) {
        // errno must still be that of the failed open, so nothing that could change it may come
        // between.
        if (errno == EINVAL) {
            read.problem = ImageFileProblem::NotRegular;
            return read;
        }
        read.error = errno;
        // ENOTDIR means that a part of the path is not a folder, so the file cannot exist there
        // either.
        read.problem = errno == ENOENT || errno == ENOTDIR ? ImageFileProblem::Missing
                                                           : ImageFileProblem::CannotOpen;
        return read;
    }
    struct stat info {};
    // Asked of the open descriptor, not of the path, so the size belongs to the file that is read
    // even if its name is given to another one meanwhile.
    if (::fstat(fd.get(), &info) != 0) {
        read.error = errno;
        read.problem = ImageFileProblem::CannotOpen;
        return read;
    }
    read.size = static_cast<std::uint64_t>(info.st_size);
    if (read.size < kHeaderBlockSize) {
        read.problem = ImageFileProblem::TooShort;
        return read;
    }
    std::array<std::uint8_t, kFileHeaderSize> header{};
    if (!readAt(fd.get(), header.data(), header.size(), 0)) {
        read.problem = ImageFileProblem::TooShort;
        return read;
    }
    if (!imageHeaderIsValid(header)) {
        read.problem = ImageFileProblem::BadHeader;
        return read;
    }
    read.declared = getU32(header, 8);
    // The header check already limits the macros, so a limit on the string area bounds the buffer
    // allocated below. With 40000 bytes present and 32832 declared the file is too long; the other
    // way round it is truncated.
    if (getU32(header, 16) > kMaxStringArea || read.size > read.declared) {
        read.problem = ImageFileProblem::TooLong;
        return read;
    }
    if (read.size < read.declared) {
        read.problem = ImageFileProblem::Truncated;
        return read;
    }
    read.bytes.resize(static_cast<std::size_t>(read.declared));
    std::uint8_t more = 0;
    // The file can change between the checks and this read, so the header is read again with the
    // rest and judged anew. A one-byte read behind the declared end is expected to fail; if it
    // succeeds, the file has grown. imageBodyProblem comes last because it relies on a valid
    // header and the full length.
    if (!readAt(fd.get(), read.bytes.data(), read.bytes.size(), 0)) {
        read.problem = ImageFileProblem::Truncated;  // it shrank while it was read
    } else if (readAt(fd.get(), &more, 1, static_cast<off_t>(read.declared))) {
        read.problem = ImageFileProblem::TooLong;  // it grew
    } else if (!imageHeaderIsValid(std::span(read.bytes).first<kFileHeaderSize>()) ||
               getU32(read.bytes, 8) != read.declared) {
        read.problem = ImageFileProblem::BadHeader;  // rewritten meanwhile
    } else if (read.detail = imageBodyProblem(read.bytes); !read.detail.empty()) {
        read.problem = ImageFileProblem::BadBody;
    }
    if (!read.ok()) {
        // No bytes that failed a check are handed on; clear alone would keep their memory.
        read.bytes.clear();
        read.bytes.shrink_to_fit();
    }
    return read;
}

std::string describeImageFileProblem(const ImageFileRead& read, const std::filesystem::path& file) {
    const std::string name = file.string();
    switch (read.problem) {
        case ImageFileProblem::None:
            return name;
        case ImageFileProblem::Missing:
            return name + " does not exist";
        case ImageFileProblem::NotRegular:
            return name + " is not a regular file";
        case ImageFileProblem::CannotOpen:
            // Uses the value readImageFile kept, as errno itself may have changed since.
            return "cannot read " + name + ": " + std::strerror(read.error);
        case ImageFileProblem::TooShort:
            return name + " is not a profile file: it is " + std::to_string(read.size) +
                   " bytes long, shorter than a profile file's " +
                   std::to_string(kHeaderBlockSize) + "-byte header block";
        case ImageFileProblem::BadHeader:
            return name + " is not a valid profile file: its header is damaged";
        case ImageFileProblem::TooLong:
            if (read.size > read.declared) {
                return name + " is not a profile file: it is " + std::to_string(read.size) +
                       " bytes long, but its header declares " + std::to_string(read.declared);
            }
            return name +
                   " is not a profile file: its header declares a string area larger "
                   "than a profile file can hold";
        case ImageFileProblem::Truncated:
            return name + " is truncated: it holds " + std::to_string(read.size) + " of the " +
                   std::to_string(read.declared) + " bytes its header declares";
        case ImageFileProblem::BadBody:
            return name + " is damaged: " + read.detail;
    }
    return name;
}

}  // namespace tavrinex::model
