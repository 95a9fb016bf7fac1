#include "platform/text_format.h"

#include <gtest/gtest.h>

namespace tavrinex::platform {
namespace {

struct IntegerCase {
    const char* format;
    long long value;
    const char* expected;
};

TEST(TextFormat, FillsTheIntegerIntoTheFirstPercentD) {
    const IntegerCase cases[] = {
        {"Unknown key (%d)", 100, "Unknown key (100)"},
        {"%d%d", 7, "7%d"},            // only the first is filled
        {"%s%n%x %d", 5, "%s%n%x 5"},  // everything else stays as written
        {"100%% sure: %d", -3, "100% sure: -3"},
        {"%%d is not a conversion", 1, "%d is not a conversion"},
        {"no conversion", 1, "no conversion"},
        {"ends with %", 1, "ends with %"},
        {"%5d %ld %i", 9, "%5d %ld %i"},  // only the plain %d is recognised
        {"", 1, ""},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(formatText(c.format, c.value), c.expected) << c.format;
    }
}

TEST(TextFormat, FillsTheTextIntoTheFirstPercentS) {
    EXPECT_EQ(formatText("The file %s is damaged.", "/home/u/a%d.fwc"),
              "The file /home/u/a%d.fwc is damaged.");
    // A language text holding hostile sequences is printed literally.
    EXPECT_EQ(formatText("%s%n%x%s%p%.999999f", "x"), "x%n%x%s%p%.999999f");
    EXPECT_EQ(formatText("%d only", "x"), "%d only");
}

}  // namespace
}  // namespace tavrinex::platform
