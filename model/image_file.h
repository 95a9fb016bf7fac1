#pragma once
// The configuration image in its file form — header block, macro records,
// string area — as scratch copy, backup and profile file.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "model/config_image.h"
#include "model/image_file_check.h"
#include "platform/file_target.h"

namespace tavrinex::model {

// The checks a file's 32-byte header must pass: magic, sizes, format, at
// most 100 macros, flag 0 or 1, a consistent size field, the checksum.
bool imageHeaderIsValid(std::span<const std::uint8_t, kFileHeaderSize> header);

// Fills `image` from the bytes of an image file, reading only what they
// hold (see LoadImageFile). 1 complete, 0 cut short.
int loadImageBytes(std::span<const std::uint8_t> bytes, ConfigImage& image);

// The scratch file: "$Profile0" in the per-user folder.
std::filesystem::path scratchFilePath();

// An empty image (the path, as for SaveImageFile, a regular file or a new
// name): with a path, its 32832 bytes are written to that file;
// without, its header block becomes the working image's (the caller has
// emptied the macro list and strings). 1 done, 0 failure.
int BuildEmptyImage(const std::filesystem::path* file);

// Fills the working image from a file (caller: working lock held, image
// discarded). Reads at most the largest image there can be, and only what
// the file holds: the macro count becomes the
// number of whole macro records present (at most 100); a record's string
// that lies outside the string area is left out, one without terminator
// ends at the area's end. 1 done, 0 failure (missing file, short header:
// the working image then gets the empty header block).
int LoadImageFile(const std::filesystem::path& file);

// Writes the working image as a file, replacing the old one atomically. A
// path that names anything but a regular file (a FIFO, device, folder,
// symbolic link) is left untouched and the save fails. The checked form
// says why a save failed.
int SaveImageFile(const std::filesystem::path& file, bool takeLock);
platform::FileCheck saveImageFileChecked(const std::filesystem::path& file, bool takeLock);
// As SaveImageFile for the scratch file, only if the scratch file exists.
int SaveScratchFile(bool takeLock);
// SaveImageFile in two halves, so that the file is written off the window
// thread: the working image's bytes (a header block made when missing;
// caller holds the working lock), then writing them as SaveImageFile does
// (any thread).
[[nodiscard]] std::vector<std::uint8_t> workingImageBytes();
platform::FileCheck writeImageBytes(const std::filesystem::path& file,
                                    const std::vector<std::uint8_t>& bytes);

// Reads and checks a file before a restore (see readImageFile) and tells
// the person what is wrong with a damaged one: "PROFILE_FORMAT_ERROR" for
// a bad header, a body field out of range or a file longer than its header
// declares, "PROFILE_FILE_TRUNCATED" for one cut short (both with the
// path). A missing, unreadable or too short file, or one that is not a
// regular file, is told nothing here. Only reads.
[[nodiscard]] ImageFileRead readImageFileTelling(const std::filesystem::path& file);

// readImageFileTelling as a number: 1 valid; 0 missing, not a regular file
// or invalid; −2 cannot be opened for reading.
int ValidateImageFile(const std::filesystem::path& file);

// Empties the working image: strings, macros, header block.
void DiscardWorkingImage();

}  // namespace tavrinex::model
