/*
 * Checks process-level plumbing without a window or a keyboard: paths derived from the
 * executable's own path, the settings key, typed values stored under the application title, the
 * number and tag of an instance request, and the scripted answers to prompts. The storage tests
 * build each store on a registry.ini in a temporary folder and leave the user's settings alone.
 * Only the settings-key test goes through appShared(), which outlives it, so it drops its store at
 * the end; the others keep their objects local.
 */
#include <gtest/gtest.h>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/profile_storage.h"
#include "app/window_messages.h"
#include "platform/scripted_prompts.h"
#include "support/temp_folder.h"

namespace tavrinex {
namespace {

using tavrinex::testing::TempFolder;

TEST(AppPaths, EveryEntryLiesBesideTheExecutable) {
    // The last folder and the executable are both called tavrinex, so these expectations show that
    // just the final component is taken off.
    const AppPaths paths = buildAppPaths("/opt/tavrinex/lib/tavrinex/tavrinex");
    EXPECT_EQ(paths.executableName, "tavrinex");
    EXPECT_EQ(paths.executableFolder, "/opt/tavrinex/lib/tavrinex");
    EXPECT_EQ(paths.helpFolder, "/opt/tavrinex/lib/tavrinex/Help");
    EXPECT_EQ(paths.mainLayoutFile, "/opt/tavrinex/lib/tavrinex/Skins/Main.ini");
    EXPECT_EQ(paths.skinFolder, "/opt/tavrinex/lib/tavrinex/Skins");
    // The prefix ends inside a file name, not at a folder. A number and extension are added as
    // text, because joining with "/" would put a separator after the underscore.
    EXPECT_EQ(paths.userColourPrefix.string() + "3.userd",
              "/opt/tavrinex/lib/tavrinex/Skins/UserDengColor_3.userd");
    EXPECT_EQ(paths.profileLayoutFile, "/opt/tavrinex/lib/tavrinex/Skins/Profile.ini");
    EXPECT_EQ(paths.compositeLayoutFile, "/opt/tavrinex/lib/tavrinex/Skins/Composite.ini");
    EXPECT_EQ(paths.compositeLayoutFolder, paths.skinFolder);
    EXPECT_EQ(paths.daemon, "/opt/tavrinex/lib/tavrinex/KbDaemon");
    // The per-user folder does not follow from the executable's path, so it stays empty here and
    // has to be set separately before use.
    EXPECT_TRUE(paths.perUserFolder.empty());
}

TEST(AppShared, SettingsKeyIsOpenedOrCreatedAndOtherwiseLeftEmpty) {
    TempFolder folder;
    EXPECT_TRUE(openSettingsKey(std::make_shared<platform::KeyStore>(folder / "registry.ini")));
    ASSERT_TRUE(appShared().settingsKey.has_value());
    EXPECT_EQ(appShared().settingsKey->path(), "HKEY_CURRENT_USER\\Software\\Vornex_MC7310");
    EXPECT_TRUE(openSettingsKey(std::make_shared<platform::KeyStore>(folder / "registry.ini")));

    // An ordinary file stands where the store's folder would have to be, so the key can be neither
    // opened nor created. The key left by the earlier success must be cleared too, or callers
    // would go on using the old one.
    const auto blocker = folder.write("blocker", "");
    EXPECT_FALSE(openSettingsKey(std::make_shared<platform::KeyStore>(blocker / "registry.ini")));
    EXPECT_FALSE(appShared().settingsKey.has_value());
    appShared().keyStore.reset();
}

TEST(ProfileStorage, ValuesLiveUnderTheApplicationTitle) {
    TempFolder folder;
    platform::KeyStore store(folder / "registry.ini");
    EXPECT_EQ(GetProfileInt(&store, "PROFILES", "Flip", 0), 0);
    ASSERT_TRUE(WriteProfileInt(&store, "PROFILES", "Flip", 1));
    ASSERT_TRUE(WriteProfileString(&store, "PROFILES", "Profile0", "/home/u/game.fwc"));
    // Section and value names match without regard to case.
    EXPECT_EQ(GetProfileInt(&store, "profiles", "FLIP", 0), 1);
    EXPECT_EQ(GetProfileString(&store, "PROFILES", "Profile0", ""), "/home/u/game.fwc");
    // The other type, or no store at all, reads as the default.
    EXPECT_EQ(GetProfileInt(&store, "PROFILES", "Profile0", -5), -5);
    EXPECT_EQ(GetProfileString(&store, "PROFILES", "Flip", "d"), "d");
    // A null store is accepted: reads return the caller's default, here 3, and writes report
    // failure.
    EXPECT_EQ(GetProfileInt(nullptr, "PROFILES", "Flip", 3), 3);
    EXPECT_FALSE(WriteProfileInt(nullptr, "PROFILES", "Flip", 1));

    // Reading by full path, around the helpers, pins where the values lie. A write and read that
    // merely agree with each other would not notice a moved key, which would hide settings already
    // stored.
    std::uint32_t raw = 0;
    EXPECT_EQ(store.readDword("HKEY_CURRENT_USER\\Software\\Tavrinex_Orvanta\\Brellic Vornex-X "
                              "Mechanical Keyboard\\PROFILES",
                              "Flip", raw),
              platform::ValueStatus::Ok);
}

TEST(WindowMessages, TagsSpellTheirLettersFromTheTopByteDown) {
    // Each letter takes one byte: L, A, N, G are 4C, 41, 4E, 47. A three-letter tag leaves the top
    // byte zero.
    EXPECT_EQ(messageTag("LANG"), 0x4C414E47u);
    EXPECT_EQ(messageTag("LED"), 0x004C4544u);
    // messageTag("KILL") would give 0x4B494C4C, so a call to it cannot replace this constant.
    EXPECT_EQ(kTagKill, 0x4C4C494Bu);  // fixed value both instances agree on
}

TEST(WindowMessages, AnInstanceRequestNeedsItsNumberAndItsTag) {
    struct Case {
        std::uint32_t message, tag;
        InstanceRequest request;
    };
    // Number and tag must belong together: crossing the open and kill pairs gives None, as does a
    // right number with a foreign tag.
    for (const Case& c : {Case{kMessageOpen, kTagOpen, InstanceRequest::Open},
                          Case{kMessageKill, kTagKill, InstanceRequest::Exit},
                          Case{kMessageKill, 0x1234, InstanceRequest::None},
                          Case{kMessageOpen, kTagKill, InstanceRequest::None},
                          Case{kMessageKill, kTagOpen, InstanceRequest::None},
                          Case{0x5452, messageTag("PROF"), InstanceRequest::None}}) {
        EXPECT_EQ(instanceRequestFrom(c.message, c.tag), c.request)
            << std::hex << c.message << " " << c.tag;
    }
}

TEST(ScriptedPrompts, AnswersFromTheScriptAndReportsWhatNobodyScripted) {
    platform::ScriptedPrompts prompts;
    std::vector<std::string> failures;
    // Failures are collected here instead of failing the test, since the second half provokes them
    // on purpose.
    prompts.setFailureHandler([&](const std::string& what) { failures.push_back(what); });
    prompts.answerMessage(platform::PromptAnswer::Yes);
    prompts.answerFile(std::filesystem::path("/tmp/a.fwc"));

    EXPECT_EQ(prompts.showMessage({"Apply first?", "", platform::MessageButtons::YesNo, 1, false}),
              platform::PromptAnswer::Yes);
    EXPECT_EQ(prompts.chooseFile({true, "fwc", "a", "(*.fwc)|*.fwc||", true, false, ""}),
              std::filesystem::path("/tmp/a.fwc"));
    EXPECT_TRUE(prompts.scriptFinished());
    EXPECT_TRUE(failures.empty());

    // Unscripted: reported, and answered as a cancel.
    EXPECT_EQ(prompts.showMessage({"Delete?", "", platform::MessageButtons::YesNo, 1, false}),
              platform::PromptAnswer::No);
    EXPECT_EQ(prompts.chooseColour(0x0000FF), std::nullopt);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("Delete?"), std::string::npos);
    EXPECT_EQ(prompts.messageTexts(), (std::vector<std::string>{"Apply first?", "Delete?"}));

    // A scripted answer of the wrong kind is a failure too, and stays queued.
    prompts.answerColour(0x00FF00u);
    // The colour is next in the script, so the message cannot take it and falls back to Cancel,
    // the refusal its buttons offer; a Yes/No box gives No. The colour is then still there for
    // chooseColour.
    EXPECT_EQ(prompts.showMessage({"Sure?", "", platform::MessageButtons::OkCancel, 0, false}),
              platform::PromptAnswer::Cancel);
    EXPECT_EQ(failures.size(), 3u);
    EXPECT_EQ(prompts.chooseColour(0), 0x00FF00u);
}

}  // namespace
}  // namespace tavrinex
