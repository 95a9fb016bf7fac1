#include "app/startup.h"

#include <memory>

#include "app/app_paths.h"
#include "app/app_shared.h"
#include "app/window_messages.h"
#include "platform/instance_control.h"
#include "platform/key_store.h"
#include "platform/paths.h"
#include "platform/private_files.h"
#include "platform/stale_files.h"

namespace tavrinex {
namespace {

// Why the lock's holder could not be reached.
std::string instanceProblem(const platform::InstanceClaimResult& claim) {
    if (claim.outcome == platform::InstanceClaim::Unavailable) {
        return "there is no private runtime folder for the instance lock (check "
               "XDG_RUNTIME_DIR)";
    }
    std::string who = "another Tavrinex program";
    if (claim.holder != 0) {
        who += " (process " + std::to_string(claim.holder) + ")";
    }
    return who +
           " is using the keyboard and does not answer: the command-line tool, or a window "
           "that hangs";
}

StartupResult answered() {
    return {StartDecision::AnsweredByRunningInstance, 0, {}, {}};
}

}  // namespace

StartupResult startProcess(const std::vector<std::string>& arguments,
                           std::chrono::milliseconds patience) {
    AppShared& shared = appShared();
    appPaths() = buildAppPaths(platform::executablePath());
    appPaths().perUserFolder = platform::perUserDataFolder();
    openSettingsKey(std::make_shared<platform::KeyStore>(platform::defaultKeyStoreFile()));

    // One instance per user, and only the holder of the instance lock talks
    // to the keyboard: "/Kill" ends the running one, a second start shows it.
    shared.openedOnce.store(false);
    const platform::InstanceSwitches switches = platform::parseInstanceSwitches(
        std::vector<std::string>(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end()));
    platform::InstanceClaimResult claim;
    if (switches.kill) {
        claim = platform::claimInstance(kMessageKill, kTagKill, patience);
        if (claim.outcome == platform::InstanceClaim::Delivered) {
            return answered();
        }
        if (claim.outcome != platform::InstanceClaim::Acquired) {
            // Said where it was asked: "/Kill" runs from scripts and terminals.
            return {StartDecision::Refused,
                    1,
                    "/Kill: " + instanceProblem(claim) + "; nothing was closed",
                    {}};
        }
        // None runs: the switch is ignored and this process starts.
    }
    shared.startInTray.store(switches.start);
    if (switches.start) {
        shared.openedOnce.store(true);
    }
    if (claim.outcome != platform::InstanceClaim::Acquired) {
        claim = platform::claimInstance(kMessageOpen, kTagOpen, patience);
        if (claim.outcome == platform::InstanceClaim::Delivered) {
            return answered();
        }
        if (claim.outcome != platform::InstanceClaim::Acquired) {
            // A window program that ends must not end unseen.
            const std::string problem = "Tavrinex cannot start: " + instanceProblem(claim) + ".";
            return {StartDecision::Refused, 1, problem,
                    problem + " Try again when it has finished."};
        }
    }
    shared.instanceLock = claim.lock.handle;
    platform::removeStaleLeftovers();
    platform::tightenPrivateFolders();
    platform::startCompanion(appPaths().daemon);
    return {StartDecision::Run, 0, {}, {}};
}

void endProcess() {
    AppShared& shared = appShared();
    shared.instanceLock.reset();
    shared.namedEvents.clear();
}

}  // namespace tavrinex
