/*
 * Serves parsed INI files from a small process-wide cache that is checked against the disk on each
 * call. loadIniDocument takes the file's identity first and returns the kept document when path
 * and identity both match. Otherwise it reads and parses without holding the mutex, and stores the
 * result if a second identity check agrees with the first. Files over the size limit go into a
 * separate list, which oversizedIniFiles copies out. One mutex guards the slots, the use counter
 * and that list.
 */
#include "platform/ini_cache.h"

#include <sys/stat.h>

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/diagnostics.h"

namespace tavrinex::platform {

namespace {

// Equal values are taken to mean unchanged content: device and inode catch a file renamed into
// place, size and time an edit in place.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// stat follows symbolic links, so a link is identified by its target; a folder, a FIFO or a
// missing name gives nullopt.
std::optional<FileIdentity> identify(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return FileIdentity{
        info.st_dev, info.st_ino, info.st_size,
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

struct Entry {
    std::string path;
    FileIdentity identity;
    std::shared_ptr<const IniDocument> document;
    unsigned long long lastUse = 0;
};

constexpr std::size_t kEntries = 8;

std::mutex g_mutex;
std::array<Entry, kEntries> g_entries;
// Orders the uses: a larger lastUse is more recent. An unused slot keeps 0, so free slots are
// filled before a document is dropped.
unsigned long long g_clock = 0;
// Too large to read: the file and its identity when it was refused.
std::vector<std::pair<std::filesystem::path, FileIdentity>> g_oversized;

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
    if (static_cast<std::uint64_t>(before->size) > kMaxIniFile) {
        std::lock_guard lock(g_mutex);
        for (auto& [path, identity] : g_oversized) {
            if (path == file) {
                // The same refused file stays silent on later calls; one that changed but is still
                // too large is reported again.
                if (identity != *before) {
                    identity = *before;
                    diagnose("ignoring " + file.string() + ": it is " +
                             std::to_string(before->size) +
                             " bytes, more than an INI file of "
                             "ours can be (" +
                             std::to_string(kMaxIniFile) + ")");
                }
                return nullptr;
            }
        }
        g_oversized.emplace_back(file, *before);
        diagnose("ignoring " + file.string() + ": it is " + std::to_string(before->size) +
                 " bytes, more than an INI file of ours can be (" + std::to_string(kMaxIniFile) +
                 ")");
        return nullptr;
    }
    // The file may have grown since its size was taken, so the read has its own limit.
    BoundedRead bytes = readFileUpTo(file, kMaxIniFile);
    if (!bytes.ok()) {
        return nullptr;
    }
    auto document = std::make_shared<const IniDocument>(IniDocument::parse(bytes.bytes));
    // Keep it only when the file did not change while it was read.
    if (identify(file) == before) {
        std::lock_guard lock(g_mutex);
        // A slot already holding this path is reused, so a path never fills two slots; otherwise
        // the smallest lastUse goes (of 5, 2 and 9, the 2). Callers still holding the replaced
        // document keep it alive.
        Entry* victim = &g_entries[0];
        for (Entry& entry : g_entries) {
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

std::vector<std::filesystem::path> oversizedIniFiles() {
    std::lock_guard lock(g_mutex);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : g_oversized) {
        files.push_back(entry.first);
    }
    return files;
}

}  // namespace tavrinex::platform
