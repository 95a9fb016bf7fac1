#pragma once
// The hidraw backend's few messages on stderr, each printed once for the
// life of the process (a node that stays unusable is retried at every
// hot-plug event, and must not repeat its message each time).

#include <string>

namespace tavrinex::hidserv {

// The keyboard's node exists but this user may not open it. Once per
// keyboard (`device`, the node's device key), naming its first such node: a
// keyboard has several interfaces, each a node, and the rule that opens one
// opens them all.
void warnNoAccess(const std::string& device, const std::string& path);
// Once per node: the node's report descriptor could not be read or parsed: its input
// reports cannot be routed and are dropped.
void warnUnusableDescriptor(const std::string& path);

}  // namespace tavrinex::hidserv
