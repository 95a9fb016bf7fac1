#pragma once
// Reading a profile file that someone chose, and checking all of it — its
// length, its header and every field of its records, macros and strings —
// before any of it reaches the working image or the keyboard.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "model/config_image.h"
#include "model/macro.h"

namespace tavrinex::model {

// The longest string area a file may declare: 2048 strings of 32767
// characters and their terminators. A longer one is not read.
inline constexpr std::uint64_t kMaxStringArea = std::uint64_t{kRecordCount} * 65536;
// The longest image file there can be.
inline constexpr std::uint64_t kMaxImageFileSize =
    kHeaderBlockSize + std::uint64_t{kMaxMacros} * kMacroRecordSize + kMaxStringArea;

enum class ImageFileProblem {
    None,
    Missing,     // nothing by that name
    NotRegular,  // a folder, FIFO, device, …
    CannotOpen,  // the system refused; see `error`
    TooShort,    // shorter than the header block
    BadHeader,   // the 32-byte header fails its checks
    TooLong,     // longer than its header declares, or declaring more than a file can hold
    Truncated,   // ends before the length its header declares
    BadBody,     // a field out of its range; see `detail`
};

struct [[nodiscard]] ImageFileRead {
    ImageFileProblem problem = ImageFileProblem::None;
    std::uint64_t size = 0;           // the file's length
    std::uint64_t declared = 0;       // the length its header declares
    int error = 0;                    // errno for CannotOpen
    std::string detail;               // BadBody: which field, where
    std::vector<std::uint8_t> bytes;  // the whole file, when it passed every check

    bool ok() const { return problem == ImageFileProblem::None; }
};

// Reads and checks a profile file. The file's length is compared with
// what its header declares before the body is read, so nothing larger than
// an image can be is ever held in memory; a FIFO is never waited on.
ImageFileRead readImageFile(const std::filesystem::path& file);

// The first field of an image file's bytes (exactly the length its valid
// header declares) that lies outside its range, as "record 37 (profile 0,
// slot 0x25): type 9 is not a key function"; empty when every field fits.
std::string imageBodyProblem(std::span<const std::uint8_t> bytes);

// One line for the command line: "FILE is truncated: …".
std::string describeImageFileProblem(const ImageFileRead& read, const std::filesystem::path& file);

// Whether `code` is 0 (no key), a key code the key tables know, or one that
// a keyboard's G-key entry reads as.
bool isKnownKeyCodeOrNone(KeyCode code);

}  // namespace tavrinex::model
