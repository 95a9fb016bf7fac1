// Profile files from outside: every file the layout rules allow is read
// whole and loads completely; every single field outside its range, a cut
// file and one with anything after its declared end are refused before any
// of it is used.
#include "model/image_file_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "model/image_file.h"
#include "model/key_function.h"
#include "model/little_endian.h"
#include "support/temp_folder.h"

namespace tavrinex::model {
namespace {

using tavrinex::testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

// Every key code the tables know (what a valid file may name).
std::vector<KeyCode> knownKeys() {
    // Code 0 means no key and also passes the check, so the count starts at 1 and callers add 0
    // themselves. The counter is wider than 16 bits, because one of 16 bits would wrap after
    // 0xFFFF and never end the loop.
    std::vector<KeyCode> keys;
    for (unsigned code = 1; code <= 0xFFFF; ++code) {
        if (isKnownKeyCodeOrNone(static_cast<KeyCode>(code))) {
            keys.push_back(static_cast<KeyCode>(code));
        }
    }
    return keys;
}

// Takes the file size and the checksum from the bytes as they stand, so it has to run after the
// last change to them. It leaves bytes 20 to 29 alone, which lets a test put a wrong value there
// and still get a matching checksum.
void setHeader(Bytes& bytes, std::size_t macros, std::uint32_t strings, std::uint8_t flag) {
    putU16(bytes, 0, kImageMagic);
    putU16(bytes, 2, 32);
    putU16(bytes, 4, 3);
    putU16(bytes, 6, 1);
    putU32(bytes, 8, static_cast<std::uint32_t>(bytes.size()));
    putU16(bytes, 12, kRecordCount);
    putU16(bytes, 14, static_cast<std::uint16_t>(macros));
    putU32(bytes, 16, strings);
    bytes[30] = flag;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 31; ++i) {
        sum += bytes[i];
    }
    // The checksum is the low eight bits of the sum of bytes 0 to 30: a sum of 0x1A3 is stored as
    // 0xA3.
    bytes[31] = static_cast<std::uint8_t>(sum);
}

// A file built from the layout rules alone, not by the program's encoder:
// any record of any type in any used slot with a value in its range, macros
// with any name, repeat count, mark, unique id and event list, strings at
// any even offset of an area that may hold more than the strings.
Bytes randomValidFile(std::mt19937& random, const std::vector<KeyCode>& keys) {
    // Gives 0 to below - 1. The argument must not be 0: the subtraction would wrap to 0xFFFFFFFF,
    // and the result would index past an empty list.
    const auto pick = [&](std::uint32_t below) {
        return std::uniform_int_distribution<std::uint32_t>(0, below - 1)(random);
    };
    const std::size_t macros = pick(8) == 0 ? kMaxMacros : pick(4);
    // String area: strings with terminators, random padding between.
    Bytes area;
    std::vector<std::uint32_t> starts;
    for (std::uint32_t n = pick(6); n > 0; --n) {
        // Padding goes in as two bytes, and so do the units and terminators, so the starts stay
        // even.
        if (pick(2) == 0) {
            area.push_back(static_cast<std::uint8_t>(pick(256)));
            area.push_back(static_cast<std::uint8_t>(pick(256)));
        }
        starts.push_back(static_cast<std::uint32_t>(area.size()));
        for (std::uint32_t c = pick(40); c > 0; --c) {
            const std::uint32_t unit = 1 + pick(0xFFFF);
            area.push_back(static_cast<std::uint8_t>(unit));
            area.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        area.push_back(0);
        area.push_back(0);
    }
    if (pick(3) == 0) {
        area.push_back(static_cast<std::uint8_t>(pick(256)));  // an odd tail nobody points at
    }
    Bytes bytes(kHeaderBlockSize + macros * kMacroRecordSize + area.size(), 0);
    ConfigImage empty;
    buildEmptyHeaderBlock(empty);
    // Bytes 32 onwards, with the identity and the default records, come from the empty header
    // block; the first 32 are left for setHeader at the end.
    std::copy(empty.head.begin() + 32, empty.head.end(), bytes.begin() + 32);
    for (std::size_t i = 0; i < 3 * kRecordsPerProfile; ++i) {
        if (pick(4) != 0) {
            continue;  // most records stay as they are
        }
        const std::size_t at = kRecordsOffset + i * kKeyFunctionRecordSize;
        std::uint32_t type = pick(9);
        if ((type == 3 || type == 6) && starts.empty()) {
            type = 0;
        }
        std::uint32_t value = 0;
        switch (type) {
            case 0:
            case 1:
            case 5:
                value = static_cast<std::uint32_t>(random());  // means nothing, never sent
                break;
            case 2:
                value = pick(10) == 0 ? 0 : keys[pick(static_cast<std::uint32_t>(keys.size()))];
                break;
            case 3:
            case 6:
                // The added 0 or 1 covers odd values as well: a start of 6 may be written as 7,
                // and the file must still be accepted.
                value = starts[pick(static_cast<std::uint32_t>(starts.size()))] + pick(2);
                break;
            case 4:
                // 0 to 256; the refusal test below starts at 257. In the same way types 7 and 8
                // stop at 17 and 255 here and are refused at 18 and 256.
                value = pick(257);
                break;
            case 7:
                value = pick(18);
                break;
            case 8:
                value = pick(256);
                break;
        }
        // This field holds either a number up to 255 or the code of a G-key, so 256, which is
        // neither, is refused below.
        const std::uint16_t extra = pick(2) == 0
                                        ? static_cast<std::uint16_t>(pick(256))
                                        : gKeyCode(pick(static_cast<std::uint32_t>(kGKeySlots)));
        putU16(bytes, at, static_cast<std::uint16_t>(type));
        putU16(bytes, at + 2, extra);
        putU32(bytes, at + 4, value);
        putU32(bytes, at + 8, pick(2));
    }
    // Shuffling the numbers 1 to kMaxMacros and giving each macro the one at its own index keeps
    // the ids apart without a search. An id of 0 may occur more than once.
    std::vector<std::uint16_t> ids(kMaxMacros);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        ids[i] = static_cast<std::uint16_t>(i + 1);
    }
    std::shuffle(ids.begin(), ids.end(), random);
    for (std::size_t m = 0; m < macros; ++m) {
        const std::span<std::uint8_t> macro(bytes.data() + kHeaderBlockSize + m * kMacroRecordSize,
                                            kMacroRecordSize);
        // At most 249 units, so the terminator fits in the 250 units of the name field: with
        // length 249 it is the last one.
        const std::uint32_t nameLength = pick(250);
        for (std::size_t u = 0; u < 250; ++u) {
            // Whatever follows the terminator is not the name.
            const std::uint32_t unit = u < nameLength    ? 1 + pick(0xFFFF)
                                       : u == nameLength ? 0
                                                         : pick(0x10000);
            putU16(macro, 2 * u, static_cast<std::uint16_t>(unit));
        }
        // Bytes 501, 504, 505, 510 and 511 are not written here and keep the 0 the vector began
        // with; the refusal test sets three of them and expects an error.
        macro[500] = static_cast<std::uint8_t>(pick(256));
        putU16(macro, 502, static_cast<std::uint16_t>(pick(2)));
        putU16(macro, 506, pick(10) == 0 ? 0 : ids[m]);
        const std::uint32_t events = pick(6) == 0 ? kMaxMacroEvents : pick(20);
        putU16(macro, 508, static_cast<std::uint16_t>(events));
        for (std::size_t e = 0; e < events; ++e) {
            const std::size_t at = 512 + e * kMacroEventSize;
            putU32(macro, at, static_cast<std::uint32_t>(random()));
            putU16(macro, at + 4,
                   pick(10) == 0 ? 0 : keys[pick(static_cast<std::uint32_t>(keys.size()))]);
            putU16(macro, at + 6, static_cast<std::uint16_t>(pick(2)));
        }
    }
    std::copy(area.begin(), area.end(), bytes.end() - static_cast<std::ptrdiff_t>(area.size()));
    setHeader(bytes, macros, static_cast<std::uint32_t>(area.size()),
              static_cast<std::uint8_t>(pick(2)));
    return bytes;
}

class ImageFileCheck : public ::testing::Test {
  protected:
    // Calls that leave the name out all write p.fwc, so each file has to be read before the next
    // is written. The string takes the bytes by range, so zeros inside do not cut it short.
    std::filesystem::path write(const Bytes& bytes, const std::string& name = "p.fwc") {
        return folder_.write(name, std::string(bytes.begin(), bytes.end()));
    }
    TempFolder folder_;
};

TEST_F(ImageFileCheck, EveryFileTheLayoutAllowsIsReadWholeAndLoadsCompletely) {
    const std::vector<KeyCode> keys = knownKeys();
    ASSERT_GT(keys.size(), 100u);
    // The fixed seed gives the same files on every run with the same standard library, so the
    // round number in a failure message is enough to find the file again.
    std::mt19937 random(20240613);
    for (int round = 0; round < 40; ++round) {
        const Bytes bytes = randomValidFile(random, keys);
        const ImageFileRead read = readImageFile(write(bytes));
        ASSERT_TRUE(read.ok()) << "round " << round << ": " << read.detail;
        EXPECT_EQ(read.bytes, bytes);
        ConfigImage image;
        EXPECT_EQ(loadImageBytes(read.bytes, image), 1) << "round " << round;
    }
}

// What the program itself makes of any keyboard entry is a key a file may
// carry: a backup of whatever the keyboard holds restores.
TEST_F(ImageFileCheck, EveryKeyTheKeyboardCanNameIsAcceptedInAFile) {
    // All 8 * 256 * 256 = 524288 combinations are tried; any without a key of its own must still
    // come out as 0 or a known code.
    for (unsigned kind = 0; kind < 8; ++kind) {
        for (unsigned sub = 0; sub < 256; ++sub) {
            for (unsigned code = 0; code < 256; ++code) {
                const KeyCode key = keyCodeFromAction({static_cast<std::uint8_t>(kind),
                                                       static_cast<std::uint8_t>(sub),
                                                       static_cast<std::uint8_t>(code)});
                ASSERT_TRUE(isKnownKeyCodeOrNone(key)) << kind << " " << sub << " " << code;
            }
        }
    }
}

// One valid file, then each field of it set just outside what its rule
// allows: every one is refused as a damaged body, naming the field.
TEST_F(ImageFileCheck, EverySingleFieldOutsideItsRangeIsRefused) {
    // Records 1 (launch program) and 2 (text block) with strings, two macros.
    Bytes base(kHeaderBlockSize + 2 * kMacroRecordSize + 8, 0);
    ConfigImage empty;
    buildEmptyHeaderBlock(empty);
    std::copy(empty.head.begin() + 32, empty.head.end(), base.begin() + 32);
    const auto record = [](std::size_t i) { return kRecordsOffset + i * kKeyFunctionRecordSize; };
    putU16(base, record(1), 3);
    putU32(base, record(1) + 4, 0);
    putU16(base, record(2), 6);
    putU32(base, record(2) + 4, 4);
    const std::size_t areaAt = kHeaderBlockSize + 2 * kMacroRecordSize;
    // The eight-byte area holds "a" at offset 0 and "b" at offset 4, each followed by zeros.
    // Offset 8 is therefore the first one outside, and putting a character at byte 6 makes the
    // second string run to the end with no terminator.
    base[areaAt] = 'a';
    base[areaAt + 4] = 'b';
    const std::size_t macro1 = kHeaderBlockSize;
    const std::size_t macro2 = kHeaderBlockSize + kMacroRecordSize;
    for (const std::size_t m : {macro1, macro2}) {
        base[m] = 'm';
        base[m + 500] = 1;
        putU16(base, m + 506, m == macro1 ? 1 : 2);
        putU16(base, m + 508, 1);
        putU16(base, m + 512 + 4, 0x01E);  // A, pressed
    }
    setHeader(base, 2, 8, 0);
    ASSERT_TRUE(readImageFile(write(base)).ok());

    // The detail must contain the text in named, which shows that the intended rule refused the
    // file and not some other check that happened to fail.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        const char* named;  // in the detail
    };
    const Case cases[] = {
        {"reserved header byte", [](Bytes& b) { b[24] = 1; }, "header byte 24"},
        {"device identity", [](Bytes& b) { b[48] ^= 1; }, "device identity"},
        {"record type 9", [&](Bytes& b) { putU16(b, record(5), 9); }, "record 5"},
        {"extra 256", [&](Bytes& b) { putU16(b, record(5) + 2, 256); }, "neither a repeat"},
        {"colour flag 2", [&](Bytes& b) { putU32(b, record(5) + 8, 2); }, "colour flag"},
        {"reserved", [&](Bytes& b) { b[record(5) + 15] = 1; }, "reserved field"},
        {"remap to no key",
         [&](Bytes& b) {
             putU16(b, record(5), 2);
             putU32(b, record(5) + 4, 0x0FFF);
         },
         "key code 0xFFF"},
        {"remap above 16 bits",
         [&](Bytes& b) {
             putU16(b, record(5), 2);
             // The low 16 bits are 0x001E, a valid key, so a check made after narrowing the value
             // to 16 bits would let this through.
             putU32(b, record(5) + 4, 0x1001E);
         },
         "is not a key"},
        {"macro 257",
         [&](Bytes& b) {
             putU16(b, record(5), 4);
             putU32(b, record(5) + 4, 257);
         },
         "macro 257"},
        {"media 18",
         [&](Bytes& b) {
             putU16(b, record(5), 7);
             putU32(b, record(5) + 4, 18);
         },
         "media function 18"},
        {"function 256",
         [&](Bytes& b) {
             putU16(b, record(5), 8);
             putU32(b, record(5) + 4, 256);
         },
         "special function 256"},
        {"string outside the area", [&](Bytes& b) { putU32(b, record(2) + 4, 8); }, "outside"},
        {"string without terminator", [&](Bytes& b) { b[areaAt + 6] = 'c'; }, "no terminator"},
        {"fourth block", [&](Bytes& b) { b[record(1536) + 3] = 1; }, "fourth block"},
        {"name without terminator",
         [&](Bytes& b) {
             // The name is filled to its last unit, as one zero left anywhere would count as the
             // terminator.
             for (std::size_t u = 0; u < 250; ++u) {
                 putU16(b, macro2 + 2 * u, 'n');
             }
         },
         "macro 2"},
        {"macro reserved byte", [&](Bytes& b) { b[macro1 + 501] = 1; }, "reserved"},
        {"macro reserved word", [&](Bytes& b) { b[macro1 + 505] = 1; }, "reserved"},
        {"macro reserved tail", [&](Bytes& b) { b[macro1 + 511] = 1; }, "reserved"},
        {"new mark 2", [&](Bytes& b) { putU16(b, macro1 + 502, 2); }, "new-macro mark"},
        {"id 101", [&](Bytes& b) { putU16(b, macro1 + 506, 101); }, "id 101"},
        {"id taken", [&](Bytes& b) { putU16(b, macro2 + 506, 1); }, "taken"},
        {"2001 events", [&](Bytes& b) { putU16(b, macro1 + 508, 2001); }, "2001 events"},
        {"event key", [&](Bytes& b) { putU16(b, macro1 + 512 + 4, 0x0FFF); }, "event 1"},
        {"event action 2", [&](Bytes& b) { putU16(b, macro2 + 512 + 6, 2); }, "action 2"},
    };
    for (const Case& c : cases) {
        Bytes bytes = base;
        c.change(bytes);
        // The case that changes header byte 24 alters the sum, so the checksum is made to match
        // again; otherwise the file could be refused for its checksum and not for that byte.
        setHeader(bytes, 2, 8, 0);
        const ImageFileRead read = readImageFile(write(bytes));
        EXPECT_EQ(read.problem, ImageFileProblem::BadBody) << c.what;
        EXPECT_NE(read.detail.find(c.named), std::string::npos) << c.what << ": " << read.detail;
        EXPECT_TRUE(read.bytes.empty()) << c.what;
    }
}

TEST_F(ImageFileCheck, LengthIsComparedWithTheHeaderBeforeTheBodyIsRead) {
    Bytes bytes(kHeaderBlockSize + 4, 0);
    ConfigImage empty;
    buildEmptyHeaderBlock(empty);
    std::copy(empty.head.begin() + 32, empty.head.end(), bytes.begin() + 32);
    setHeader(bytes, 0, 4, 0);
    ASSERT_TRUE(readImageFile(write(bytes)).ok());

    // Only the file grows; its header still declares 32836 bytes against the 32837 present, and
    // one byte too many is enough to refuse it.
    Bytes longer = bytes;
    longer.push_back(0);
    const ImageFileRead trailing = readImageFile(write(longer));
    EXPECT_EQ(trailing.problem, ImageFileProblem::TooLong);
    EXPECT_EQ(trailing.size, kHeaderBlockSize + 5);
    EXPECT_EQ(trailing.declared, kHeaderBlockSize + 4);

    Bytes cut = bytes;
    cut.pop_back();
    const ImageFileRead truncated = readImageFile(write(cut));
    EXPECT_EQ(truncated.problem, ImageFileProblem::Truncated);
    EXPECT_EQ(describeImageFileProblem(truncated, "f.fwc"),
              "f.fwc is truncated: it holds 32835 of the 32836 bytes its header declares");

    // A string area no file of ours could hold is not read, however long
    // the file is.
    Bytes huge = bytes;
    putU32(huge, 16, static_cast<std::uint32_t>(kMaxStringArea + 2));
    huge.resize(kHeaderBlockSize);
    setHeader(huge, 0, static_cast<std::uint32_t>(kMaxStringArea + 2), 0);
    // setHeader has stored the real length of the shortened vector, 32832, so the declared size is
    // put in afterwards. That changes bytes inside the sum, and the checksum has to be worked out
    // again.
    putU32(huge, 8, static_cast<std::uint32_t>(kHeaderBlockSize + kMaxStringArea + 2));
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 31; ++i) {
        sum += huge[i];
    }
    huge[31] = static_cast<std::uint8_t>(sum);
    const std::filesystem::path sparse = write(huge, "sparse.fwc");
    // Growing the file to the declared length makes size and header agree, so it is the limit on
    // the string area that has to refuse it. The added part reads as zeros and need not take up
    // disk space.
    ASSERT_EQ(::truncate(sparse.c_str(), static_cast<off_t>(kHeaderBlockSize + kMaxStringArea + 2)),
              0);
    EXPECT_EQ(readImageFile(sparse).problem, ImageFileProblem::TooLong);

    // Gigabytes after a valid file are refused from the file's size alone.
    const std::filesystem::path padded = write(bytes, "padded.fwc");
    // The shift is done in off_t because 4 << 30 is 4294967296, too large for a 32-bit int. The
    // same number in read.size shows that the length is not cut to 32 bits, where it would become
    // 0.
    ASSERT_EQ(::truncate(padded.c_str(), off_t{4} << 30), 0);
    const ImageFileRead read = readImageFile(padded);
    EXPECT_EQ(read.problem, ImageFileProblem::TooLong);
    EXPECT_EQ(read.size, std::uint64_t{4} << 30);
    EXPECT_NE(describeImageFileProblem(read, padded).find("is not a profile file"),
              std::string::npos);
}

}  // namespace
}  // namespace tavrinex::model
