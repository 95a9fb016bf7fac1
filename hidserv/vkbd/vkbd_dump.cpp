/*
 * Prints memory areas as hex lines, asking the connected host for each one or, without a host,
 * decoding the state file once. Both routes give the same line format on stdout, keep messages on
 * stderr and return the process's exit code.
 */
#include "vkbd_dump.h"

#include <cstdio>
#include <string>

#include "hidserv/virtual_control_protocol.h"
#include "hidserv/virtual_paths.h"
#include "hidserv/virtual_state_file.h"

namespace tavrinex::vkbd {

using namespace tavrinex::hidserv;

namespace {

// Stops at the first failure, so lines for earlier areas may already be printed when it returns 1.
int dumpFromHost(const std::vector<Area>& areas, ControlClient& host) {
    for (const Area area : areas) {
        const std::string name(areaName(area));
        const auto answer = host.request("dump " + name);
        if (!answer) {
            std::fprintf(stderr, "tavrinex-vkbd: the virtual keyboard's host did not answer\n");
            return 1;
        }
        if (answer->rfind("ok", 0) != 0) {
            std::fprintf(stderr, "tavrinex-vkbd: %s\n", answer->c_str());
            return 1;
        }
        // Skips "ok" and the space after it; a bare "ok" gives an empty area.
        const std::string bytes = answer->size() > 3 ? answer->substr(3) : std::string();
        std::printf("%s: %s\n", name.c_str(), bytes.c_str());
    }
    return 0;
}

int dumpFromFile(const std::vector<Area>& areas) {
    const std::filesystem::path file = virtualStatePath();
    VirtualMemory memory = factoryMemory();
    LoadedState loaded = loadState(file);
    // Must come before the fallback below: a missing or damaged file still shows factory memory,
    // but something other than a regular file ends the dump.
    if (loaded.notRegular) {
        std::fprintf(stderr, "tavrinex-vkbd: cannot read %s: %s\n", file.c_str(),
                     loaded.problem.c_str());
        return 1;
    }
    if (loaded.memory) {
        memory = *loaded.memory;
    } else if (!loaded.problem.empty()) {
        std::fprintf(stderr, "tavrinex-vkbd: ignoring %s (%s); showing factory memory\n",
                     file.c_str(), loaded.problem.c_str());
    }
    for (const Area area : areas) {
        std::printf("%s: %s\n", std::string(areaName(area)).c_str(),
                    hexBytes(memory.area(area)).c_str());
    }
    return 0;
}

}  // namespace

int dumpAreas(const std::vector<Area>& areas, std::optional<ControlClient>& host) {
    return host ? dumpFromHost(areas, *host) : dumpFromFile(areas);
}

}  // namespace tavrinex::vkbd
