// The lighting model against the virtual keyboard: what each operation
// sends, what the keyboard then holds, the user modes and the key colours.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/app_paths.h"
#include "device/command_set.h"
#include "device/virtual_keyboard_fixture.h"
#include "lighting/key_colours.h"
#include "lighting/lighting_device.h"
#include "lighting/lighting_state.h"
#include "lighting/lighting_view.h"
#include "lighting/paint_stroke.h"
#include "lighting/panel_setting.h"
#include "lighting/user_colour_file.h"
#include "lighting/user_modes.h"
#include "platform/private_profile.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace tavrinex::lighting {
namespace {

using tavrinex::testing::TempFolder;

// Stands in for the window and keeps what the lighting code tells it to show. Lists and colours
// hold the latest content, while the two settings calls are counted, so a test can tell one
// refresh from two.
class RecordingView : public LightingView {
  public:
    void clearEffectList() override { effects.clear(); }
    void addEffectName(const std::string& name) override { effects.push_back(name); }
    void setEffectSelection(int position) override { effectSelection = position; }
    void showKeyColour(int controlId, Colour colour) override { keys[controlId] = colour; }
    void clearUserModeList() override { modes.clear(); }
    void insertUserModeName(int index, const std::string& name) override {
        modes.insert(modes.begin() + index, name);
    }
    void setUserModeSelection(int index) override { modeSelection = index; }
    void showEffectSettings() override { ++effectSettingsShown; }
    void showUserModeSettings() override { ++userSettingsShown; }

    // Starts filled, so that an empty list afterwards proves that clearEffectList was called. The
    // selections start at -2 for a similar reason: the tests expect positions from 0 up, so an
    // untouched selection stands out.
    std::vector<std::string> effects{"stale"};
    int effectSelection = -2;
    std::map<int, Colour> keys;
    std::vector<std::string> modes;
    int modeSelection = -2;
    int effectSettingsShown = 0;
    int userSettingsShown = 0;
};

// One command as the keyboard received it.
struct Sent {
    int command;
    int offset;
    std::vector<std::uint8_t> bytes;
    // Member-wise equality lets a test compare a whole vector of commands, order included, in one
    // check.
    bool operator==(const Sent&) const = default;
};

// GoogleTest prints the commands through this when a comparison fails. The bytes are turned into
// int because the stream would otherwise write them as characters.
std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    out << "{cmd " << sent.command << " @" << sent.offset << ":";
    for (std::uint8_t b : sent.bytes) {
        out << " " << static_cast<int>(b);
    }
    return out << "}";
}

// The codes the expectations build on. Two read commands appear below as bare numbers: 3 reads the
// settings and 5 reads a profile record.
constexpr int kBegin = 1;
constexpr int kEnd = 2;
constexpr int kWriteRecord = 6;
constexpr int kWriteColours = 17;

Sent begin() {
    return {kBegin, 0, {}};
}
Sent end() {
    return {kEnd, 0, {}};
}
// The offset counts from the start of the profile area, where each profile's record takes 42
// bytes. Byte 3 of profile 1 is therefore offset 45.
Sent record(int offset, std::vector<std::uint8_t> bytes) {
    return {kWriteRecord, offset, std::move(bytes)};
}

// Each test gets a virtual keyboard, a temporary per-user folder and a recording view. The usual
// pattern is to load, act, and then compare takeSent() with the expected commands and area() with
// what the keyboard holds.
class Lighting : public tavrinex::testing::VirtualKeyboardTest {
  protected:
    void SetUp() override {
        VirtualKeyboardTest::SetUp();
        appPaths() = buildAppPaths(std::filesystem::path(TAVRINEX_BIN_DIR) / "tavrinex");
        // Set after buildAppPaths, which replaces the whole set of paths. The template still comes
        // from the binary folder, while the colour files are written to the temporary one.
        appPaths().perUserFolder = folder_.path();
        lightingView() = &view_;
    }
    void TearDown() override { tavrinex::testing::resetProcessState(); }

    // Every command the keyboard received since the last call.
    std::vector<Sent> takeSent() {
        std::vector<Sent> sent;
        for (const device::ReportFrame& report : sentReports()) {
            const std::optional<device::ParsedFrame> frame = device::parseReportFrame(report);
            EXPECT_TRUE(frame.has_value());
            if (!frame) {
                continue;
            }
            Sent s{frame->command, frame->offset, {}};
            // The payload of begin and end is dropped, so that these frames compare equal to the
            // begin() and end() helpers, which carry no bytes.
            if (s.command != kBegin && s.command != kEnd) {
                s.bytes.assign(frame->payload.begin(), frame->payload.end());
            }
            sent.push_back(std::move(s));
        }
        // Emptying the log makes each call return just the commands since the previous one. Tests
        // also call this for that effect alone, to discard the traffic of their preparation.
        keyboard().clearLog();
        return sent;
    }

    // The effect codes sit in the settings from byte 12 on, and a 0 marks an unused slot. This
    // writes the keyboard's memory directly, so a load is needed before the lighting state knows
    // of the change.
    void setEffectSlots(std::vector<std::uint8_t> codes) {
        std::vector<std::uint8_t> settings = area(HIDSERV_AREA_SETTINGS);
        std::fill(settings.begin() + 12, settings.end(), 0);
        std::copy(codes.begin(), codes.end(), settings.begin() + 12);
        keyboard().writeArea(HIDSERV_AREA_SETTINGS, 0, settings.data(),
                             static_cast<std::uint32_t>(settings.size()));
    }
    void setRecordByte(int offset, std::uint8_t value) {
        keyboard().writeArea(HIDSERV_AREA_PROFILES, static_cast<std::uint32_t>(offset), &value, 1);
    }
    // Loads with the keyboard's factory effects (1–18 and 20) and forgets
    // what the load sent.
    void load(int shownProfile) {
        lightingState().shownProfile = shownProfile;
        // A failing ASSERT leaves just this helper, not the test that called it, so later failures
        // in that test may merely follow from this one.
        ASSERT_EQ(LoadLighting(), 0);
        takeSent();
    }

    TempFolder folder_;
    // lightingView() holds a pointer to this member, so the pointer must not be used once the
    // fixture is gone.
    RecordingView view_;
};

TEST_F(Lighting, LoadReadsTheOfferedEffectsAndTheShownProfilesRecord) {
    setEffectSlots({0, 0, 5, 0, 1});
    // In order: effect, brightness, speed, direction, multi-colour flag, then red, green and blue.
    // They are written at 42, the start of profile 1's record.
    const std::uint8_t record1[] = {7, 3, 1, 0x7F, 0, 10, 20, 30};
    keyboard().writeArea(HIDSERV_AREA_PROFILES, 42, record1, sizeof record1);
    // Both 9s are outside the accepted values: byte 15 then reads as report rate 3 and byte 17 as
    // colour choice 0. Byte 18 holds a valid 1 and is taken as it is.
    setRecordByte(42 + 15, 9);
    setRecordByte(42 + 17, 9);
    setRecordByte(42 + 18, 1);
    platform::iniWriteString(panelSettingsFile(), "KEYCOLOR", "DengCheck", "1");
    lightingState().shownProfile = 1;

    ASSERT_EQ(LoadLighting(), 0);
    const LightingState& state = lightingState();
    // Slots holding 0 are skipped and the others keep their order, so {0, 0, 5, 0, 1} becomes the
    // list 5, 1.
    EXPECT_EQ(state.effectList.size(), 2);
    EXPECT_EQ(state.effectList.codeAt(0), 5);
    EXPECT_EQ(state.effectList.codeAt(1), 1);
    EXPECT_EQ(state.effect, 7);
    EXPECT_EQ(state.brightness, 3);
    EXPECT_EQ(state.speed, 1);
    EXPECT_EQ(state.direction, 0x7F);
    EXPECT_FALSE(state.multiColour);
    EXPECT_EQ(state.effectColour, makeColour(10, 20, 30));
    EXPECT_EQ(state.reportRate, 3);
    EXPECT_EQ(state.colourChoice, 0);
    EXPECT_EQ(state.altMultiColour, 1);
    EXPECT_TRUE(state.panelOpen);
    EXPECT_TRUE(view_.effects.empty());  // emptied; the panel fills it

    // Three reads of 56 bytes at each record, inside one write sequence.
    const std::vector<Sent> sent = takeSent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].command, 3);
    EXPECT_EQ(sent[1], begin());
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(sent[2 + p].command, 5);
        EXPECT_EQ(sent[2 + p].offset, 42 * p);
    }
    EXPECT_EQ(sent[5], end());

    // The selection is a position in the offered list, not an effect code. Effect 1 is the second
    // entry here, so position 1 is selected; the code and the position agree by chance.
    lightingState().effect = 1;
    FillEffectList();
    EXPECT_EQ(view_.effects, (std::vector<std::string>{"Breathing", "Wave"}));
    EXPECT_EQ(view_.effectSelection, 1);
}

TEST_F(Lighting, AFailedSettingsReadLeavesAnEmptyListAndTheStateAsItWas) {
    // A good load comes first, so that there is a filled list to lose and a state to keep.
    load(0);
    lightingState().brightness = 2;
    keyboard().injectFault(HIDSERV_FAULT_ERROR_STATUS, 3, 0xFF);  // three tries
    EXPECT_EQ(LoadLighting(), -1);
    EXPECT_EQ(lightingState().effectList.size(), 0);
    EXPECT_EQ(lightingState().brightness, 2);
    EXPECT_TRUE(view_.effects.empty());
}

struct WriteCase {
    const char* name;
    int profile;
    std::function<void()> action;
    std::vector<Sent> expected;  // between begin and end; empty: nothing sent
};

TEST_F(Lighting, EachChangeIsOneWriteSequenceOfTheShownProfilesRecord) {
    // Looks the position up when an action runs, not when the table is built. At that time nothing
    // has been loaded and the list has no effects to find.
    const auto position = [](int code) { return lightingState().effectList.positionOf(code); };
    // Offsets are 42 times the profile plus the field's byte: brightness on profile 2 is 84 + 1 =
    // 85, the report rate on profile 1 is 42 + 15 = 57. Speed is stored reversed, as 5 minus the
    // position, so position 4 becomes 1 and position 2 is the factory value 3. Setting an effect
    // colour also clears the multi-colour flag, hence the write at 88 before the three colour
    // bytes at 89.
    const WriteCase cases[] = {
        {"effect 10 writes the code only",
         0,
         [&] { SelectEffect(position(10)); },
         {record(0, {10})}},
        {"effect 13 writes the multi-colour flag too",
         1,
         [&] { SelectEffect(position(13)); },
         {record(42, {13}), record(46, {1})}},
        {"effect 19 is not handled", 0, [&] { SelectEffect(position(19)); }, {}},
        {"speed position 4 is stored as 1", 0, [] { SetSpeed(4); }, {record(2, {1})}},
        {"speed position 2 is already stored", 0, [] { SetSpeed(2); }, {}},
        {"the same speed twice is sent once",
         0,
         [] {
             // The second call finds its value already in the state and sends nothing.
             SetSpeed(4);
             SetSpeed(4);
         },
         {record(2, {1})}},
        {"brightness", 2, [] { SetBrightness(2); }, {record(85, {2})}},
        {"brightness unchanged", 2, [] { SetBrightness(5); }, {}},
        {"direction", 1, [] { SetDirection(kDirectionFirst); }, {record(45, {0xFF})}},
        {"multi-colour", 0, [] { ToggleMultiColour(); }, {record(4, {0})}},
        {"effect colour",
         2,
         [] { SetEffectColour(makeColour(0x11, 0x22, 0x33)); },
         {record(88, {0}), record(89, {0x11, 0x22, 0x33})}},
        {"colour choice", 0, [] { SetColourChoice(2); }, {record(17, {2})}},
        {"report rate", 1, [] { SetReportRate(3); }, {record(57, {3})}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to factory values before each case, because the "unchanged" cases depend on them
        // and an earlier case may have altered the same field.
        keyboard().reset();
        load(c.profile);  // factory: effect 1, brightness 5, speed 3, multi-colour on
        c.action();
        std::vector<Sent> expected;
        // A change that alters nothing must not send an empty sequence either, so begin and end
        // are expected only around at least one write.
        if (!c.expected.empty()) {
            expected.push_back(begin());
            expected.insert(expected.end(), c.expected.begin(), c.expected.end());
            expected.push_back(end());
        }
        EXPECT_EQ(takeSent(), expected);
        // The keyboard holds what was sent, and so does the record copy.
        const std::vector<std::uint8_t> profiles = area(HIDSERV_AREA_PROFILES);
        // The local copy of the records has to follow each write, because it stands for the
        // keyboard's memory until the next load.
        for (const Sent& s : c.expected) {
            for (std::size_t i = 0; i < s.bytes.size(); ++i) {
                EXPECT_EQ(profiles.at(s.offset + i), s.bytes[i]);
                EXPECT_EQ(lightingState().records.at(s.offset + i), s.bytes[i]);
            }
        }
    }
    // The state follows the last operations.
    EXPECT_EQ(lightingState().reportRate, 3);
}

TEST_F(Lighting, TheStateTakesEveryChangeEvenWhenTheKeyboardRefusesIt) {
    load(0);
    // Far more refusals than the two operations can use up, so that every attempt fails.
    keyboard().injectFault(HIDSERV_FAULT_ERROR_STATUS, 100, 0xFE);
    SetEffectColour(makeColour(1, 2, 3));
    EXPECT_EQ(lightingState().effectColour, makeColour(1, 2, 3));
    EXPECT_FALSE(lightingState().multiColour);
    SetSpeed(0);
    // Position 0 is stored as 5, the other end of the reversed speed scale.
    EXPECT_EQ(lightingState().speed, 5);
    // Every command of both sequences was still sent (and tried three times).
    EXPECT_EQ(takeSent().size(), 3u * (4u + 3u));
}

TEST_F(Lighting, TheKeyColourTableGoesOutInSevenChunksOfTheShownProfile) {
    load(1);
    LightingState& state = lightingState();
    // Every LED gets a different colour, so a shifted or swapped chunk shows up in the comparison.
    // Profile 0 is filled with white to reveal a table sent for the wrong profile.
    for (int led = 0; led < 126; ++led) {
        state.keyColours.setColour(1, led, makeColour(led, 255 - led, led / 2));
        state.keyColours.setColour(0, led, kWhite);
    }
    SendKeyColourTable();

    const std::vector<Sent> sent = takeSent();
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent.front(), begin());
    EXPECT_EQ(sent.back(), end());
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const Sent& chunk = sent[1 + k];
        // 126 LEDs of three bytes are 378 bytes, which is exactly seven chunks of 54. Chunk 5
        // starts at 512 + 270 = 782, the first one whose high offset byte is 3.
        EXPECT_EQ(chunk.command, kWriteColours);
        EXPECT_EQ(chunk.bytes.size(), 54u);
        // Byte 6 carries the page: 2 for profile 1, 3 once 18k × 3 passes 255.
        EXPECT_EQ(chunk.offset >> 8, k * 54 > 255 ? 3 : 2);
        EXPECT_EQ(chunk.offset, 512 + k * 54);
    }
    const std::vector<std::uint8_t> colours = area(HIDSERV_AREA_COLOURS);
    for (int led = 0; led < 126; ++led) {
        EXPECT_EQ(colours.at(512 + led * 3), led);
        EXPECT_EQ(colours.at(512 + led * 3 + 1), 255 - led);
    }
    // Nothing outside profile 1's 126 LEDs.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (i < 512 || i >= 512 + 378) {
            ASSERT_EQ(colours[i], 0) << i;
        }
    }
}

TEST_F(Lighting, RestoringDefaultsWritesTheFactoryRecordAndTheTemplateColours) {
    // Marks the last seven bytes of the 42-byte record. The restore writes the first 35, so these
    // must come through unchanged.
    for (int i = 35; i < 42; ++i) {
        setRecordByte(i, 0xAA);
    }
    setRecordByte(17, 2);
    load(0);
    // Differs from the factory value, so the flag sent with the wave effect can be seen to come
    // from the current state, before the factory record turns it on again.
    lightingState().multiColour = false;
    WriteModeName(0, 0, "changed");
    WritePresentMode(0, 3);

    RestoreLightingDefaults();
    const std::vector<Sent> sent = takeSent();
    // The wave effect with the current multi-colour flag; the template's
    // colours; the 35-byte record.
    ASSERT_GE(sent.size(), 4u + 9u + 3u);
    EXPECT_EQ(std::vector<Sent>(sent.begin(), sent.begin() + 4),
              (std::vector<Sent>{begin(), record(0, {1}), record(4, {0}), end()}));
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(sent[5 + k].command, kWriteColours);
    }
    std::vector<std::uint8_t> defaults(35, 0);
    // Wave effect, brightness 5, speed 3, direction 0, multi-colour on and white; the other 27
    // bytes are 0. The temporary vector lives until the end of this statement, so copying from its
    // begin() is valid.
    std::copy_n(std::vector<std::uint8_t>{1, 5, 3, 0, 0xFF, 0xFF, 0xFF, 0xFF}.begin(), 8,
                defaults.begin());
    EXPECT_EQ(std::vector<Sent>(sent.end() - 3, sent.end()),
              (std::vector<Sent>{begin(), record(0, defaults), end()}));

    const std::vector<std::uint8_t> profiles = area(HIDSERV_AREA_PROFILES);
    EXPECT_EQ(std::vector<std::uint8_t>(profiles.begin() + 35, profiles.begin() + 42),
              std::vector<std::uint8_t>(7, 0xAA));
    const LightingState& state = lightingState();
    EXPECT_EQ(state.brightness, 5);
    EXPECT_EQ(state.speed, 3);
    EXPECT_EQ(state.direction, 0);
    EXPECT_TRUE(state.multiColour);
    EXPECT_EQ(state.effectColour, kWhite);
    EXPECT_EQ(state.colourChoice, 0);
    EXPECT_EQ(view_.effectSettingsShown, 1);
    EXPECT_EQ(view_.userSettingsShown, 1);
    // The file is the template's again, and its mode 0 is on the keys.
    EXPECT_EQ(TempFolder::read(userColourFile(0)), TempFolder::read(userColourTemplate()));
    EXPECT_EQ(view_.modes.size(), 10u);
    EXPECT_EQ(view_.modeSelection, 0);
    EXPECT_EQ(state.keyColours.colourAt(0, 64), ReadKeyEntry(0, 0, 64).colour);
}

// Works on profile 1, so the colour offsets in these tests start at 512 and the entries are those
// of userColourFile(1). The load in SetUp has already been taken out of the log.
class UserModes : public Lighting {
  protected:
    void SetUp() override {
        Lighting::SetUp();
        load(1);
    }
    // Returns "(none)" for a missing entry, which no written entry can equal, so a test can tell
    // "not saved" from any colour. It reads profile 1's file whichever profile is shown.
    static std::string entry(int mode, int led) {
        return platform::iniReadString(userColourFile(1), "Mode" + std::to_string(mode),
                                       std::to_string(led), "(none)", 64);
    }
};

TEST_F(UserModes, ApplyingAModeLoadsItsKeysAndSendsTheWholeTable) {
    // Prepares the file by hand, with a few entries of mode 2 and the rest missing, so that both
    // the stored values and the defaults for missing keys can be checked.
    platform::iniWriteString(userColourFile(1), "PRESENTMODE", "mode", "2");
    platform::iniWriteString(userColourFile(1), "Mode2", "jcolor", "0,0,255");
    platform::iniWriteString(userColourFile(1), "Mode2", "tool", "1");
    platform::iniWriteString(userColourFile(1), "Mode2", "64", "18,52,86,0");  // A
    platform::iniWriteString(userColourFile(1), "Mode2", "116", "1,2,3,0");    // Fn
    platform::iniWriteString(userColourFile(1), "Mode2", "255", "9,9,9,0");    // no light
    platform::iniWriteString(userColourFile(1), "MODENAME", "4", "Four");

    RefillUserModeList();
    EXPECT_EQ(view_.modeSelection, 2);
    ASSERT_EQ(view_.modes.size(), 10u);
    EXPECT_EQ(view_.modes[4], "Four");
    EXPECT_EQ(view_.modes[0], "0");

    ApplyUserMode();
    // A reference to the live state, so the checks further down see later changes without fetching
    // it again.
    const LightingState& state = lightingState();
    EXPECT_EQ(state.selectedUserMode, 2);
    EXPECT_EQ(state.tool, 1);
    EXPECT_EQ(state.baseColour, makeColour(0, 0, 255));
    EXPECT_EQ(state.keyColours.colourAt(1, 64), makeColour(18, 52, 86));
    EXPECT_EQ(state.keyColours.colourAt(1, 116), makeColour(1, 2, 3));
    EXPECT_EQ(state.keyColours.colourAt(1, 37), kRed);  // missing: red, base-coloured
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1096), 1), 1);
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1058), 1), 0);
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1087), 1), 0);  // follows the file
    EXPECT_EQ(state.keyColours.colourAt(0, 64), kBlack);               // other profiles stay

    const std::vector<std::uint8_t> colours = area(HIDSERV_AREA_COLOURS);
    // A colour takes three bytes, so LED 64 starts at 512 + 192 = 704, where its red value is
    // found.
    EXPECT_EQ(colours.at(512 + 64 * 3), 18);
    EXPECT_EQ(colours.at(512 + 37 * 3), 255);
    EXPECT_EQ(takeSent().size(), 9u);

    // Mode 4 has a name but no key entries, so its keys read as red. The key without a light is
    // shown black instead of taking that default.
    SelectUserMode(4);
    EXPECT_EQ(ReadPresentMode(1), 4);
    EXPECT_EQ(state.selectedUserMode, 4);
    EXPECT_EQ(view_.keys.at(1058), kRed);  // the buttons show the new mode
    EXPECT_EQ(view_.keys.at(1087), kBlack);
    // Renaming takes no mode number; it applies to the mode selected just before.
    RenameUserMode("Renamed");
    EXPECT_EQ(ReadModeName(1, 4), "Renamed");
}

TEST_F(UserModes, PaintingWithEachToolAndChangingTheBaseColour) {
    LightingState& state = lightingState();
    // Painting needs both the per-key effect and an open panel. What this preparation sends is
    // dropped by takeSent() below, so the painted commands can be counted from zero.
    SelectEffect(state.effectList.positionOf(kPerKeyEffect));
    state.panelOpen = true;
    state.selectedUserMode = 3;
    state.baseColour = makeColour(0, 0, 255);
    ChangeBrushColour(makeColour(0, 255, 0));
    takeSent();

    ChangeTool(1);
    ASSERT_TRUE(PaintKey(1058));  // A, LED 64: base colour
    ChangeTool(0);
    ASSERT_TRUE(PaintKey(1059));  // S, LED 65: brush colour
    EXPECT_EQ(entry(3, 64), "0,0,255,1");
    EXPECT_EQ(entry(3, 65), "0,255,0,0");
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1058), 1), 1);
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1059), 1), 0);
    EXPECT_EQ(view_.keys.at(1059), makeColour(0, 255, 0));
    const std::vector<Sent> painted = takeSent();
    // Each painted key is a sequence of its own: begin, one colour write, end. The writes are thus
    // at positions 1 and 4.
    ASSERT_EQ(painted.size(), 6u);
    EXPECT_EQ(painted[1], (Sent{kWriteColours, 512 + 64 * 3, {0, 0, 255}}));
    EXPECT_EQ(painted[4], (Sent{kWriteColours, 512 + 65 * 3, {0, 255, 0}}));

    // Only a key flagged as base-coloured follows the new base colour. A changes in the file, in
    // the view and on the keyboard, while S, painted with the brush, keeps its green.
    ChangeBaseColour(makeColour(255, 255, 0));
    EXPECT_EQ(entry(3, 64), "255,255,0,1");
    EXPECT_EQ(entry(3, 65), "0,255,0,0");
    EXPECT_EQ(view_.keys.at(1058), makeColour(255, 255, 0));
    EXPECT_EQ(state.keyColours.colourAt(1, 65), makeColour(0, 255, 0));
    EXPECT_EQ(readModeSettings(1, 3).baseColour, makeColour(255, 255, 0));
    EXPECT_EQ(readModeSettings(1, 3).brushColour, makeColour(0, 255, 0));
    // Only the base-coloured keys go out: the keyboard's other colours may
    // be ones this computer does not know.
    const std::vector<Sent> based = takeSent();
    ASSERT_EQ(based.size(), 3u);
    EXPECT_EQ(based[1], (Sent{kWriteColours, 512 + 64 * 3, {255, 255, 0}}));
    // Choosing the colour already in use sends nothing, not even an empty sequence.
    ChangeBaseColour(makeColour(255, 255, 0));
    EXPECT_TRUE(takeSent().empty());
}

TEST_F(UserModes, AStrokeWritesItsKeysTogetherWhenItEnds) {
    LightingState& state = lightingState();
    SelectEffect(state.effectList.positionOf(kPerKeyEffect));
    state.panelOpen = true;
    state.selectedUserMode = 3;
    ChangeTool(0);
    ChangeBrushColour(makeColour(0, 255, 0));
    takeSent();

    // A stroke shows its keys as they are added and keeps the saving and sending for finish().
    // Keys refused by add() are not part of it, and crossing a key twice does not add it twice.
    PaintStroke stroke;
    ASSERT_TRUE(stroke.begin());
    EXPECT_FALSE(stroke.begin());    // one at a time
    EXPECT_TRUE(stroke.add(1044));   // Q, LED 43
    EXPECT_TRUE(stroke.add(1058));   // A, LED 64
    EXPECT_TRUE(stroke.add(1059));   // S, LED 65
    EXPECT_FALSE(stroke.add(1058));  // crossed again
    EXPECT_FALSE(stroke.add(1087));  // no light
    EXPECT_FALSE(stroke.add(1));     // no key
    // Shown and in the table at once; nothing sent or saved yet.
    EXPECT_EQ(view_.keys.at(1059), makeColour(0, 255, 0));
    EXPECT_EQ(state.keyColours.colourAt(1, 43), makeColour(0, 255, 0));
    EXPECT_TRUE(takeSent().empty());
    EXPECT_EQ(entry(3, 64), "(none)");

    // The mode is applied again meanwhile (as after an attach): the table
    // takes the file's colours and goes to the keyboard.
    ApplyUserMode();
    EXPECT_EQ(takeSent().size(), 9u);
    EXPECT_NE(state.keyColours.colourAt(1, 64), makeColour(0, 255, 0));

    stroke.finish();
    EXPECT_FALSE(stroke.active());
    // One sequence: a write per run of neighbouring LEDs.
    const std::vector<Sent> expected{begin(),
                                     {kWriteColours, 512 + 43 * 3, {0, 255, 0}},
                                     {kWriteColours, 512 + 64 * 3, {0, 255, 0, 0, 255, 0}},
                                     end()};
    EXPECT_EQ(takeSent(), expected);
    for (int led : {43, 64, 65}) {
        EXPECT_EQ(state.keyColours.colourAt(1, led), makeColour(0, 255, 0)) << led;
        EXPECT_EQ(entry(3, led), "0,255,0,0") << led;
    }
    EXPECT_EQ(view_.keys.at(1058), makeColour(0, 255, 0));
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1058), 1), 0);
    stroke.finish();  // ended: nothing more
    EXPECT_TRUE(takeSent().empty());
}

TEST_F(UserModes, ACancelledStrokePutsEveryKeyBackAndWritesNothing) {
    LightingState& state = lightingState();
    SelectEffect(state.effectList.positionOf(kPerKeyEffect));
    state.panelOpen = true;
    state.baseColour = makeColour(0, 0, 255);
    ChangeTool(1);
    // D's colour and flag are set in the state but not in the file. Cancelling must bring back
    // these values, so a stroke that reloaded the key from the file would fail here.
    state.keyColours.setColour(1, 66, makeColour(7, 8, 9));  // D, painted
    state.setBaseColourFlag(lightingButtonIndex(1060), 1, false);
    takeSent();
    const std::string fileBefore = entry(state.selectedUserMode, 66);

    PaintStroke stroke;
    ASSERT_TRUE(stroke.begin());
    ASSERT_TRUE(stroke.add(1060));
    EXPECT_EQ(view_.keys.at(1060), makeColour(0, 0, 255));
    // With tool 1 the stroke also sets the base-colour flag, so cancelling has to undo two things,
    // the colour and the flag.
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1060), 1), 1);
    stroke.cancel();
    EXPECT_EQ(view_.keys.at(1060), makeColour(7, 8, 9));
    EXPECT_EQ(state.keyColours.colourAt(1, 66), makeColour(7, 8, 9));
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1060), 1), 0);
    EXPECT_EQ(entry(state.selectedUserMode, 66), fileBefore);
    EXPECT_TRUE(takeSent().empty());

    // Nothing starts where a click would not paint.
    state.panelOpen = false;
    EXPECT_FALSE(stroke.begin());
    state.panelOpen = true;
    // The panel is open again, so it is the effect alone that now keeps the stroke from starting.
    SelectEffect(state.effectList.positionOf(5));
    EXPECT_FALSE(stroke.begin());
}

TEST_F(UserModes, AStrokeEndsOnTheProfileItBeganOn) {
    LightingState& state = lightingState();
    SelectEffect(state.effectList.positionOf(kPerKeyEffect));
    state.panelOpen = true;
    ChangeTool(0);
    ChangeBrushColour(makeColour(200, 0, 0));
    takeSent();
    PaintStroke stroke;
    ASSERT_TRUE(stroke.begin());
    ASSERT_TRUE(stroke.add(1058));
    // From here on, code that asks for the shown profile gets 2. The stroke has to remember 1 and
    // send to offset 704 in that profile's colours.
    state.shownProfile = 2;  // the keyboard switched profiles meanwhile
    view_.keys.clear();
    stroke.finish();
    EXPECT_TRUE(view_.keys.empty());  // profile 2's keys are not repainted
    const std::vector<Sent> sent = takeSent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], (Sent{kWriteColours, 512 + 64 * 3, {200, 0, 0}}));
    // The red must not end up in the table of the profile that is shown now.
    EXPECT_EQ(state.keyColours.colourAt(2, 64), kBlack);
}

TEST_F(UserModes, KeysArePaintedOnlyWithThePerKeyEffectAndALight) {
    LightingState& state = lightingState();
    state.panelOpen = true;
    state.brushColour = kWhite;
    SelectEffect(state.effectList.positionOf(5));
    takeSent();
    EXPECT_FALSE(PaintKey(1058));
    SelectEffect(state.effectList.positionOf(kPerKeyEffect));
    takeSent();
    state.panelOpen = false;
    EXPECT_FALSE(PaintKey(1058));
    state.panelOpen = true;
    // The key without a light: nothing sent, nothing written, nothing shown.
    const std::size_t shown = view_.keys.size();
    view_.keys.erase(1087);
    EXPECT_FALSE(PaintKey(1087));
    EXPECT_FALSE(view_.keys.contains(1087));
    EXPECT_EQ(view_.keys.size(), shown - 1);
    // 255 is the LED number under which the files keep the key without a light, so this is where a
    // wrongly saved entry would appear.
    EXPECT_EQ(entry(0, 255), "(none)");
    EXPECT_TRUE(takeSent().empty());
    // G keys share LED 125.
    EXPECT_TRUE(PaintKey(1003));
    EXPECT_EQ(state.keyColours.colourAt(1, 125), kWhite);
}

TEST_F(Lighting, BaseColourFlagsFollowAnExactColourMatchInEveryProfile) {
    LightingState& state = lightingState();
    state.baseColour = kRed;
    for (int p = 0; p < 3; ++p) {
        state.keyColours.setColour(p, 64, kRed);                   // A
        // One step away from the base colour in a single channel, which is already no match.
        state.keyColours.setColour(p, 65, makeColour(254, 0, 0));  // S
        state.keyColours.setColour(p, 125, kRed);                  // G keys
    }
    // Set beforehand, so the test shows that recomputing also clears a flag that no longer fits.
    // The flag on the key without a light is set as well and has to survive.
    state.setBaseColourFlag(lightingButtonIndex(1059), 2, true);
    state.setBaseColourFlag(lightingButtonIndex(1087), 0, true);
    RecomputeBaseColourFlags();
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1058), p), 1);
        EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1059), p), 0);
        EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1000), p), 1);
        EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1174), p), 0);
    }
    EXPECT_EQ(state.baseColourFlag(lightingButtonIndex(1087), 0), 1);  // no light: kept
}

// The keyboard cannot be asked for its colours: the load after attach shows
// the selected user mode's (the local copy) and sends none of them.
TEST_F(Lighting, TheLoadAfterAttachShowsTheSelectedUserModeAndSendsNoColours) {
    // One entry that differs from the default red, so its arrival in the table proves that the
    // file was read.
    platform::iniWriteString(userColourFile(2), "Mode0", "0", "7,7,7,0");
    lightingState().shownProfile = 2;
    const std::vector<std::uint8_t> before = area(HIDSERV_AREA_COLOURS);
    ASSERT_EQ(LoadLightingAfterAttach(), 0);
    std::vector<int> commands;
    for (const Sent& s : takeSent()) {
        commands.push_back(s.command);
    }
    // The settings read, then begin, the three record reads and end. The absence of command 17 is
    // the point: the user mode fills the local table without writing to the keyboard.
    EXPECT_EQ(commands, (std::vector<int>{3, 1, 5, 5, 5, 2}));
    EXPECT_EQ(area(HIDSERV_AREA_COLOURS), before);
    EXPECT_EQ(lightingState().keyColours.colourAt(2, 0), makeColour(7, 7, 7));
    EXPECT_EQ(view_.modes.size(), 10u);

    // Without the per-key effect no user mode is touched.
    setEffectSlots({1, 2, 3});
    view_.modes.clear();
    ASSERT_EQ(LoadLightingAfterAttach(), 0);
    EXPECT_EQ(takeSent().size(), 6u);
    EXPECT_TRUE(view_.modes.empty());
}

}  // namespace
}  // namespace tavrinex::lighting
