#pragma once
// The hidraw backend's few messages on stderr, each printed once per node
// for the life of the process (a node that stays unusable is retried at
// every hot-plug event, and must not repeat its message each time).

#include <string>

namespace tavrinex::hidserv {

// The keyboard's node exists but this user may not open it.
void warnNoAccess(const std::string& path);
// The node's report descriptor could not be read or parsed: its input
// reports cannot be routed and are dropped.
void warnUnusableDescriptor(const std::string& path);

}  // namespace tavrinex::hidserv
