// The folders' include rules: which folder may include which, with no cycle
// among them, and the core without Qt. The core (app, device, model,
// lighting, platform) is driven from tests, benchmarks, fuzzers and the
// command-line tool without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"

namespace tavrinex {
namespace {

using Folder = std::string;

// Every source folder and the folders its files may include (besides
// their own). A new folder must be added here; a new edge that closes a
// cycle makes AllowedIncludesHaveNoCycle fail.
const std::map<Folder, std::set<Folder>>& allowedIncludes() {
    static const std::map<Folder, std::set<Folder>> table = {
        {"hidserv", {"platform"}},
        {"platform", {}},
        {"app", {"platform"}},
        {"device", {"hidserv", "platform", "app"}},
        {"model", {"device", "platform", "app"}},
        {"lighting", {"device", "model", "platform", "app"}},
        {"cli", {"device", "lighting", "model", "platform", "app"}},
        {"ui/prompts", {"lighting", "platform"}},
        {"ui/controls", {"lighting", "model", "platform", "app"}},
        {"ui/lighting_panel", {"device", "lighting", "model", "platform", "app", "ui/controls"}},
        {"ui/editors",
         {"device", "lighting", "model", "platform", "app", "ui/controls", "ui/prompts"}},
        {"ui/main",
         {"device", "lighting", "model", "platform", "app", "cli", "ui/controls", "ui/editors",
          "ui/lighting_panel", "ui/prompts"}},
    };
    return table;
}

// Folders whose files never include Qt.
const std::set<Folder>& qtFreeFolders() {
    static const std::set<Folder> folders = {"cli",   "device",   "hidserv", "lighting",
                                             "model", "platform", "app"};
    return folders;
}

// The folder a path inside the source tree belongs to: the top folder, or
// the second level under ui/.
Folder folderOf(const std::filesystem::path& relative) {
    auto part = relative.begin();
    if (part == relative.end()) {
        return {};
    }
    Folder top = part->string();
    if (top == "ui" && ++part != relative.end() && std::next(part) != relative.end()) {
        return top + "/" + part->string();
    }
    return top;
}

struct Include {
    std::filesystem::path file;
    Folder from;
    Folder to;
    std::string line;
};

std::vector<Include> projectIncludes() {
    const std::filesystem::path root = TAVRINEX_SOURCE_DIR;
    const std::regex quoted(R"re(#\s*include\s*"([^"]+)")re");
    std::vector<Include> includes;
    for (const auto& [folder, unused] : allowedIncludes()) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) {
                continue;
            }
            const std::string source = platform::readWholeFile(entry.path()).value_or("");
            for (std::sregex_iterator it(source.begin(), source.end(), quoted), end; it != end;
                 ++it) {
                const std::filesystem::path target = (*it)[1].str();
                if (!std::filesystem::exists(root / target)) {
                    continue;  // a neighbour include or a generated file
                }
                includes.push_back({entry.path(), folderOf(entry.path().lexically_relative(root)),
                                    folderOf(target), it->str()});
            }
        }
    }
    return includes;
}

TEST(Layering, EveryIncludeFollowsTheTable) {
    const auto& table = allowedIncludes();
    const auto includes = projectIncludes();
    ASSERT_FALSE(includes.empty());
    for (const Include& include : includes) {
        if (include.from == include.to) {
            continue;
        }
        const auto allowed = table.find(include.from);
        ASSERT_NE(allowed, table.end()) << include.file << ": folder missing from the table";
        EXPECT_TRUE(allowed->second.count(include.to))
            << include.file << ": " << include.line << " (" << include.from << " → " << include.to
            << " is not an allowed edge)";
    }
}

TEST(Layering, AllowedIncludesHaveNoCycle) {
    const auto& table = allowedIncludes();
    // Depth-first search: a folder met again while it is on the path closes
    // a cycle.
    std::map<Folder, int> state;  // 0 unseen, 1 on the path, 2 done
    std::vector<Folder> path;
    std::function<void(const Folder&)> visit = [&](const Folder& folder) {
        state[folder] = 1;
        path.push_back(folder);
        const auto edges = table.find(folder);
        ASSERT_NE(edges, table.end()) << folder << " is included but not in the table";
        for (const Folder& next : edges->second) {
            if (state[next] == 1) {
                std::string cycle;
                for (const Folder& step : path) {
                    cycle += step + " → ";
                }
                ADD_FAILURE() << "include cycle: " << cycle << next;
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[folder] = 2;
    };
    for (const auto& [folder, unused] : table) {
        if (state[folder] == 0) {
            visit(folder);
        }
    }
}

TEST(Layering, CoreSourcesDoNotIncludeQt) {
    const std::filesystem::path root = TAVRINEX_SOURCE_DIR;
    const std::regex qtInclude(R"(#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)[^>"]*[>"])");
    for (const Folder& folder : qtFreeFolders()) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            const std::string source = platform::readWholeFile(entry.path()).value_or("");
            std::smatch match;
            EXPECT_FALSE(std::regex_search(source, match, qtInclude))
                << entry.path() << " includes " << match.str();
        }
    }
}

}  // namespace
}  // namespace tavrinex
