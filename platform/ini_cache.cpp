/*
 * Keeps up to eight parsed documents in a table shared by all threads under one mutex. A lookup
 * compares path and file identity; on a miss the file is read and parsed outside the lock, then
 * stored over its own older entry or the least recently used one. Callers share ownership of a
 * document that is const, so replacing an entry does not disturb those still using it.
 */
#include "platform/ini_cache.h"

#include <sys/stat.h>

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "platform/atomic_file.h"

namespace tavrinex::platform {

namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identify(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino, info.st_size,
                        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                            info.st_mtim.tv_nsec};
}

// A slot without a document is unused; its lastUse of 0 makes it the first choice for replacement.
struct Entry {
    std::string path;
    FileIdentity identity;
    std::shared_ptr<const IniDocument> document;
    unsigned long long lastUse = 0;
};

constexpr std::size_t kEntries = 8;

std::mutex g_mutex;
std::array<Entry, kEntries> g_entries;
// Counts uses rather than time and is changed only under g_mutex.
unsigned long long g_clock = 0;

}  // namespace

std::shared_ptr<const IniDocument> loadIniDocument(const std::filesystem::path& file) {
    const std::optional<FileIdentity> before = identify(file);
    if (!before) {
        return nullptr;
    }
    {
        std::lock_guard lock(g_mutex);
        for (Entry& entry : g_entries) {
            if (entry.document && entry.path == file.native() && entry.identity == *before) {
                entry.lastUse = ++g_clock;
                return entry.document;
            }
        }
    }
    std::optional<std::string> bytes = readWholeFile(file);
    if (!bytes) {
        return nullptr;
    }
    auto document = std::make_shared<const IniDocument>(IniDocument::parse(*bytes));
    // Keep it only when the file did not change while it was read.
    if (identify(file) == before) {
        std::lock_guard lock(g_mutex);
        Entry* victim = &g_entries[0];
        for (Entry& entry : g_entries) {
            // The same path takes its old slot, so a path never fills two, even when two threads
            // parsed it at once.
            if (entry.path == file.native()) {
                victim = &entry;
                break;
            }
            if (entry.lastUse < victim->lastUse) {
                victim = &entry;
            }
        }
        *victim = Entry{file.native(), *before, document, ++g_clock};
    }
    return document;
}

}  // namespace tavrinex::platform
