#include "model/image_file.h"

#include <gtest/gtest.h>

#include "app/app_paths.h"
#include "app/language_texts.h"
#include "model/config_image.h"
#include "model/little_endian.h"
#include "model/model_ui.h"
#include "platform/scripted_prompts.h"
#include "platform/text_format.h"
#include "support/process_state.h"
#include "support/temp_folder.h"

namespace tavrinex::model {
namespace {

using tavrinex::testing::TempFolder;

class ImageFile : public ::testing::Test {
  protected:
    // The prompts are connected before the image is touched, so that any unexpected message fails
    // the test. BuildEmptyImage(nullptr) fills the working image without naming a file to write.
    void SetUp() override {
        appPaths().executableFolder = TAVRINEX_BIN_DIR;  // language files
        appPaths().perUserFolder = folder_.path();
        prompts_.setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
        modelUi().prompts = &prompts_;
        DiscardWorkingImage();
        BuildEmptyImage(nullptr);
    }
    // Runs while prompts_ and folder_ still exist, since modelUi() and appPaths() were pointed at
    // them for the test.
    void TearDown() override { tavrinex::testing::resetProcessState(); }

    static std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
        const std::string text = TempFolder::read(file);
        return {text.begin(), text.end()};
    }
    static void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& b) {
        TempFolder::writeAt(file, std::string(b.begin(), b.end()));
    }
    // Byte 31 holds the low eight bits of the sum of bytes 0 to 30: a sum of 0x1A5 is stored as
    // 0xA5. Call it after the last change to those bytes.
    static void fixChecksum(std::vector<std::uint8_t>& bytes) {
        std::uint32_t sum = 0;
        for (int i = 0; i < 31; ++i) {
            sum += bytes[i];
        }
        bytes[31] = static_cast<std::uint8_t>(sum);
    }

    TempFolder folder_;
    platform::ScriptedPrompts prompts_;
};

TEST_F(ImageFile, AnEmptyImageIsExactlyTheHeaderBlock) {
    const auto file = folder_ / "empty.fwc";
    ASSERT_EQ(BuildEmptyImage(&file), 1);
    const auto bytes = bytesOf(file);
    ASSERT_EQ(bytes.size(), kHeaderBlockSize);
    EXPECT_EQ(getU16(bytes, 0), 0x4446);
    EXPECT_EQ(getU32(bytes, 8), kHeaderBlockSize);
    EXPECT_EQ(getU16(bytes, 12), 2048);
    EXPECT_EQ(getU16(bytes, 14), 0);
    EXPECT_EQ(getU32(bytes, 16), 0u);
    EXPECT_EQ(getU16(bytes, 48), 0x0C45);  // vendor and product in the identity block
    EXPECT_EQ(getU16(bytes, 50), 0x5004);
    // G-key codes in profile 0 only.
    EXPECT_EQ(getU16(bytes, 64 + 0x100 * 16 + 2), 0x0301);
    EXPECT_EQ(getU16(bytes, 64 + 0x111 * 16 + 2), 0x1309);
    EXPECT_EQ(getU16(bytes, 64 + 8192 + 0x100 * 16 + 2), 0);
    EXPECT_EQ(ValidateImageFile(file), 1);
    // Saving the untouched working image must give the same bytes as building the file directly.
    ASSERT_EQ(SaveImageFile(folder_ / "saved.fwc", true), 1);
    EXPECT_EQ(bytesOf(folder_ / "saved.fwc"), bytes);
}

TEST_F(ImageFile, ValidationChecksTheHeader) {
    const auto file = folder_ / "p.fwc";
    ConfigImage& image = *workingImage();  // single-threaded here
    image.macros.assign(100, MacroRecord{});
    ASSERT_EQ(SaveImageFile(file, true), 1);
    EXPECT_EQ(ValidateImageFile(file), 1);  // 100 macros pass

    const auto good = bytesOf(file);
    struct Case {
        const char* name;
        std::size_t at;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"checksum off by one", 31, static_cast<std::uint8_t>(good[31] + 1)},
        {"magic", 0, 0x47},
        {"flag 2", 30, 2},
        {"record count", 12, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bad = good;
        bad[c.at] = c.value;
        if (c.at != 31) {
            fixChecksum(bad);
        }
        writeBytes(file, bad);
        prompts_.answerMessage(platform::PromptAnswer::Ok);
        EXPECT_EQ(ValidateImageFile(file), 0);
        ASSERT_FALSE(prompts_.messageTexts().empty());
        EXPECT_NE(prompts_.messageTexts().back().find(file.string()), std::string::npos);
    }

    // 101 macros fail, even with a consistent size field and checksum.
    auto many = good;
    putU16(many, 14, 101);
    putU32(many, 8, getU32(many, 8) + kMacroRecordSize);
    fixChecksum(many);
    writeBytes(file, many);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    EXPECT_EQ(ValidateImageFile(file), 0);

    // A valid header on a file shorter than its size field says: the file
    // is cut, and the person is told so instead of getting part of it.
    auto shortFile = good;
    shortFile.resize(kHeaderBlockSize + 10);
    writeBytes(file, shortFile);
    prompts_.answerMessage(platform::PromptAnswer::Ok);
    EXPECT_EQ(ValidateImageFile(file), 0);
    EXPECT_EQ(
        prompts_.messageTexts().back(),
        platform::formatText(GetText("PROFILE_FILE_TRUNCATED", GetLanguageIndex()), file.string()));

    // Missing, or too short to hold a header block: 0 without a message.
    const std::size_t shown = prompts_.shown().size();
    EXPECT_EQ(ValidateImageFile(folder_ / "missing.fwc"), 0);
    writeBytes(file, std::vector<std::uint8_t>(kHeaderBlockSize - 1, 0));
    EXPECT_EQ(ValidateImageFile(file), 0);
    EXPECT_EQ(prompts_.shown().size(), shown);
}

TEST_F(ImageFile, StringsTravelThroughTheFile) {
    ConfigImage& image = *workingImage();    // single-threaded here
    image.records[5] = {3, 0, 999, 0, 0};    // launch program
    image.records[700] = {6, 0, 999, 0, 0};  // text block, profile 1
    image.records[9] = {2, 0, 0x1E, 0, 0};   // a remap whose old string stays in the table
    setRecordString(image, 5, u"/usr/bin/game");
    setRecordString(image, 700, u"gg wp");
    setRecordString(image, 9, u"left over");
    const auto file = folder_ / "strings.fwc";
    ASSERT_EQ(SaveImageFile(file, true), 1);
    // The placeholder 999 becomes the string's byte offset. "/usr/bin/game" takes 13 characters
    // and a terminator at 2 bytes each, 28 in all, so the next string starts at 28. Record 9 is
    // not of a string type: its value is kept and its string is not saved.
    EXPECT_EQ(image.records[5].value, 0u);  // packed offsets written back
    EXPECT_EQ(image.records[700].value, 28u);
    EXPECT_EQ(image.records[9].value, 0x1Eu);

    // Without this, the strings found below could be the ones set above. The reference to the
    // image stays usable across discarding and loading.
    DiscardWorkingImage();
    ASSERT_EQ(LoadImageFile(file), 1);
    EXPECT_EQ(image.strings[5], u"/usr/bin/game");
    EXPECT_EQ(image.strings[700], u"gg wp");
    EXPECT_FALSE(image.strings[9].has_value());
    EXPECT_EQ(image.stringBytes, 28u + 12u);
    EXPECT_EQ(image.records[9].value, 0x1Eu);
}

TEST_F(ImageFile, PackingSkipsEmptyEntriesAndOverruns) {
    ConfigImage image;
    buildEmptyHeaderBlock(image);
    image.records[1] = {3, 0, 77, 0, 0};  // no string: keeps its value
    image.records[2] = {6, 0, 88, 0, 0};
    image.records[3] = {6, 0, 99, 0, 0};
    setRecordString(image, 2, u"abc");    // 8 bytes
    setRecordString(image, 3, u"defgh");  // 12 bytes
    // "abc" fills bytes 0 to 7. "defgh" would need 8 to 19, past the limit of 10, so it is left
    // out and its record keeps 99. The blob still has the full 10 bytes.
    image.stringBytes = 10;               // too small for the second one
    const auto blob = packStrings(image);
    EXPECT_EQ(blob.size(), 10u);
    EXPECT_EQ(image.records[1].value, 77u);
    EXPECT_EQ(image.records[2].value, 0u);
    EXPECT_EQ(image.records[3].value, 99u);
    EXPECT_EQ(blob[0], 'a');
    // Bytes 6 and 7 are the terminator of "abc".
    EXPECT_EQ(blob[6], 0);
}

TEST_F(ImageFile, DamagedFilesLoadOnlyWhatTheyHold) {
    ConfigImage& image = *workingImage();  // single-threaded here
    image.records[1] = {3, 0, 0, 0, 0};
    image.records[2] = {6, 0, 0, 0, 0};
    setRecordString(image, 1, u"abc");
    setRecordString(image, 2, u"xyz");
    MacroRecord m;
    m.name = u"m";
    m.macroId = 1;
    image.macros = {m, m, m};
    const auto file = folder_ / "d.fwc";
    ASSERT_EQ(SaveImageFile(file, true), 1);
    auto bytes = bytesOf(file);

    // Cut in the middle of the third macro: two macros, consistent count.
    auto cut = bytes;
    // Two whole macros and 100 bytes of the third remain. Loading reports failure yet keeps the
    // two complete ones, and drops the partial one.
    cut.resize(kHeaderBlockSize + 2 * kMacroRecordSize + 100);
    writeBytes(file, cut);
    DiscardWorkingImage();
    EXPECT_EQ(LoadImageFile(file), 0);
    EXPECT_EQ(image.macros.size(), 2u);
    EXPECT_FALSE(image.strings[1].has_value());  // the string area is gone

    // A value outside the string area; a string without terminator.
    auto wild = bytes;
    // Record 1's value: 0x7FFFFFF0.
    const std::uint8_t farValue[4] = {0xF0, 0xFF, 0xFF, 0x7F};
    // The value field starts 4 bytes into the record and is little-endian. The resulting offset
    // lies far beyond the 16-byte string area, so it must be rejected before anything is read
    // there.
    for (std::size_t i = 0; i < 4; ++i) {
        wild.at(64 + 1 * 16 + 4 + i) = farValue[i];
    }
    const std::size_t area = kHeaderBlockSize + 3 * kMacroRecordSize;
    // The terminator's low byte at 14 becomes 'q' and its high byte stays zero, which makes one
    // more character and leaves no end mark.
    wild[area + 14] = 'q';  // overwrite the last terminator ("xyz\0" at 8..15)
    writeBytes(file, wild);
    DiscardWorkingImage();
    // Bad strings alone do not fail the load, unlike missing macros: the record with the wild
    // offset simply ends up without a string.
    EXPECT_EQ(LoadImageFile(file), 1);
    EXPECT_FALSE(image.strings[1].has_value());
    EXPECT_EQ(image.strings[2], u"xyzq");  // runs to the area's end, no further
    // "xyzq" counts four characters plus a terminator, 10 bytes, although the file had no
    // terminator; the rejected string adds nothing.
    EXPECT_EQ(image.stringBytes, 10u);

    // A missing file leaves an empty image with its header block.
    DiscardWorkingImage();
    // The result is 0, but the image is still usable: it has the G-key codes of a newly built one.
    EXPECT_EQ(LoadImageFile(folder_ / "nothing.fwc"), 0);
    EXPECT_TRUE(image.hasHeader);
    EXPECT_EQ(image.records[0x100].extra, 0x0301);
}

TEST_F(ImageFile, TheScratchFileIsOnlyRewrittenWhenItExists) {
    EXPECT_EQ(scratchFilePath(), folder_ / "$Profile0");
    EXPECT_EQ(SaveScratchFile(true), 0);
    EXPECT_FALSE(std::filesystem::exists(scratchFilePath()));
    // The old content does not matter, only that the file exists. It is replaced as a whole, so
    // its new size is exactly one header block.
    TempFolder::writeAt(scratchFilePath(), "old");
    EXPECT_EQ(SaveScratchFile(true), 1);
    EXPECT_EQ(bytesOf(scratchFilePath()).size(), kHeaderBlockSize);
}

}  // namespace
}  // namespace tavrinex::model
