/*
 * Keeps three things in step: the decoded LightingState, the raw copy of the profile records and
 * the keyboard itself. Loading takes the offered effects from the settings block, reads records
 * between a begin and an end command, and decodes the shown profile's record into the state. The
 * setters change the state first and then go through writeRecord, which sends the bytes and
 * patches the raw copy. Key colours take a separate path: they are sent from the colour table, and
 * the colour memory is updated only after a sequence that succeeded.
 */
#include "lighting/lighting_device.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "app/language_texts.h"
#include "device/command_set.h"
#include "lighting/colour_memory.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_view.h"
#include "lighting/lighting_write.h"
#include "lighting/panel_setting.h"
#include "lighting/user_colour_file.h"
#include "lighting/user_modes.h"

namespace tavrinex::lighting {
namespace {

// One field to write: its offset within a record and its bytes. The span owns nothing, so the
// caller's array must live until writeRecord returns.
struct RecordWrite {
    std::size_t field;
    std::span<const std::uint8_t> bytes;
};

// Turns a field offset into an offset in the whole settings area. With profile 1 shown, the effect
// colour at field 5 lies at 1 × 42 + 5 = 47. The same number indexes state.records.
int recordOffset(std::size_t field) {
    return static_cast<int>(
        static_cast<std::size_t>(lightingState().profileIndex()) * kProfileRecordSize + field);
}

// One write sequence of record fields of the shown profile, in order. The
// record copy follows what was sent.
void writeRecord(std::initializer_list<RecordWrite> writes) {
    LightingState& state = lightingState();
    // The record copy follows what was sent, and the next load shows what
    // the keyboard holds; a write that fails is told (LightingWrite).
    LightingWrite sequence;
    // The copy is patched after each write whatever its result, so a failed write leaves the copy
    // ahead of the keyboard until the next read.
    for (const RecordWrite& write : writes) {
        sequence.add(device::WriteProfileSettings(write.bytes, recordOffset(write.field)));
        std::copy(write.bytes.begin(), write.bytes.end(),
                  state.records.begin() + recordOffset(write.field));
    }
    sequence.finish();
}

void writeRecordByte(std::size_t field, int value) {
    const std::array<std::uint8_t, 1> byte{static_cast<std::uint8_t>(value)};
    writeRecord({{field, byte}});
}

void clearEffectList() {
    if (LightingView* view = lightingView()) {
        view->clearEffectList();
    }
    lightingState().effectList.clear();
}

void setEffects(const device::SettingsBlock& block) {
    lightingState().effectList.setSlots(std::span<const std::uint8_t, kEffectSlots>(
        block.data() + device::kSettingsEffects, kEffectSlots));
}

// Reads the offered effects; false when the settings block cannot be read.
bool readEffects(device::SettingsBlock& block) {
    // Cleared first, so that nothing from an earlier use of the caller's block remains in it.
    block = {};
    if (device::ReadSettingsBlock(block) != device::CommandResult::Ok) {
        return false;
    }
    setEffects(block);
    return true;
}

bool readEffects() {
    device::SettingsBlock block{};
    return readEffects(block);
}

// The LEDs of `profile` the keyboard has just taken, from `firstLed`.
void noteColoursWritten(const LightingWrite& sequence, int profile, int firstLed,
                        std::span<const std::uint8_t> bytes) {
    // Call this after finish(), which adds the result of the end command to the sequence. Colours
    // from a failed sequence are not noted, as it is unknown which of them arrived.
    if (sequence.ok()) {
        static_cast<void>(lightingState().colourMemory.noteWritten(profile, firstLed, bytes));
    }
}

// Reads one profile's record (the write sequence is already open). A failed
// read keeps what the reply buffer held.
void readRecord(std::size_t profile) {
    std::array<std::uint8_t, 56> buffer{};
    static_cast<void>(
        device::ReadProfileSettings(buffer, 56, static_cast<int>(profile * kProfileRecordSize)));
    // The read asks for 56 bytes, but only the first 42 are the record; copying more would run
    // into the next profile's part of the copy.
    std::copy_n(buffer.begin(), kProfileRecordSize,
                lightingState().records.begin() +
                    static_cast<std::ptrdiff_t>(profile * kProfileRecordSize));
}

// Reads the three records (the write sequence is already open).
void readRecords() {
    for (std::size_t p = 0; p < static_cast<std::size_t>(kProfileCount); ++p) {
        readRecord(p);
    }
}

void decodeShownRecord() {
    LightingState& state = lightingState();
    decodeProfileRecord(std::span<const std::uint8_t, kProfileRecordSize>(
                            state.records.data() +
                                static_cast<std::size_t>(state.profileIndex()) * kProfileRecordSize,
                            kProfileRecordSize),
                        state);
    // The panel setting is not part of the record. It is read here so that each of the three loads
    // refreshes it along with the decoded fields.
    state.panelOpen = readPanelOpenSetting();
}

}  // namespace

bool isHandledEffect(int code) {
    return (code >= 1 && code <= 18) || code == kPerKeyEffect;
}

bool writesMultiColour(int code) {
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 7:
        case 8:
        case 9:
        case 13:
        case 14:
        case 15:
            return true;
        default:
            return false;
    }
}

int LoadLighting() {
    clearEffectList();
    if (!readEffects()) {
        return -1;
    }
    // readRecord opens no sequence of its own, so the begin and end commands must enclose the
    // three reads.
    static_cast<void>(device::BeginDeviceWrite());
    readRecords();
    static_cast<void>(device::EndDeviceWrite());
    decodeShownRecord();
    return 0;
}

void LoadShownLighting(const device::SettingsBlock& settings) {
    clearEffectList();
    setEffects(settings);
    // The settings block also identifies the keyboard, so the colour memory is attached to the one
    // the effects were read from.
    lightingState().colourMemory.attach(colourMemoryFile(), keyboardIdentity(settings));
    static_cast<void>(device::BeginDeviceWrite());
    readRecord(static_cast<std::size_t>(lightingState().profileIndex()));
    static_cast<void>(device::EndDeviceWrite());
    decodeShownRecord();
}

int LoadLightingAfterAttach() {
    clearEffectList();
    // The block is kept here, unlike in LoadLighting, because keyboardIdentity needs it after the
    // effects have been taken from it.
    device::SettingsBlock block{};
    if (!readEffects(block)) {
        return -1;
    }
    lightingState().colourMemory.attach(colourMemoryFile(), keyboardIdentity(block));
    static_cast<void>(device::BeginDeviceWrite());
    if (lightingState().effectList.offers(kPerKeyEffect)) {
        // The local copy is shown; nothing is sent: the keyboard may hold
        // colours painted elsewhere, which only the person may replace.
        RefillUserModeList();
        LoadUserMode();
    }
    readRecords();
    static_cast<void>(device::EndDeviceWrite());
    decodeShownRecord();
    return 0;
}

std::string effectName(int code) {
    // The text is looked up by the code in decimal, so effect 7 uses the key "7".
    return GetModeText(std::to_string(code), GetLanguageIndex());
}

void FillEffectList() {
    LightingView* view = lightingView();
    if (view == nullptr) {
        return;
    }
    const LightingState& state = lightingState();
    view->clearEffectList();
    // Names are added in effectList order, so a row number in the list box equals the position
    // that SelectEffect turns back into a code.
    for (int position = 0; position < state.effectList.size(); ++position) {
        view->addEffectName(effectName(state.effectList.codeAt(position)));
    }
    view->setEffectSelection(state.effectList.positionOf(state.effect));
}

void SelectEffect(int position) {
    LightingState& state = lightingState();
    const int code = state.effectList.codeAt(position);
    if (code == 0) {
        return;
    }
    state.effect = code;
    // The state already holds the new code at this point. Code 19 therefore becomes the shown
    // effect, while the record copy and the keyboard keep the previous one.
    if (!isHandledEffect(code)) {
        return;
    }
    const std::array<std::uint8_t, 1> codeByte{static_cast<std::uint8_t>(code)};
    // The flag is sent with the effect in one sequence. Effect 3 writes fields 0 and 4, while
    // effect 4 writes field 0 alone.
    if (writesMultiColour(code)) {
        const std::array<std::uint8_t, 1> flag{static_cast<std::uint8_t>(state.multiColour)};
        writeRecord({{record::kEffect, codeByte}, {record::kMultiColour, flag}});
    } else {
        writeRecord({{record::kEffect, codeByte}});
    }
    if (code == kPerKeyEffect) {
        ShowKeyColours();
    }
}

void SetBrightness(int level) {
    LightingState& state = lightingState();
    if (level < 0 || level > kMaxLevel || level == state.brightness) {
        return;
    }
    state.brightness = level;
    writeRecordByte(record::kBrightness, level);
}

void SetSpeed(int position) {
    LightingState& state = lightingState();
    // The slider runs opposite to the stored value: position 2 is stored as 5 − 2 = 3, and nothing
    // is sent if the state already holds 3.
    if (position < 0 || position > kMaxLevel || kMaxLevel - position == state.speed) {
        return;
    }
    state.speed = kMaxLevel - position;
    writeRecordByte(record::kSpeed, state.speed);
}

void SetDirection(int direction) {
    lightingState().direction = direction & 0xFF;
    writeRecordByte(record::kDirection, direction & 0xFF);
}

void ToggleMultiColour() {
    LightingState& state = lightingState();
    state.multiColour = !state.multiColour;
    writeRecordByte(record::kMultiColour, state.multiColour ? 1 : 0);
}

void SetEffectColour(Colour colour) {
    LightingState& state = lightingState();
    state.effectColour = colour & 0xFFFFFF;
    // Cleared in the state as well as in the record, because SelectEffect later sends this flag
    // again with the effects that have one.
    state.multiColour = false;
    const std::array<std::uint8_t, 1> off{0};
    const std::array<std::uint8_t, 3> rgb{redOf(colour), greenOf(colour), blueOf(colour)};
    writeRecord({{record::kMultiColour, off}, {record::kEffectColour, rgb}});
}

void SetColourChoice(int choice) {
    if (choice < 0 || choice > 3) {
        return;
    }
    // Unlike brightness and speed, an unchanged choice is sent again.
    lightingState().colourChoice = choice;
    writeRecordByte(record::kColourChoice, choice);
}

void SetReportRate(int index) {
    if (index < 0 || index > kMaxReportRate) {
        return;
    }
    lightingState().reportRate = index;
    writeRecordByte(record::kReportRate, index);
}

void SendKeyColour(int led, Colour colour) {
    LightingState& state = lightingState();
    if (!KeyColourTable::holds(led)) {
        return;
    }
    // The table takes the colour before the write and keeps it if the write fails; only the colour
    // memory depends on the result.
    state.keyColours.setColour(state.profileIndex(), led, colour);
    const std::array<std::uint8_t, 3> rgb{redOf(colour), greenOf(colour), blueOf(colour)};
    LightingWrite sequence;
    sequence.add(device::WriteKeyColours(rgb, led, state.profileIndex()));
    sequence.finish();
    noteColoursWritten(sequence, state.profileIndex(), led, rgb);
}

void SendKeyColourTable() {
    const LightingState& state = lightingState();
    const auto table = state.keyColours.profileBytes(state.profileIndex());
    constexpr std::size_t kLedsPerWrite = 18;
    constexpr std::size_t kBytesPerWrite = kLedsPerWrite * 3;
    // The table is cut into 378 / 54 = 7 whole chunks. A remainder would be dropped by the
    // division in the loop, leaving the last LEDs unsent.
    static_assert(kKeyColourTableSize % kBytesPerWrite == 0);
    LightingWrite sequence;
    for (std::size_t chunk = 0; chunk < kKeyColourTableSize / kBytesPerWrite; ++chunk) {
        // Chunk 1 starts at byte 54, which is LED 18; chunk 6 starts at LED 108 and ends with LED
        // 125.
        sequence.add(device::WriteKeyColours(table.subspan(chunk * kBytesPerWrite, kBytesPerWrite),
                                             static_cast<int>(chunk * kLedsPerWrite),
                                             state.profileIndex()));
    }
    sequence.finish();
    noteColoursWritten(sequence, state.profileIndex(), 0, table);
}

bool SendKeyColours(int profile, std::span<const int> leds) {
    std::vector<int> sorted;
    for (const int led : leds) {
        if (KeyColourTable::holds(led)) {
            sorted.push_back(led);
        }
    }
    // The run search below needs ascending order: a smaller LED after a larger one would pass its
    // tests and give the run a negative length.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty()) {
        return true;
    }
    // Out-of-range profiles go to the nearest valid one: −1 becomes 0 and 3 becomes 2.
    profile = std::clamp(profile, 0, kProfileCount - 1);
    const auto table = lightingState().keyColours.profileBytes(profile);
    constexpr int kLedsPerWrite = 18;
    LightingWrite sequence;
    // The spans point into the colour table and hold no copy, so the table must not change before
    // remember() has read them.
    std::vector<std::pair<int, std::span<const std::uint8_t>>> sent;
    for (std::size_t i = 0; i < sorted.size();) {
        const int first = sorted[i];
        int last = first;
        // A run ends at a gap or after 18 LEDs. LEDs 3, 4, 5 and 30 give two writes, 3–5 and 30;
        // LEDs 0–19 give 0–17 and 18–19. The first LED always passes, so i advances on every
        // round.
        while (i < sorted.size() && sorted[i] - first < kLedsPerWrite && sorted[i] - last <= 1) {
            last = sorted[i++];
        }
        const auto bytes = table.subspan(static_cast<std::size_t>(first) * 3,
                                         static_cast<std::size_t>(last - first + 1) * 3);
        sequence.add(device::WriteKeyColours(bytes, first, profile));
        sent.emplace_back(first, bytes);
    }
    sequence.finish();
    if (sequence.ok()) {
        ColourMemory& memory = lightingState().colourMemory;
        // Reached only when the whole sequence went through. The runs are remembered one by one
        // and saved once at the end.
        for (const auto& [first, bytes] : sent) {
            memory.remember(profile, first, bytes);
        }
        static_cast<void>(memory.save());
    }
    return sequence.ok();
}

// Works in two stages: the state and the controls take the defaults first, and the record bytes
// follow at the end. When effect 1 is offered, SelectEffect sends it with the old multi-colour
// flag, which the final write replaces.
void RestoreLightingDefaults() {
    LightingState& state = lightingState();
    SelectEffect(state.effectList.positionOf(1));

    state.brightness = kMaxLevel;
    state.speed = 3;
    state.direction = kDirectionSecond;
    state.multiColour = true;
    state.effectColour = kWhite;
    state.reportRate = 0;
    // The record written below also zeroes these fields on the keyboard.
    state.colourChoice = 0;
    state.altMultiColour = 0;
    state.trigger = 0;
    state.secondColour = kBlack;
    state.secondMultiColour = false;
    state.thirdColour = kBlack;
    state.thirdMultiColour = false;
    LightingView* view = lightingView();
    if (view != nullptr) {
        view->showEffectSettings();
    }

    if (state.effectList.offers(kPerKeyEffect)) {
        CopyUserColourTemplate(state.profileIndex());
        RefillUserModeList();
        ApplyUserMode();
    }
    if (view != nullptr) {
        view->showUserModeSettings();
    }

    // Effect 1, brightness 5, speed 3, direction 0, multi-colour 0xFF,
    // white; bytes 8–34 zero. The last seven bytes of the record stay.
    std::array<std::uint8_t, 35> defaults{};
    constexpr std::array<std::uint8_t, 8> kHead{0x01, 0x05, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(kHead.begin(), kHead.end(), defaults.begin());
    // Starting at field 0, the 35 bytes reach past kThirdMultiColour at 33, so every record field
    // reset above is covered. With profile 1 shown they fill bytes 42–76 of the settings area.
    writeRecord({{record::kEffect, defaults}});
}

}  // namespace tavrinex::lighting
