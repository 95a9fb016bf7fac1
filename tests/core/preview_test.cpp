/*
 * Checks the animated keyboard preview by ticking it with a given input and comparing the colours
 * it puts into a frame. The tables and fading layers are tested first on their own, since the
 * expected colours later on are entries of those tables or levels that have faded. The tick tests
 * then follow whole effects, restarts and nested calls, and a parameterised suite pins the colour
 * of one key over its first ticks. A preview keeps phases, counters and layers between ticks, so
 * the number and order of ticks decide what is expected. Random hues are replaced by a counter to
 * make the results repeatable.
 */
#include "lighting/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "lighting/fade_layer.h"
#include "lighting/preview_scripts.h"
#include "lighting/preview_tables.h"
#include "model/key_tables.h"

namespace tavrinex::lighting {
namespace {

// Three different components, so that a colour with swapped or equally treated channels does not
// match.
constexpr Colour kEffect = makeColour(200, 100, 50);
// Takes the place of a missing colour when a frame did not paint the key, which spares the tests
// from reading an empty optional.
constexpr Colour kUnpainted = 0xFF000000;

constexpr int kRight = 0xFF;  // first direction: left-to-right, up, spread
constexpr int kLeft = 0;

Colour effectAt(unsigned level) {
    return scaleColour(kEffect, level);
}
// The white effect colour at a level: the fading tests read levels directly.
Colour grey(unsigned level) {
    // Equal components make the level readable from the colour. This is what a white effect colour
    // shows at that level, so grey(235) stands for a key that was lit and has faded once.
    return makeColour(static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                      static_cast<std::uint8_t>(level));
}
// Combines a drawn hue with a fading level, as the multi-colour forms do: the hue stays with the
// key while the level falls from tick to tick.
Colour hueAt(int hue, unsigned level) {
    return scaleColour(kExtendedWheel[hue], level);
}

PreviewInput openPanel(int effect, int direction = kRight, bool multiColour = false,
                       Colour effectColour = kEffect) {
    return PreviewInput{true, effect, direction, multiColour, effectColour};
}

// Hues 1, 2, 3, … so that a test can tell which draw coloured a key.
HueSource countingHues() {
    // The counter lives inside the returned function, so each call of countingHues starts again at
    // 1. In a typing test, key 1022 showing hue 12 means that the twelfth draw coloured it.
    return [n = 0]() mutable { return static_cast<std::uint8_t>(++n); };
}

// A 0 in the grid is a gap. Wide keys fill more than one cell, as 1043 does in columns 14 and 15,
// and the set reduces them to one entry.
std::set<int> gridKeys() {
    std::set<int> keys;
    for (const GridRow& row : kPreviewGrid) {
        for (int id : row) {
            if (id != 0) {
                keys.insert(id);
            }
        }
    }
    return keys;
}

std::set<int> paintedIds(const PreviewFrame& frame) {
    std::set<int> ids;
    frame.forEach([&ids](int id, Colour) { ids.insert(id); });
    return ids;
}

// The preview and the frame live for one test, so consecutive ticks build on each other while
// tests stay independent. The reference returned by tick points to the one shared frame and shows
// the newest tick after the next call; a test that needs older frames has to copy them.
class PreviewTick : public ::testing::Test {
  protected:
    const PreviewFrame& tick(const PreviewInput& input) {
        preview_.tick(input, frame_);
        return frame_;
    }
    Colour colourOf(int controlId) const { return frame_.colourOf(controlId).value_or(kUnpainted); }

    Preview preview_{countingHues()};
    PreviewFrame frame_;
};

// ---------------------------------------------------------------- tables

TEST(PreviewTables, ColourWheelRunsThroughTheSixSegments) {
    // The wheel has 192 entries in six segments of 32. The checks sit on the seams: entry 31 ends
    // the first rise at (255, 255, 0), and entry 32 begins the next fall with 248.
    EXPECT_EQ(kColourWheel[0], makeColour(255, 1, 0));
    EXPECT_EQ(kColourWheel[31], makeColour(255, 255, 0));
    EXPECT_EQ(kColourWheel[32], makeColour(248, 255, 0));
    EXPECT_EQ(kColourWheel[63], makeColour(0, 255, 0));
    EXPECT_EQ(kColourWheel[64], makeColour(0, 255, 1));
    EXPECT_EQ(kColourWheel[96], makeColour(0, 248, 255));
    EXPECT_EQ(kColourWheel[128], makeColour(1, 0, 255));
    EXPECT_EQ(kColourWheel[160], makeColour(255, 0, 248));
    EXPECT_EQ(kColourWheel[191], makeColour(255, 0, 0));

    // The longer table repeats the wheel, so a hue above 191 can be looked up without reducing it
    // first: entry 192 equals entry 0.
    for (std::size_t i = 0; i < kExtendedWheel.size(); ++i) {
        EXPECT_EQ(kExtendedWheel[i], kColourWheel[i % 192]) << i;
    }
}

TEST(PreviewTables, CurvesRiseAndFall) {
    // The wave is 96 entries long with its peak at 47 and 48, and the breath is 128 long with its
    // peak at 63 and 64. The pulse is lopsided: it peaks at entry 16, fades until 80 and then
    // stays dark, which leaves a gap behind the moving light.
    EXPECT_EQ(kWaveCurve[0], 22);
    EXPECT_EQ(kWaveCurve[47], 255);
    EXPECT_EQ(kWaveCurve[48], 255);
    EXPECT_EQ(kWaveCurve[65], 146);
    EXPECT_EQ(kWaveCurve[95], 22);

    EXPECT_EQ(kBreathCurve[0], 3);
    EXPECT_EQ(kBreathCurve[15], 20);
    EXPECT_EQ(kBreathCurve[16], 22);
    EXPECT_EQ(kBreathCurve[63], 255);
    EXPECT_EQ(kBreathCurve[64], 255);
    EXPECT_EQ(kBreathCurve[125], 4);
    EXPECT_EQ(kBreathCurve[127], 3);

    EXPECT_EQ(kPulseCurve[15], 234);
    EXPECT_EQ(kPulseCurve[16], 255);
    EXPECT_EQ(kPulseCurve[17], 248);
    EXPECT_EQ(kPulseCurve[79], 1);
    EXPECT_EQ(kPulseCurve[80], 0);
    EXPECT_EQ(kPulseCurve[128], 0);
}

TEST(PreviewTables, KeyListsHoldTheGridsKeys) {
    const std::set<int> grid = gridKeys();
    ASSERT_EQ(grid.size(), kLitKeyCount);

    const std::set<int> spiral(kSpiralOrder.begin(), kSpiralOrder.end());
    EXPECT_EQ(spiral, grid);

    // Every key is on exactly one ring.
    std::multiset<int> rings;
    // A multiset keeps duplicates. Comparing its distinct ids with the grid shows that no key is
    // missing, and comparing its full size shows that none appears twice; either check alone would
    // miss one of the two errors.
    for (const auto& ring : kRingTable) {
        for (int id : ring) {
            if (id != 0) {
                rings.insert(id);
            }
        }
    }
    EXPECT_EQ(std::set<int>(rings.begin(), rings.end()), grid);
    EXPECT_EQ(rings.size(), kLitKeyCount);

    for (const auto& row : kTypingRows) {
        for (int id : row) {
            EXPECT_TRUE(id == 0 || grid.count(id) == 1) << id;
        }
    }
    for (const auto& pair : kTypingPairs) {
        // The grid is a set, so each count is 0 or 1 and a sum of 2 means that both keys of the
        // pair exist.
        EXPECT_EQ(grid.count(pair[0]) + grid.count(pair[1]), 2U) << pair[0] << ", " << pair[1];
    }
    // These are positions in the spiral order, not control ids, so they have to stay below the
    // number of lit keys.
    for (int position : kTwinkleOrder) {
        EXPECT_LT(position, static_cast<int>(kLitKeyCount));
    }
}

TEST(PreviewTables, ButtonsAreTheKeysThenTheGKeysThenFn) {
    // The order is fixed by position: 106 keys at 0 to 105, nine G keys at 106 to 114 and Fn at
    // 115. Frames keep their colours by button, so previewButtonIndex must be the exact inverse of
    // this list, with -1 for an id that is not in it.
    const auto& ids = previewButtonIds();
    const auto& keys = model::keyButtonTable();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(ids.at(i), keys[i].controlId);
    }
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(ids.at(106 + i), model::gKeyButtonTable()[i]);
    }
    EXPECT_EQ(ids.at(115), model::kFnButtonId);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), kPreviewButtonCount);

    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(previewButtonIndex(ids[i]), static_cast<int>(i));
    }
    EXPECT_EQ(previewButtonIndex(0), -1);
    EXPECT_EQ(previewButtonIndex(1005), -1);
    EXPECT_EQ(previewButtonIndex(5000), -1);

    // Every lit key can be painted; the right Win key is the one key
    // button without a light.
    std::set<int> unlit(ids.begin(), ids.begin() + 106);
    for (int id : gridKeys()) {
        EXPECT_GE(previewButtonIndex(id), 0) << id;
        unlit.erase(id);
    }
    EXPECT_EQ(unlit, std::set<int>{1087});
}

// ------------------------------------------------------ fading layers

TEST(PreviewFadeLayer, BrighterLevelsFallFasterAndTheTypingLayerFasterStill) {
    // The step depends on the level before the fade. Normal takes 20 from 128 up, 16 from 64, 10
    // from 32, 5 from 17 and 1 below that; Fast takes 30 and 20 in the two upper bands and is the
    // same from 63 down. The levels here sit on both sides of each boundary, and 0 stays 0.
    struct Case {
        std::uint8_t level, normal, fast;
    };
    const Case cases[] = {
        {255, 235, 225}, {128, 108, 98}, {127, 111, 107}, {64, 48, 44}, {63, 53, 53}, {32, 22, 22},
        {31, 26, 26},    {17, 12, 12},   {16, 15, 15},    {1, 0, 0},    {0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fade(c.level, FadeSpeed::Normal), c.normal) << int{c.level};
        EXPECT_EQ(fade(c.level, FadeSpeed::Fast), c.fast) << int{c.level};
    }
}

TEST(PreviewFadeLayer, SpreadGrowsADiamondThatStopsAtTheGridsEdges) {
    FadeLayer layer;
    // setBit takes a column and a row, and row 2 becomes the bit 0x04. One seed lies in the middle
    // and two in opposite corners, so that each direction of the spread meets an edge.
    layer.setBit(11, 2);
    layer.setBit(0, 7);
    layer.setBit(22, 0);
    spreadPlanes(layer);

    // Down-left: one row down, and a copy one column to the left.
    EXPECT_EQ(layer.planes[0][10], 0x04);
    EXPECT_EQ(layer.planes[0][11], 0x08);
    EXPECT_EQ(layer.planes[0][21], 0x01);
    EXPECT_EQ(layer.planes[0][22], 0x02);
    // Down-right: the bit of row 7 falls off the byte.
    EXPECT_EQ(layer.planes[1][0], 0x00);
    EXPECT_EQ(layer.planes[1][1], 0x80);
    EXPECT_EQ(layer.planes[1][11], 0x08);
    EXPECT_EQ(layer.planes[1][12], 0x04);
    // Up-right: the top bit of column 22 leaves the grid.
    EXPECT_EQ(layer.planes[2][0], 0x40);
    EXPECT_EQ(layer.planes[2][11], 0x02);
    EXPECT_EQ(layer.planes[2][12], 0x04);
    EXPECT_EQ(layer.planes[2][22], 0x00);
    EXPECT_EQ(layer.planes[2][1], 0x80);
    // Up-left.
    EXPECT_EQ(layer.planes[3][10], 0x04);
    EXPECT_EQ(layer.planes[3][11], 0x02);
    EXPECT_EQ(layer.planes[3][21], 0x01);
    EXPECT_EQ(layer.planes[3][0], 0x40);

    // Three seeds with two copies in each of four planes would give 24 bytes. Two copies per plane
    // leave the grid, which makes 16; a higher count would mean that a bit wrapped round to
    // another column.
    std::size_t setBytes = 0;
    for (const RipplePlane& plane : layer.planes) {
        setBytes += static_cast<std::size_t>(
            std::count_if(plane.begin(), plane.end(), [](std::uint8_t b) { return b != 0; }));
    }
    EXPECT_EQ(setBytes, 16U);
}

TEST(PreviewFadeLayer, RainFallsDownInTwoPlanesAndUpInTheOthers) {
    FadeLayer layer;
    // Row 0 is the bit 0x01 and row 6 is 0x40. Moving down gives 0x02 and 0x80, moving up gives
    // nothing and 0x20. Unlike the spread, the fall leaves the neighbouring column empty.
    layer.setBit(5, 0);
    layer.setBit(6, 6);
    fallPlanes(layer);
    for (int plane : {0, 1}) {
        EXPECT_EQ(layer.planes[plane][5], 0x02);
        EXPECT_EQ(layer.planes[plane][6], 0x80);
        EXPECT_EQ(layer.planes[plane][4], 0x00);
    }
    for (int plane : {2, 3}) {
        EXPECT_EQ(layer.planes[plane][5], 0x00);
        EXPECT_EQ(layer.planes[plane][6], 0x20);
    }
}

// ------------------------------------------------------------ the tick

TEST_F(PreviewTick, WithThePanelClosedNothingIsPaintedAndNothingMoves) {
    tick(openPanel(4));
    ASSERT_FALSE(frame_.unchanged);

    // The wheel moves by 2 a tick and stands at 2 after the first one. If the three closed ticks
    // counted, the last check would find entry 10 instead of 4.
    PreviewInput closed = openPanel(4);
    closed.panelOpen = false;
    for (int i = 0; i < 3; ++i) {
        tick(closed);
        EXPECT_TRUE(frame_.unchanged);
        EXPECT_TRUE(frame_.painted.none());
    }
    tick(openPanel(4));
    EXPECT_EQ(colourOf(1052), kColourWheel[4]);
}

TEST_F(PreviewTick, WheelPaintsEveryLitKeyAndNoOtherButton) {
    // The phase moves before painting, so the first tick already shows entry 2. The right Win key
    // 1087 has a button but no light and must stay out of the frame.
    tick(openPanel(4));
    EXPECT_FALSE(frame_.unchanged);
    EXPECT_EQ(paintedIds(frame_), gridKeys());
    frame_.forEach([](int id, Colour colour) { EXPECT_EQ(colour, kColourWheel[2]) << id; });
    EXPECT_FALSE(frame_.colourOf(1087).has_value());
    EXPECT_FALSE(frame_.colourOf(1000).has_value());

    tick(openPanel(4));
    frame_.forEach([](int id, Colour colour) { EXPECT_EQ(colour, kColourWheel[4]) << id; });
}

TEST_F(PreviewTick, StillColumnsCloseTheCircleInTheLastColumn) {
    // Columns are 9 entries apart, so column 1 shows 9 and column 15 shows 135. Column 22 would
    // reach 198, which wraps to 6, but the still effect gives it entry 0 so that both ends of the
    // keyboard match.
    tick(openPanel(6, kRight, true));
    // Column 0: 1082, 1083. Column 22: 1107, 1111, 1118.
    for (int id : {1082, 1083, 1107, 1111, 1118}) {
        EXPECT_EQ(colourOf(id), kColourWheel[0]) << id;
    }
    EXPECT_EQ(colourOf(1029), kColourWheel[9]);
    // 1043 fills columns 14 and 15 and shows the colour of its right cell.
    EXPECT_EQ(colourOf(1043), kColourWheel[135]);
}

TEST_F(PreviewTick, TheUserColourEffectLeavesTheButtonsAlone) {
    // Fills the shared frame first. The next tick then has to clear the painted marks itself,
    // since an untouched frame would still hold the wheel's colours.
    tick(openPanel(4));
    tick(openPanel(20));
    EXPECT_TRUE(frame_.unchanged);
    EXPECT_TRUE(frame_.painted.none());
}

TEST_F(PreviewTick, EffectsWithoutAnAnimationShowEveryButtonBlack) {
    // Here black is really painted, on all buttons including those without a light, in contrast to
    // effect 20, which paints none. The list also holds codes outside the range of effects, such
    // as -1 and 255.
    for (int effect : {7, 8, 9, 17, 19, 0, 21, 255, -1}) {
        tick(openPanel(effect, kRight, true));
        EXPECT_FALSE(frame_.unchanged) << effect;
        EXPECT_TRUE(frame_.painted.all()) << effect;
        for (Colour colour : frame_.colours) {
            EXPECT_EQ(colour, kBlack) << effect;
        }
    }
}

TEST_F(PreviewTick, TwinklePicksThreeKeysATickInItsOrder) {
    // A picked key is set to 255 and faded before it is painted, so it first appears at 235 and a
    // tick later at 215.
    tick(openPanel(10, kRight, true));
    // Positions 24, 101 and 57 of the spiral, with the first three hues.
    const std::vector<std::pair<int, Colour>> lit{
        {1086, hueAt(1, 235)}, {1067, hueAt(2, 235)}, {1199, hueAt(3, 235)}};
    for (const auto& [id, colour] : lit) {
        EXPECT_EQ(colourOf(id), colour) << id;
    }
    // The painted keys that were not picked must be black, not absent, so that a frame also
    // overwrites what the buttons showed before.
    std::size_t dark = 0;
    frame_.forEach([&dark](int, Colour colour) { dark += colour == kBlack ? 1 : 0; });
    EXPECT_EQ(dark, kLitKeyCount - 3);

    // Then positions 16, 69, 35 while the first three fade.
    tick(openPanel(10, kRight, true));
    EXPECT_EQ(colourOf(1086), hueAt(1, 215));
    EXPECT_EQ(colourOf(1029), hueAt(4, 235));
    EXPECT_EQ(colourOf(1081), hueAt(5, 235));
    EXPECT_EQ(colourOf(1107), hueAt(6, 235));

    // The single-colour form draws hues too but shows the effect colour.
    tick(openPanel(10, kRight, false, kWhite));
    // Key 1029 was lit on the second tick in the multi-colour form. Switching the form keeps the
    // layer, so on the third tick the same key goes on fading and only its colour changes to
    // white.
    EXPECT_EQ(colourOf(1029), grey(215));
}

TEST(PreviewTwinkle, ARoundOf106PicksReturnsToTheStartAndPicksTheFirstKeyThrice) {
    // The counter belongs to the caller, and each call moves it on. After 106 picks it is back at
    // 0, so the next pick is position 24 again.
    int counter = 0;
    std::vector<int> picks;
    for (int i = 0; i < 106; ++i) {
        picks.push_back(nextTwinklePosition(counter));
    }
    EXPECT_EQ(picks.at(0), 24);
    EXPECT_EQ(picks.at(1), 101);
    EXPECT_EQ(picks.at(2), 57);
    EXPECT_EQ(picks.at(105), 88);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(std::count(picks.begin(), picks.end(), 0), 3);
    EXPECT_EQ(nextTwinklePosition(counter), 24);
}

TEST_F(PreviewTick, AMultiColourPhaseBeyondTheWaveIsWrappedIntoIt) {
    // 21 ticks of the colour bands leave the shared phase at 189.
    for (int i = 0; i < 21; ++i) {
        tick(openPanel(1, kRight, true));
    }
    EXPECT_EQ(colourOf(1082), kColourWheel[189]);
    // 189 is 93 on the wave, one step on is 4.
    tick(openPanel(1, kRight, false));
    EXPECT_EQ(colourOf(1082), effectAt(33));
    EXPECT_EQ(colourOf(1029), effectAt(57));
}

TEST(PreviewRestart, ResetsTheTypingScriptAndLayersAandDButNotPhasesNorLayersBandC) {
    // Returns the frame of the last tick only. The preview is passed by reference, so a later run
    // goes on from where the earlier one or a restart left it.
    const auto run = [](Preview& preview, const PreviewInput& input, int ticks) {
        PreviewFrame frame;
        for (int i = 0; i < ticks; ++i) {
            preview.tick(input, frame);
        }
        return frame;
    };
    {
        Preview preview(countingHues());
        run(preview, openPanel(4), 2);
        preview.restart();
        // Two ticks brought the phase to 4, so 6 shows that it went on. A reset phase would give
        // entry 2.
        EXPECT_EQ(run(preview, openPanel(4), 1).colourOf(1052), kColourWheel[6]);
    }
    {
        // The twinkle's pick counter runs on; its lit keys go dark.
        Preview preview(countingHues());
        const PreviewInput twinkle = openPanel(10, kRight, false, kWhite);
        EXPECT_EQ(run(preview, twinkle, 1).colourOf(1086), grey(235));
        preview.restart();
        const PreviewFrame frame = run(preview, twinkle, 1);
        // Without the restart this key would have faded to 215. Key 1029 is the first pick of a
        // second tick, which shows that the pick counter was kept although the layer was emptied.
        EXPECT_EQ(frame.colourOf(1086), kBlack);
        EXPECT_EQ(frame.colourOf(1029), grey(235));
    }
    {
        // The corner ripple starts again.
        Preview preview(countingHues());
        const PreviewInput ripple = openPanel(16, kRight, false, kWhite);
        EXPECT_EQ(run(preview, ripple, 2).colourOf(1029), grey(235));
        preview.restart();
        // Black is what this key shows on the first tick of a fresh ripple. A ripple that went on
        // would have it at 215.
        EXPECT_EQ(run(preview, ripple, 1).colourOf(1029), kBlack);
    }
    {
        // The typing starts over from its first row; its struck keys fade on.
        Preview preview(countingHues());
        const PreviewInput typing = openPanel(14, kRight, false, kWhite);
        EXPECT_EQ(run(preview, typing, 2).colourOf(1010), grey(225));
        preview.restart();
        const PreviewFrame frame = run(preview, typing, 1);
        // Key 1010 belongs to the second row and fades from 225 to 195, so its layer survived. Key
        // 1118 belongs to the first row; back at full strength, it shows that the script began
        // again.
        EXPECT_EQ(frame.colourOf(1010), grey(195));
        EXPECT_EQ(frame.colourOf(1118), grey(225));
    }
    {
        // The centre ripple goes on where it was.
        Preview preview(countingHues());
        const PreviewInput ripple = openPanel(13, kRight, false, kWhite);
        run(preview, ripple, 2);
        preview.restart();
        // The ripple reaches this key on its third tick. Two ticks before the restart and one
        // after it add up to that; a ripple that started over would leave the key dark.
        EXPECT_EQ(run(preview, ripple, 1).colourOf(1078), grey(235));
    }
}

TEST(PreviewGuard, AHueSourceThatTicksAgainFindsThePreviewBusy) {
    // The hue source needs the preview, which does not exist until the source has been handed to
    // it. The pointer closes that circle and must be set before the first tick, because the source
    // uses it without a check.
    Preview* self = nullptr;
    PreviewFrame inner;
    // Set to the opposite of the expected value, so that the check below proves that the nested
    // call wrote to its frame.
    inner.unchanged = false;
    Preview preview([&]() -> std::uint8_t {
        self->tick(openPanel(4), inner);
        return 7;
    });
    self = &preview;
    PreviewFrame outer;
    preview.tick(openPanel(10, kRight, true), outer);
    EXPECT_TRUE(inner.unchanged);
    EXPECT_TRUE(inner.painted.none());
    EXPECT_FALSE(outer.unchanged);
    // The outer tick finishes its work after the refused calls: its first pick is lit with the hue
    // 7 that the source returned.
    EXPECT_EQ(outer.colourOf(1086), hueAt(7, 235));
}

TEST(PreviewHues, TheDefaultSourceCoversZeroTo254) {
    HueSource hues = defaultHueSource();
    int lowest = 255;
    int highest = -1;
    // The 255 possible hues get about 78 draws each on average, so missing the lowest or the
    // highest by chance is practically excluded. A hue of 255 would fail the test.
    for (int i = 0; i < 20000; ++i) {
        const int hue = hues();
        lowest = std::min(lowest, hue);
        highest = std::max(highest, hue);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 254);
}

// The typing script (white, single colour) over its whole cycle. Rows are
// struck on ticks 1–20, pairs on ticks 21–51; key 1066, last struck on tick
// 49, has faded out on tick 75, so tick 76 moves on and tick 77 seeds the
// ripple at key 1053, which lights on tick 78 and reaches key 1083 fourteen
// ticks later. Once 1083 has faded (tick 118) the rows start again.
TEST_F(PreviewTick, TypingStrikesRowsThenPairsThenRipplesAndStartsOver) {
    const PreviewInput typing = openPanel(14, kRight, false, kWhite);
    // An empty frame at index 0 makes the index equal to the tick number. The frames are copied
    // because the fixture reuses its own.
    std::vector<PreviewFrame> frames(1);
    for (int t = 1; t <= 120; ++t) {
        tick(typing);
        frames.push_back(frame_);
    }
    // The result is an optional, so a check against grey(0) demands a key painted black and fails
    // for one that was not painted.
    const auto level = [&frames](int t, int id) { return frames.at(t).colourOf(id); };

    EXPECT_EQ(level(20, 1080), grey(225));  // the last row
    // Key 1038 was struck with its row on tick 19 and has faded once. The first pair strikes it
    // again on tick 21, which lifts it back to 225 in the middle of its fade.
    EXPECT_EQ(level(20, 1038), grey(195));
    EXPECT_EQ(level(21, 1038), grey(225));  // the first pair
    EXPECT_EQ(level(51, 1053), grey(225));  // the last pair

    // A struck key needs 26 ticks from 225 to 0: eleven larger steps bring it to 15, and fifteen
    // steps of 1 finish it. Struck on tick 49, this key is at 1 on tick 74 and dark on tick 75.
    EXPECT_EQ(level(74, 1066), grey(1));
    EXPECT_EQ(level(75, 1066), grey(0));
    EXPECT_EQ(level(76, 1053), grey(1));
    EXPECT_EQ(level(77, 1053), grey(0));
    EXPECT_EQ(level(78, 1053), grey(225));
    EXPECT_EQ(level(79, 1053), grey(195));
    // The four keys next to the centre light together one tick later, as the first ring of the
    // diamond.
    for (int id : {1067, 1039, 1052, 1054}) {
        EXPECT_EQ(level(78, id), grey(0)) << id;
        EXPECT_EQ(level(79, id), grey(225)) << id;
    }
    EXPECT_EQ(level(89, 1022), grey(225));

    EXPECT_EQ(level(91, 1083), grey(0));
    // The same fade of 26 ticks applies to the ripple, so lighting on tick 92 means dark on tick
    // 118.
    EXPECT_EQ(level(92, 1083), grey(225));
    EXPECT_EQ(level(117, 1083), grey(1));
    EXPECT_EQ(level(118, 1083), grey(0));
    EXPECT_EQ(level(119, 1022), grey(0));
    EXPECT_EQ(level(120, 1022), grey(225));
    EXPECT_EQ(level(120, 1118), grey(225));
}

// ------------------------------------------------- painters, tick by tick

struct PainterCase {
    std::string name;
    PreviewInput input;
    int key;
    std::vector<Colour> ticks;  // the key's colour on ticks 1, 2, 3, …
};

// GoogleTest finds this function by the argument's type and prints the case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const PainterCase& c, std::ostream* os) {
    *os << c.name;
}

class PreviewPainters : public ::testing::TestWithParam<PainterCase> {};

TEST_P(PreviewPainters, PaintTheKeyTickByTick) {
    const PainterCase& c = GetParam();
    // A new preview for each case makes tick 1 a true start, with phases at their first value and
    // hues counted from 1.
    Preview preview(countingHues());
    PreviewFrame frame;
    for (std::size_t t = 0; t < c.ticks.size(); ++t) {
        preview.tick(c.input, frame);
        EXPECT_EQ(frame.colourOf(c.key).value_or(kUnpainted), c.ticks[t]) << "tick " << t + 1;
    }
}

// Expected entries are written already wrapped to 0 to 191. Running left, the bands step from 0
// back to 183; column 1 adds 9, giving 192 and so W[0], and a tick later 174 + 9 = 183.
const Colour* const W = kColourWheel.data();

// Used for the effects built on fading layers, where the expected values are plain levels, or hues
// when multiColour is set.
PreviewInput white(int effect, bool multiColour = false) {
    return openPanel(effect, kRight, multiColour, kWhite);
}

// Keys by grid cell: 1082 (row 4, column 0), 1029 (1, 1), 1022 (0, 2),
// 1043 (1, 14–15), 1107 (1, 22), 1083 (5, 0), 1086 (5, 9–10), 1078 (4, 9);
// by spiral position: 1093 (0), 1014 (10), 1026 (5), 1076 (63), 1113 (105);
// 1052 is ring 0, 1107 ring 11.
INSTANTIATE_TEST_SUITE_P(
    PreviewFirstTicks, PreviewPainters,
    ::testing::Values(
        // Code 1: bands 9 apart per column, or a wave 7 apart.
        PainterCase{"bands_column1", openPanel(1, kRight, true), 1029, {W[18], W[27], W[36]}},
        PainterCase{"bands_wide_key", openPanel(1, kRight, true), 1043, {W[144], W[153], W[162]}},
        PainterCase{"bands_column22", openPanel(1, kRight, true), 1107, {W[15], W[24], W[33]}},
        PainterCase{"bands_left", openPanel(1, kLeft, true), 1029, {W[0], W[183], W[174]}},
        PainterCase{"bands_other_direction_is_right", openPanel(1, 5, true), 1029, {W[18]}},
        PainterCase{"wave_column0", openPanel(1), 1082, {effectAt(42), effectAt(69), effectAt(99)}},
        PainterCase{
            "wave_column22", openPanel(1), 1107, {effectAt(146), effectAt(109), effectAt(77)}},
        // Code 2: bands 5 apart, or a pulse trailing along the columns.
        PainterCase{"pulse_bands", openPanel(2, kRight, true), 1082, {W[4], W[8], W[12]}},
        PainterCase{
            "pulse_bands_column22", openPanel(2, kRight, true), 1107, {W[114], W[118], W[122]}},
        PainterCase{"pulse_bands_left", openPanel(2, kLeft, true), 1082, {W[188], W[184], W[180]}},
        PainterCase{"pulse_up", openPanel(2), 1082, {effectAt(94), effectAt(182), effectAt(248)}},
        PainterCase{
            "pulse_up_column2", openPanel(2), 1022, {effectAt(234), effectAt(206), effectAt(182)}},
        PainterCase{"pulse_up_wraps",
                    openPanel(2),
                    1107,
                    {effectAt(0), effectAt(0), effectAt(0), effectAt(14)}},
        PainterCase{
            "pulse_down", openPanel(2, kLeft), 1082, {effectAt(0), effectAt(14), effectAt(61)}},
        PainterCase{"pulse_down_column22",
                    openPanel(2, kLeft),
                    1107,
                    {effectAt(248), effectAt(220), effectAt(194)}},
        // Code 3: along the spiral.
        PainterCase{"spiral_bands_first", openPanel(3, kRight, true), 1093, {W[4], W[8], W[12]}},
        PainterCase{
            "spiral_bands_last", openPanel(3, kRight, true), 1113, {W[145], W[149], W[153]}},
        PainterCase{"spiral_wave_left",
                    openPanel(3, kLeft),
                    1093,
                    {effectAt(30), effectAt(42), effectAt(57)}},
        PainterCase{"spiral_wave_left_key10",
                    openPanel(3, kLeft),
                    1014,
                    {effectAt(248), effectAt(220), effectAt(194)}},
        // Code 4: one colour round the wheel.
        PainterCase{"wheel_right", openPanel(4), 1174, {W[2], W[4], W[6]}},
        PainterCase{"wheel_left", openPanel(4, kLeft), 1022, {W[190], W[188]}},
        // Code 5: breathing.
        PainterCase{"breath", openPanel(5), 1052, {effectAt(4), effectAt(6), effectAt(8)}},
        PainterCase{"breath_backwards", openPanel(5, kLeft), 1052, {effectAt(3), effectAt(5)}},
        PainterCase{"breath_columns",
                    openPanel(5, kRight, true),
                    1107,
                    {scaleColour(W[154], 4), scaleColour(W[154], 6)}},
        // Code 6: still.
        PainterCase{"still_effect_colour", openPanel(6), 1052, {kEffect, kEffect}},
        PainterCase{"still_columns", openPanel(6, kRight, true), 1029, {W[9], W[9]}},
        // Code 11: hues 33 apart along the spiral, 3 more each tick.
        PainterCase{"cycle_first_key", openPanel(11), 1093, {W[36], W[39], W[42]}},
        PainterCase{"cycle_wrapped_start", openPanel(11), 1026, {W[9], W[12]}},
        PainterCase{"cycle_start_192", openPanel(11), 1076, {W[0], W[3], W[6]}},
        // Code 12: a band per row.
        PainterCase{"rows_top", openPanel(12), 1022, {W[3], W[6], W[9]}},
        PainterCase{"rows_bottom", openPanel(12), 1083, {W[163], W[166], W[169]}},
        PainterCase{"rows_down", openPanel(12, kLeft), 1083, {W[157], W[154]}},
        // Code 13: the ripple rises from below the space bar.
        PainterCase{
            "ripple_space_bar", white(13), 1086, {grey(0), grey(235), grey(235), grey(215)}},
        PainterCase{"ripple_row_above", white(13), 1078, {grey(0), grey(0), grey(235), grey(215)}},
        PainterCase{"ripple_starts_again_at_the_top",
                    white(13),
                    1037,
                    {grey(0), grey(0), grey(0), grey(0), grey(0), grey(235), grey(215), grey(235)}},
        PainterCase{
            "ripple_hues_space_bar", white(13, true), 1086, {kBlack, hueAt(1, 235), hueAt(3, 235)}},
        PainterCase{
            "ripple_hues_row_above", white(13, true), 1078, {kBlack, kBlack, hueAt(2, 235)}},
        // Code 14: the first rows of typing.
        PainterCase{"typing_first_row", white(14), 1022, {grey(225), grey(195), grey(165)}},
        PainterCase{"typing_second_row", white(14), 1010, {grey(0), grey(225), grey(195)}},
        PainterCase{
            "typing_struck_again", white(14), 1118, {grey(225), grey(195), grey(165), grey(225)}},
        PainterCase{"typing_hues_first", white(14, true), 1022, {hueAt(12, 225), hueAt(12, 195)}},
        PainterCase{"typing_hues_second", white(14, true), 1118, {hueAt(23, 225)}},
        PainterCase{"typing_hues_next_row", white(14, true), 1119, {kBlack, hueAt(46, 225)}},
        // Code 15: rain from columns 10, 13, 16, then 3, 6, 9; the hidden
        // seed below column 9 rises from the space bar.
        PainterCase{"rain_drop", white(15), 1023, {grey(235), grey(215), grey(195)}},
        PainterCase{"rain_drop_row1", white(15), 1038, {grey(0), grey(235), grey(215)}},
        PainterCase{"rain_second_drops", white(15), 1015, {grey(0), grey(235), grey(215)}},
        PainterCase{"rain_third_drops", white(15), 1022, {grey(0), grey(0), grey(235)}},
        PainterCase{"rain_rising", white(15), 1086, {grey(0), grey(235), grey(215)}},
        PainterCase{"rain_rising_row4", white(15), 1078, {grey(0), grey(0), grey(235)}},
        // Code 16: the ripple from the top left corner.
        PainterCase{"corner_ripple", white(16), 1029, {grey(0), grey(235), grey(215)}},
        PainterCase{"corner_ripple_top", white(16), 1022, {grey(0), grey(235), grey(215)}},
        PainterCase{"corner_ripple_second_ring", white(16), 1056, {grey(0), grey(0), grey(235)}},
        PainterCase{
            "corner_ripple_second_ring_top", white(16), 1010, {grey(0), grey(0), grey(235)}},
        // Code 18: rings round 1052; backwards the phase goes 192, 190, 188.
        PainterCase{"rings_centre", openPanel(18), 1052, {W[23], W[25], W[27]}},
        PainterCase{"rings_outer", openPanel(18), 1107, {W[62], W[64], W[66]}},
        PainterCase{"rings_converge_centre", openPanel(18, kLeft), 1052, {W[21], W[19], W[17]}},
        PainterCase{"rings_converge_outer", openPanel(18, kLeft), 1107, {W[60], W[58], W[56]}}),
    [](const ::testing::TestParamInfo<PainterCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tavrinex::lighting
