// The folders of app/ import one way. Every #include "..." of every source
// and header under app/ is read (one relative to the including file first,
// then from the source root, as the compiler looks), and each names the
// folder it reaches: the test fails on an include the table below does not
// allow and on any loop between folders, so no later change brings one back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each folder may include of app/: "" is the top (main.cc and the
// start-up), which wires the others together and may include all of them.
const std::map<std::string, std::set<std::string>> kMayInclude = {
    {"", {"library", "door", "host", "find", "check", "log", "stats"}},
    {"library", {}},
    {"door", {"library"}},
    {"host", {"library", "door"}},
    {"find", {"library", "door"}},
    {"check", {"library", "door", "host"}},
    {"log", {"library", "door"}},
    {"stats", {"library", "log"}},
};

struct Include {
  std::string from_file;  // relative to the source root
  std::string to_file;
  std::string from_folder;
  std::string to_folder;
};

fs::path Root() { return fs::path(TAVLIN_SOURCE_DIR); }

// The folder of app/ a path (relative to the root) lies in: "" for app/
// itself, the first component under app/ otherwise; false outside app/.
bool AppFolder(const fs::path& relative, std::string* folder) {
  auto it = relative.begin();
  if (it == relative.end() || *it != "app") return false;
  ++it;
  std::vector<std::string> parts;
  for (; it != relative.end(); ++it) parts.push_back(it->string());
  *folder = parts.size() > 1 ? parts.front() : "";
  return true;
}

// Every include of a file of app/ by a file of app/, resolved as the compiler
// would: beside the including file first, then from the source root.
std::vector<Include> AppIncludes(const fs::path& root = Root()) {
  static const std::regex kInclude("^\\s*#\\s*include\\s*\"([^\"]+)\"");
  std::vector<Include> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / "app")) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".cc" && ext != ".h") continue;
    const fs::path from = fs::relative(entry.path(), root);
    std::string from_folder;
    if (!AppFolder(from, &from_folder)) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, kInclude)) continue;
      fs::path target = entry.path().parent_path() / m[1].str();
      if (!fs::exists(target)) target = root / m[1].str();
      if (!fs::exists(target)) continue;  // not one of ours
      const fs::path to = fs::relative(fs::weakly_canonical(target), fs::weakly_canonical(root));
      std::string to_folder;
      if (!AppFolder(to, &to_folder)) continue;
      found.push_back({from.string(), to.string(), from_folder, to_folder});
    }
  }
  return found;
}

TEST(AppFolders, EveryIncludeRunsTheAllowedWay) {
  const std::vector<Include> includes = AppIncludes();
  ASSERT_FALSE(includes.empty()) << "no includes read under " << Root() / "app";
  for (const Include& inc : includes) {
    if (inc.from_folder == inc.to_folder) continue;
    const auto rule = kMayInclude.find(inc.from_folder);
    ASSERT_NE(rule, kMayInclude.end())
        << "app/" << inc.from_folder << "/ is a folder the rule does not know yet: add it to "
        << "kMayInclude with what it may include";
    EXPECT_TRUE(rule->second.count(inc.to_folder))
        << inc.from_file << " includes " << inc.to_file << ": app/" << inc.from_folder
        << (inc.from_folder.empty() ? "" : "/") << " may not include "
        << (inc.to_folder.empty() ? "the top of app/" : "app/" + inc.to_folder + "/");
  }
}

// The loops between folders, each as the includes that make it.
std::vector<std::string> FolderLoops(const std::vector<Include>& includes) {
  std::map<std::string, std::set<std::string>> edges;
  std::map<std::pair<std::string, std::string>, std::string> example;
  for (const Include& inc : includes) {
    if (inc.from_folder == inc.to_folder) continue;
    edges[inc.from_folder].insert(inc.to_folder);
    example.emplace(std::make_pair(inc.from_folder, inc.to_folder),
                    inc.from_file + " -> " + inc.to_file);
  }
  // Depth first; a folder met again while still on the path closes a loop.
  std::vector<std::string> loops;
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    state[folder] = 1;
    path.push_back(folder);
    for (const std::string& next : edges[folder]) {
      if (state[next] == 1) {
        std::string loop;
        bool on = false;
        for (size_t i = 0; i < path.size(); ++i) {
          if (path[i] == next) on = true;
          if (!on) continue;
          const std::string& to = i + 1 < path.size() ? path[i + 1] : next;
          loop += "\n  " + example[{path[i], to}];
        }
        loops.push_back(loop);
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[folder] = 2;
  };
  for (const auto& e : edges) {
    if (state[e.first] == 0) visit(e.first);
  }
  return loops;
}

TEST(AppFolders, NoLoopBetweenFolders) {
  for (const std::string& loop : FolderLoops(AppIncludes())) {
    ADD_FAILURE() << "the folders of app/ include each other in a loop:" << loop;
  }
}

// The reader on a small tree of its own: a relative include and one from the
// root that close a loop between two folders are both seen.
TEST(AppFolders, ALoopThroughARelativeIncludeIsFound) {
  const fs::path root = fs::temp_directory_path() / ("folders_test_" + std::to_string(::getpid()));
  fs::create_directories(root / "app" / "one");
  fs::create_directories(root / "app" / "two");
  std::ofstream(root / "app" / "one" / "a.h") << "#include \"../two/b.h\"\n";
  std::ofstream(root / "app" / "two" / "b.h") << "  #  include \"app/one/c.h\"\n";
  std::ofstream(root / "app" / "one" / "c.h") << "#include \"a.h\"\n#include <string>\n";
  const std::vector<Include> includes = AppIncludes(root);
  fs::remove_all(root);
  EXPECT_EQ(includes.size(), 3u);
  const std::vector<std::string> loops = FolderLoops(includes);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_NE(loops[0].find("app/one/a.h -> app/two/b.h"), std::string::npos) << loops[0];
  EXPECT_NE(loops[0].find("app/two/b.h -> app/one/c.h"), std::string::npos) << loops[0];
}

// The layers under the door never include it.
TEST(AppFolders, TheKitAndThePlatformIncludeNothingOfTheDoor) {
  static const std::regex kInclude("^\\s*#\\s*include\\s*\"app/");
  for (const char* layer : {"kit", "platform"}) {
    for (const auto& entry : fs::recursive_directory_iterator(Root() / layer)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        EXPECT_FALSE(std::regex_search(line, kInclude))
            << fs::relative(entry.path(), Root()).string() << ": " << line;
      }
    }
  }
}

}  // namespace
