#pragma once
// The user colour files: one INI file per onboard profile in the per-user
// folder, each holding ten user modes (a name, a tool, a brush and a base
// colour, and the colour and base flag of every key by LED number), and
// which mode is selected. A template beside the executable gives new files
// their content.
//
// Reads never fail: a missing file, section or key reads as its default,
// and so does a value that does not parse — each number of a value is taken
// on its own (blanks, an optional sign, decimal digits), and one that is
// missing, not a number or outside its range (colour bytes 0–255, mode
// 0–9, tool 0–1) takes the default's number in that place. Writes replace
// the file atomically; a failed write changes nothing and is not reported.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "lighting/colour.h"

namespace tavrinex::lighting {

inline constexpr int kUserModeCount = 10;

// <per-user folder>/UserDengColor_<profile>.userd
std::filesystem::path userColourFile(int profile);
// <executable folder>/Skins/UserDengColor_3.userd
std::filesystem::path userColourTemplate();

// Creates the per-user folder when missing and copies the template to each
// of the three working files that does not exist (a missing template gives
// empty files); files that exist are left as they are. A first run that was
// killed part-way is thus completed by the next one. Removes temporaries
// that writers which died left in the folder.
void PrepareUserColourFolder();
// Copies the template over one profile's working file.
void CopyUserColourTemplate(int profile);

int ReadPresentMode(int profile);
void WritePresentMode(int profile, int mode);

std::string ReadModeName(int profile, int mode);
void WriteModeName(int profile, int mode, std::string_view name);

struct ModeSettings {
    int tool = 0;
    Colour baseColour = kBlack;
    Colour brushColour = kBlack;
};
ModeSettings readModeSettings(int profile, int mode);
void writeModeSettings(int profile, int mode, const ModeSettings& settings);
// The lighting state's tool, base and brush colour from / to the mode.
void ReadModeSettings(int profile, int mode);
void WriteModeSettings(int profile, int mode);

struct KeyEntry {
    Colour colour = kRed;
    bool baseColoured = true;
    bool operator==(const KeyEntry&) const = default;
};
KeyEntry ReadKeyEntry(int profile, int mode, int led);
void WriteKeyEntry(int profile, int mode, int led, Colour colour, bool baseColoured);
// Several keys of one mode in one write of the file: (LED, entry) pairs.
void WriteKeyEntries(int profile, int mode, std::span<const std::pair<int, KeyEntry>> entries);
// The mode's settings and several of its keys in one write of the file, so
// that a write cut short leaves the file as it was or with all of them.
// Whether the file was written.
[[nodiscard]] bool WriteModeColours(int profile, int mode, const ModeSettings& settings,
                                    std::span<const std::pair<int, KeyEntry>> entries);

// The text of a key entry: "red,green,blue,flag".
std::string formatKeyEntry(Colour colour, bool baseColoured);

}  // namespace tavrinex::lighting
