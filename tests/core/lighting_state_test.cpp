// The lighting model's reading of what the keyboard reports: the offered
// effects and the profile settings record.
#include "lighting/lighting_state.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace tavrinex::lighting {
namespace {

// The list drops zero slots and closes the gaps, so positions 0, 1 and 2 stand for slots 2, 4 and
// 31. codeAt turns a position into a code and positionOf goes back again: code 1 sits at position
// 1.
TEST(EffectList, NumbersOfferedEffectsInSlotOrderSkippingEmptySlots) {
    std::array<std::uint8_t, kEffectSlots> slots{};
    slots[2] = 5;
    slots[4] = 1;
    slots[31] = 20;
    EffectList list;
    list.setSlots(slots);
    EXPECT_EQ(list.size(), 3);
    EXPECT_EQ(list.codeAt(0), 5);
    EXPECT_EQ(list.codeAt(1), 1);
    EXPECT_EQ(list.codeAt(2), 20);
    // Position 3 is one past the last effect. Both it and -1 give 0, the value of an empty slot,
    // so a caller can test the result instead of checking the position first.
    EXPECT_EQ(list.codeAt(3), 0);
    EXPECT_EQ(list.codeAt(-1), 0);
    EXPECT_EQ(list.positionOf(1), 1);
    EXPECT_EQ(list.positionOf(13), -1);
    EXPECT_EQ(list.positionOf(0), -1);  // an empty slot is no effect

    list.clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_FALSE(list.offers(5));
}

// One row of the decoding test: fill writes into a zeroed record and check reads the state decoded
// from it. The name also becomes part of the test's name, so two rows must not share one.
struct RecordCase {
    const char* name;
    std::function<void(std::array<std::uint8_t, kProfileRecordSize>&)> fill;
    std::function<void(const LightingState&)> check;
};

class ProfileRecordDecoding : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ProfileRecordDecoding, Decodes) {
    std::array<std::uint8_t, kProfileRecordSize> bytes{};
    GetParam().fill(bytes);
    LightingState state;
    state.altMultiColour = 7;  // marks "not taken"
    state.trigger = 7;
    // The decoder updates the state it is given, so a flag it declines keeps the 7 set above. As 7
    // is neither 0 nor 1, a declined flag cannot be confused with a decoded one.
    decodeProfileRecord(bytes, state);
    GetParam().check(state);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ProfileRecordDecoding,
    ::testing::Values(RecordCase{"plain",
                                 [](auto& b) {
                                     // Assigning this list replaces the whole array: bytes 0 to 7
                                     // take the values and the rest become 0. Bytes 15 and 17
                                     // therefore have to be set afterwards.
                                     b = {13, 4, 2, 0xFF, 1, 0x11, 0x22, 0x33};
                                     b[15] = 2;
                                     b[17] = 3;
                                 },
                                 [](const LightingState& s) {
                                     EXPECT_EQ(s.effect, 13);
                                     EXPECT_EQ(s.brightness, 4);
                                     EXPECT_EQ(s.speed, 2);
                                     EXPECT_EQ(s.direction, 0xFF);
                                     EXPECT_TRUE(s.multiColour);
                                     EXPECT_EQ(s.effectColour, makeColour(0x11, 0x22, 0x33));
                                     EXPECT_EQ(s.reportRate, 2);
                                     EXPECT_EQ(s.colourChoice, 3);
                                 }},
                      RecordCase{"out of range values",
                                 [](auto& b) {
                                     b[3] = 0x7F;
                                     b[4] = 0x80;
                                     b[15] = 9;
                                     b[17] = 9;
                                 },
                                 [](const LightingState& s) {
                                     EXPECT_EQ(s.direction, 0x7F);  // kept as read
                                     EXPECT_TRUE(s.multiColour);    // any non-zero byte
                                     // The byte 9 is out of range for both fields but ends
                                     // differently: reportRate becomes 3, while colourChoice falls
                                     // back to 0.
                                     EXPECT_EQ(s.reportRate, 3);
                                     EXPECT_EQ(s.colourChoice, 0);
                                 }},
                      RecordCase{"alternative multi-colour only for effect 7",
                                 [](auto& b) {
                                     b[0] = 7;
                                     b[18] = 1;
                                     b[19] = 1;
                                 },
                                 [](const LightingState& s) {
                                     EXPECT_EQ(s.altMultiColour, 1);
                                     EXPECT_EQ(s.trigger, 1);
                                 }},
                      RecordCase{"flags other than 0 and 1 are not taken",
                                 [](auto& b) {
                                     // Two separate reasons leave the fields at 7. Byte 18 holds a
                                     // valid 1, but effect 8 does not carry that flag; byte 19
                                     // holds 2, which is no flag value.
                                     b[0] = 8;
                                     b[18] = 1;
                                     b[19] = 2;
                                 },
                                 [](const LightingState& s) {
                                     EXPECT_EQ(s.altMultiColour, 7);
                                     EXPECT_EQ(s.trigger, 7);
                                 }},
                      RecordCase{"second and third colours",
                                 [](auto& b) {
                                     b[25] = 1;
                                     b[26] = 2;
                                     b[27] = 3;
                                     // The second colour takes bytes 25 to 27 with its flag here,
                                     // where 9 counts as set. The third starts at byte 30, and its
                                     // flag reads false because its byte stays 0.
                                     b[28] = 9;
                                     b[30] = 4;
                                     b[31] = 5;
                                     b[32] = 6;
                                 },
                                 [](const LightingState& s) {
                                     EXPECT_EQ(s.secondColour, makeColour(1, 2, 3));
                                     EXPECT_TRUE(s.secondMultiColour);
                                     EXPECT_EQ(s.thirdColour, makeColour(4, 5, 6));
                                     EXPECT_FALSE(s.thirdMultiColour);
                                 }}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "out of range
        // values" becomes "out_of_range_values". Names must still differ after the replacement.
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST(KeyColourTable, HoldsLedsZeroTo125OfEachProfileOnly) {
    KeyColourTable table;
    table.setColour(1, 125, makeColour(1, 2, 3));
    table.setColour(1, 255, makeColour(9, 9, 9));  // the key without a light
    // With profiles stored one after another, an unchecked LED -1 of profile 2 would land on LED
    // 125 of profile 1 and replace the colour checked next.
    table.setColour(2, -1, makeColour(9, 9, 9));
    EXPECT_EQ(table.colourAt(1, 125), makeColour(1, 2, 3));
    EXPECT_EQ(table.colourAt(0, 125), kBlack);
    EXPECT_EQ(table.colourAt(1, 255), kBlack);
    const auto bytes = table.profileBytes(1);
    // LED 125 starts at byte 125 * 3 = 375, so its three components fill bytes 375 to 377.
    EXPECT_EQ(bytes[375], 1);
    EXPECT_EQ(bytes[377], 3);
    // Counting over all profiles catches a refused write that landed elsewhere. Only the
    // components 1, 2 and 3 may remain; a stray 9, 9, 9 would raise the count.
    int nonZero = 0;
    for (int p = 0; p < kProfileCount; ++p) {
        for (std::uint8_t b : table.profileBytes(p)) {
            nonZero += b != 0;
        }
    }
    EXPECT_EQ(nonZero, 3);
}

}  // namespace
}  // namespace tavrinex::lighting
