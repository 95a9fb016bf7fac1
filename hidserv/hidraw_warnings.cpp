/*
 * Prints each message on stderr at most once per process and key. Both warning functions ask
 * firstTime before they print, and it remembers every pair of warning kind and key it has seen.
 */
#include "hidserv/hidraw_warnings.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace tavrinex::hidserv {
namespace {

enum class Warning { NoAccess, UnusableDescriptor };

// True the first time the pair is seen in this process.
bool firstTime(Warning warning, const std::string& path) {
    static std::mutex mutex;
    // Entries are not removed, so a node that is plugged in again under the same path stays
    // silent.
    static std::set<std::pair<Warning, std::string>> seen;
    std::lock_guard lock(mutex);
    // Test and insertion are one step under the lock: of two threads with the same pair, one gets
    // true.
    return seen.emplace(warning, path).second;
}

}  // namespace

void warnNoAccess(const std::string& device, const std::string& path) {
    if (firstTime(Warning::NoAccess, device)) {
        std::fprintf(stderr,
                     "hidserv: the keyboard is at %s but this user may not open it; "
                     "install 70-tavrinex.rules (see README)\n",
                     path.c_str());
    }
}

void warnUnusableDescriptor(const std::string& path) {
    if (firstTime(Warning::UnusableDescriptor, path)) {
        std::fprintf(stderr,
                     "hidserv: the report descriptor of %s could not be read; "
                     "reports from it are ignored\n",
                     path.c_str());
    }
}

}  // namespace tavrinex::hidserv
