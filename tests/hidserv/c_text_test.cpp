#include "hidserv/c_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace tavrinex::hidserv {
namespace {

TEST(CTextTest, CopiesWhatFitsAndAlwaysEndsWithNul) {
    struct Case {
        const char* text;
        std::uint32_t capacity;
        std::string expected;  // the buffer's text; "" also when nothing may be written
        std::size_t copied;
    };
    const Case cases[] = {
        {"/dev/hidraw3", 16, "/dev/hidraw3", 12},
        {"/dev/hidraw3", 13, "/dev/hidraw3", 12},  // exactly room for the NUL
        {"/dev/hidraw3", 12, "/dev/hidraw", 11},   // one short: cut, still ended
        {"/dev/hidraw3", 1, "", 0},
        {"", 8, "", 0},
    };
    for (const Case& c : cases) {
        std::array<char, 20> buffer;
        buffer.fill('#');
        EXPECT_EQ(copyCText(c.text, buffer.data(), c.capacity), c.copied) << c.text << c.capacity;
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.capacity;
        // Nothing past the capacity is touched.
        EXPECT_EQ(buffer[c.capacity], '#') << c.capacity;
    }
    std::array<char, 4> untouched{'#', '#', '#', '#'};
    EXPECT_EQ(copyCText("abc", untouched.data(), 0), 0u);
    EXPECT_EQ(untouched[0], '#');
    EXPECT_EQ(copyCText("abc", nullptr, 8), 0u);
}

}  // namespace
}  // namespace tavrinex::hidserv
