// Temporary: replaced by the real backends.
#include "hidserv/backend.h"
namespace tavrinex::hidserv {
std::unique_ptr<Backend> makeHidrawBackend() {
    return nullptr;
}
std::unique_ptr<Backend> makeVirtualBackend() {
    return nullptr;
}
}  // namespace tavrinex::hidserv
